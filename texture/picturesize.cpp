/*
 * Reads a picture's width and height from its first bytes without decoding it. pixwell's content
 * detection picks the picture kind; a per-kind reader then takes the sides from fixed offsets, or,
 * for JPEG, walks the marker segments to the first frame header. Files are read only up to
 * kHeadBytes, and a header lying beyond what was read gives no size.
 */
#include "texture/picturesize.h"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "pixwell/picture.h"
#include "resdb/dbfile.h"
#include "resdb/lereader.h"

namespace karvel {

namespace {

// Enough for the headers of every kind, and for a JPEG frame header after most EXIF blocks.
constexpr std::size_t kHeadBytes = 256 * 1024;

// Reads bytes big-endian from at; the caller must make sure they lie inside b.
std::uint32_t BigEndian(std::span<const std::uint8_t> b, std::size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | b[at + static_cast<std::size_t>(i)];
  return v;
}

std::optional<TPictureSize> BmpSize(const TLEReader& r) {
  const auto header = r.U32(14);
  if (!header) return std::nullopt;
  if (*header == 12) {  // BITMAPCOREHEADER: 16-bit sides
    const auto wh = r.U32(18);
    if (!wh) return std::nullopt;
    // The low 16 bits hold the width, the high 16 the height.
    return TPictureSize{*wh & 0xFFFF, *wh >> 16};
  }
  const auto w = r.I32(18), h = r.I32(22);
  // A negative width is refused, and so is INT32_MIN, whose absolute value does not fit; any other
  // negative height is a top-down picture.
  if (!w || !h || *w < 0 || *h == INT32_MIN) return std::nullopt;
  return TPictureSize{static_cast<std::uint32_t>(*w), static_cast<std::uint32_t>(std::abs(*h))};
}

std::optional<TPictureSize> JpegSize(std::span<const std::uint8_t> b) {
  // Starts after the two-byte start-of-image marker.
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      at += 2;
      continue;
    }
    // Start-of-frame markers; C4, C8 and CC sit in the same range but are not frames.
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (at + 9 > b.size()) return std::nullopt;
      // Past the marker come the length at 2, the precision at 4, the height at 5 and the width at
      // 7.
      return TPictureSize{BigEndian(b, at + 7, 2), BigEndian(b, at + 5, 2)};
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // end, or scan before a frame
    // The length counts its own two bytes but not the marker's, so the next marker starts 2 +
    // length further on.
    at += 2 + BigEndian(b, at + 2, 2);
  }
  return std::nullopt;
}

}  // namespace

std::optional<TPictureSize> PictureSizeOf(std::span<const std::uint8_t> head) {
  const TLEReader r(head);
  switch (pixwell::DetectPictureKind(head)) {
    case pixwell::pkBmp:
      return BmpSize(r);
    case pixwell::pkDds:
      if (!r.U32(16)) return std::nullopt;
      // DDS height sits at 12 and width at 16; one check at 16 covers both.
      return TPictureSize{*r.U32(16), *r.U32(12)};
    case pixwell::pkPng:
      if (head.size() < 24) return std::nullopt;
      // PNG's IHDR holds the width and height big-endian at 16 and 20.
      return TPictureSize{BigEndian(head, 16, 4), BigEndian(head, 20, 4)};
    case pixwell::pkTga: {
      const auto wh = r.U32(12);
      if (!wh) return std::nullopt;
      return TPictureSize{*wh & 0xFFFF, *wh >> 16};
    }
    case pixwell::pkJpeg:
      return JpegSize(head);
    case pixwell::pkUnknownKind:
      break;
  }
  return std::nullopt;
}

std::optional<TPictureSize> PictureFileSize(const std::string& fileName) {
  TReadOnlyFile file;
  if (!file.Open(fileName)) return std::nullopt;
  std::vector<std::uint8_t> head(kHeadBytes);
  // The buffer is cut to the bytes actually read, so a small file passes only its real content.
  head.resize(file.ReadAt(0, head));
  return PictureSizeOf(head);
}

bool IsPictureFile(const std::string& fileName) {
  struct stat info {};
  return ::stat(fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace karvel
