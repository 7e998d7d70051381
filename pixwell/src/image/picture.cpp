// Picture kinds told apart by content, and the dispatch to their readers.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "image/bytereader.h"
#include "image/readerutil.h"

namespace pixwell {

namespace {

// A picture file larger than this cannot hold a picture Pixwell accepts: the largest,
// a 16384 x 16384 A8R8G8B8 DDS with all its levels, takes about 1.34 GiB.
constexpr std::uint64_t kMaxPictureFileBytes = std::uint64_t{2} << 30;

bool StartsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
  return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// TGA has no magic number: its 18-byte header must make sense.
bool LooksLikeTga(std::span<const std::uint8_t> bytes) {
  TByteReader in(bytes);
  if (in.Size() < 18) return false;
  const unsigned mapType = in.U8(1);
  const unsigned imageType = in.U8(2);
  const unsigned mapEntryBits = in.U8(7);
  const unsigned depth = in.U8(16);
  const unsigned descriptor = in.U8(17);
  const bool mapped = imageType == 1 || imageType == 9;
  const bool truecolour = imageType == 2 || imageType == 10;
  const bool grey = imageType == 3 || imageType == 11;
  if (!mapped && !truecolour && !grey) return false;
  if (mapType > 1 || (mapped && mapType != 1)) return false;
  if (mapType == 1 && mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 &&
      mapEntryBits != 32) {
    return false;
  }
  if (in.U16(12) == 0 || in.U16(14) == 0 || (descriptor & 0xC0) != 0) return false;
  if (mapped) return depth == 8 || depth == 16;
  if (grey) return depth == 8 || depth == 16;
  return depth == 15 || depth == 16 || depth == 24 || depth == 32;
}

std::string SystemError(int error) { return std::strerror(error); }

struct TFile {
  int Fd = -1;
  ~TFile() {
    if (Fd >= 0) ::close(Fd);
  }
};

}  // namespace

TPictureKind DetectPictureKind(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kBmp[] = {'B', 'M'};
  static constexpr std::uint8_t kDds[] = {'D', 'D', 'S', ' '};
  static constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  static constexpr std::uint8_t kJpeg[] = {0xFF, 0xD8, 0xFF};
  if (StartsWith(bytes, kBmp)) return pkBmp;
  if (StartsWith(bytes, kDds)) return pkDds;
  if (StartsWith(bytes, kPng)) return pkPng;
  if (StartsWith(bytes, kJpeg)) return pkJpeg;
  if (LooksLikeTga(bytes)) return pkTga;
  return pkUnknownKind;
}

TPictureResult ReadPicture(std::span<const std::uint8_t> bytes) {
  switch (DetectPictureKind(bytes)) {
    case pkBmp:
      return ReadBmp(bytes);
    case pkDds:
      return ReadDds(bytes);
    case pkPng:
    case pkTga:
    case pkJpeg:
      return ReadStbPicture(bytes);
    default:
      return PictureFailure(peNotSupported,
                            "the file is not a picture Pixwell reads (BMP, DDS, PNG, TGA, JPEG)");
  }
}

TPictureResult ReadPictureFile(const std::string& fileName) {
  return GuardAllocation([&fileName]() -> TPictureResult {
    TFile file;
    // Non-blocking, so that a FIFO cannot hang the open; it is refused just below.
    file.Fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file.Fd < 0) {
      return PictureFailure(peNoFile, "cannot open " + fileName + ": " + SystemError(errno));
    }
    struct stat info {};
    if (::fstat(file.Fd, &info) != 0) {
      return PictureFailure(peNoFile, "cannot read " + fileName + ": " + SystemError(errno));
    }
    // Devices, FIFOs and folders are no picture files, however they are named.
    if (!S_ISREG(info.st_mode)) return PictureFailure(peNoFile, fileName + " is not a file");
    if (static_cast<std::uint64_t>(info.st_size) > kMaxPictureFileBytes) {
      return PictureFailure(peTooLarge, fileName + " is too large to be a picture");
    }
    // One allocation of the file's size: growing a vector would briefly need twice it.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(file.Fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        return PictureFailure(peNoFile, "cannot read " + fileName + ": " + SystemError(errno));
      }
      if (n == 0) break;  // the file shrank while it was read
      got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return ReadPicture(bytes);
  });
}

}  // namespace pixwell
