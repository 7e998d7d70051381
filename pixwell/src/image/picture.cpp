// Picture kinds told apart by content, and the dispatch to their readers.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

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

struct TFileClose {
  void operator()(std::FILE* f) const { std::fclose(f); }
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
    std::unique_ptr<std::FILE, TFileClose> file(std::fopen(fileName.c_str(), "rb"));
    if (!file) {
      return PictureFailure(peNoFile, "cannot open " + fileName + ": " + SystemError(errno));
    }
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) {
      if (bytes.size() + got > kMaxPictureFileBytes) {
        return PictureFailure(peTooLarge, fileName + " is too large to be a picture");
      }
      bytes.insert(bytes.end(), chunk, chunk + got);
    }
    if (std::ferror(file.get())) {
      return PictureFailure(peNoFile, "cannot read " + fileName + ": " + SystemError(errno));
    }
    return ReadPicture(bytes);
  });
}

}  // namespace pixwell
