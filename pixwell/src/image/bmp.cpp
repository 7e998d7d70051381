// BMP reader for what paint programs write: the OS/2 core header and the Windows info
// header with its longer versions (V2 to V5); 1, 4 and 8 bits with a palette, RLE8 and
// RLE4, 16 bits (555 or bit fields), 24 bits, 32 bits (plain or bit fields); bottom-up
// and top-down rows.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "image/bitfields.h"
#include "image/bytereader.h"
#include "image/readerutil.h"

namespace pixwell {

namespace {

// File header and the start of every info header, as file offsets.
constexpr std::uint64_t kFileHeaderSize = 14;
constexpr std::uint64_t kOffBitsAt = 10;
constexpr std::uint64_t kHeaderSizeAt = 14;
// Core header (12 bytes): 16-bit sides, no compression.
constexpr std::uint64_t kCoreWidthAt = 18;
constexpr std::uint64_t kCoreHeightAt = 20;
constexpr std::uint64_t kCoreBitCountAt = 24;
// Info header (40 bytes) and the masks of V2 (52), V3 (56), V4 (108) and V5 (124).
constexpr std::uint64_t kWidthAt = 18;
constexpr std::uint64_t kHeightAt = 22;
constexpr std::uint64_t kBitCountAt = 28;
constexpr std::uint64_t kCompressionAt = 30;
constexpr std::uint64_t kColoursUsedAt = 46;
constexpr std::uint64_t kMasksAt = 54;  // red, green, blue, alpha; also where a 40-byte
                                        // header's bit-field masks follow it

constexpr std::uint32_t kCoreHeader = 12;
constexpr std::uint32_t kInfoHeader = 40;
constexpr std::uint32_t kV2Header = 52;
constexpr std::uint32_t kV3Header = 56;
constexpr std::uint32_t kV4Header = 108;
constexpr std::uint32_t kV5Header = 124;
constexpr std::uint32_t kOs2Header = 64;
constexpr std::uint32_t kOs2ShortHeader = 16;

enum : std::uint32_t {
  kBiRgb = 0,
  kBiRle8 = 1,
  kBiRle4 = 2,
  kBiBitFields = 3,
  kBiJpeg = 4,
  kBiPng = 5,
  kBiAlphaBitFields = 6,
};

struct TBmpLayout {
  std::uint32_t HeaderSize = 0;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  bool TopDown = false;
  unsigned BitCount = 0;
  std::uint32_t Compression = kBiRgb;
  std::uint32_t ColoursUsed = 0;
  std::array<std::uint32_t, 4> Masks{};  // red, green, blue, alpha
  std::uint64_t PaletteAt = 0;
  unsigned PaletteEntry = 4;
  std::uint64_t DataAt = 0;
};

// Palette entries as texel bytes b, g, r, a. Indexes past the stored palette are black.
using TPalette = std::array<std::array<std::uint8_t, 4>, 256>;

TPictureResult Invalid(std::string reason) {
  return PictureFailure(peInvalidData, std::move(reason));
}
TPictureResult NotSupported(std::string reason) {
  return PictureFailure(peNotSupported, std::move(reason));
}

TPictureResult ReadCoreHeader(TByteReader& in, TBmpLayout& bmp) {
  bmp.Width = in.U16(kCoreWidthAt);
  bmp.Height = in.U16(kCoreHeightAt);
  bmp.BitCount = in.U16(kCoreBitCountAt);
  bmp.PaletteEntry = 3;
  bmp.PaletteAt = kFileHeaderSize + kCoreHeader;
  return {};
}

TPictureResult ReadInfoHeader(TByteReader& in, TBmpLayout& bmp) {
  const std::int64_t width = in.I32(kWidthAt);
  const std::int64_t height = in.I32(kHeightAt);
  if (width < 0) return Invalid("BMP width " + std::to_string(width) + " is negative");
  bmp.TopDown = height < 0;
  bmp.Width = static_cast<std::uint32_t>(width);
  bmp.Height = static_cast<std::uint32_t>(height < 0 ? -height : height);
  bmp.BitCount = in.U16(kBitCountAt);
  bmp.Compression = in.U32(kCompressionAt);
  bmp.ColoursUsed = in.U32(kColoursUsedAt);
  bmp.PaletteAt = kFileHeaderSize + bmp.HeaderSize;
  const bool bitFields = bmp.Compression == kBiBitFields || bmp.Compression == kBiAlphaBitFields;
  // Masks live in V2 and later headers; a 40-byte header is followed by them instead.
  unsigned maskCount = bmp.HeaderSize >= kV3Header ? 4 : bmp.HeaderSize >= kV2Header ? 3 : 0;
  if (bmp.HeaderSize == kInfoHeader && bitFields) {
    maskCount = bmp.Compression == kBiAlphaBitFields ? 4 : 3;
    bmp.PaletteAt += 4 * maskCount;
  }
  for (unsigned i = 0; i < maskCount; ++i) bmp.Masks[i] = in.U32(kMasksAt + 4 * i);
  if (!in.Ok()) return Invalid("BMP bit-field masks lie past the end of the file");
  return {};
}

TPictureResult ReadHeader(TByteReader& in, TBmpLayout& bmp) {
  if (in.Size() < 2 || in.U8(0) != 'B' || in.U8(1) != 'M') {
    return Invalid("the file is not a BMP picture");
  }
  if (in.Size() < kFileHeaderSize + 4) return Invalid("the file is too short to be a BMP picture");
  bmp.HeaderSize = in.U32(kHeaderSizeAt);
  switch (bmp.HeaderSize) {
    case kCoreHeader:
    case kInfoHeader:
    case kV2Header:
    case kV3Header:
    case kV4Header:
    case kV5Header:
      break;
    case kOs2Header:
    case kOs2ShortHeader:
      return NotSupported("OS/2 2.x BMP pictures are not supported");
    default:
      return Invalid("BMP header size " + std::to_string(bmp.HeaderSize) + " is not a known one");
  }
  if (!in.Has(kHeaderSizeAt, bmp.HeaderSize)) return Invalid("BMP header is cut short");
  return bmp.HeaderSize == kCoreHeader ? ReadCoreHeader(in, bmp) : ReadInfoHeader(in, bmp);
}

TPictureResult CheckEncoding(const TBmpLayout& bmp) {
  const std::string bits = std::to_string(bmp.BitCount) + " bits per pixel";
  switch (bmp.Compression) {
    case kBiRgb:
      if (bmp.BitCount == 1 || bmp.BitCount == 4 || bmp.BitCount == 8 || bmp.BitCount == 16 ||
          bmp.BitCount == 24 || bmp.BitCount == 32) {
        return {};
      }
      if (bmp.BitCount == 2 || bmp.BitCount == 64) {
        return NotSupported("BMP of " + bits + " is not supported");
      }
      return Invalid("BMP of " + bits + " is not a valid one");
    case kBiRle8:
      return bmp.BitCount == 8 ? TPictureResult{}
                               : Invalid("RLE8 BMP must have 8 bits per pixel, not " +
                                         std::to_string(bmp.BitCount));
    case kBiRle4:
      return bmp.BitCount == 4 ? TPictureResult{}
                               : Invalid("RLE4 BMP must have 4 bits per pixel, not " +
                                         std::to_string(bmp.BitCount));
    case kBiBitFields:
    case kBiAlphaBitFields:
      if (bmp.BitCount == 16 || bmp.BitCount == 32) return {};
      return Invalid("bit-field BMP must have 16 or 32 bits per pixel, not " +
                     std::to_string(bmp.BitCount));
    case kBiJpeg:
    case kBiPng:
      return NotSupported("BMP with embedded JPEG or PNG data is not supported");
    default:
      return NotSupported("BMP compression " + std::to_string(bmp.Compression) +
                          " is not supported");
  }
}

// Where the pixel data starts; a zero offset (some writers) means right after the palette.
TPictureResult LocateData(TByteReader& in, TBmpLayout& bmp, std::uint64_t paletteEnd) {
  const std::uint64_t offBits = in.U32(kOffBitsAt);
  bmp.DataAt = offBits == 0 ? paletteEnd : offBits;
  if (bmp.DataAt < bmp.PaletteAt) {
    return Invalid("BMP pixel data offset " + std::to_string(bmp.DataAt) +
                   " points into the header");
  }
  if (bmp.DataAt >= in.Size()) {
    return Invalid(paletteEnd > in.Size() ? "BMP palette runs past the end of the file"
                                          : "BMP pixel data starts past the end of the file");
  }
  return {};
}

// Reads the palette of an indexed picture: at most 2^bits entries, and none that lie in
// the pixel data (some writers store a shorter palette than the header promises).
TPictureResult ReadPalette(TByteReader& in, TBmpLayout& bmp, TPalette& palette) {
  for (auto& entry : palette) entry = {0, 0, 0, 0xFF};
  if (bmp.BitCount > 8) return LocateData(in, bmp, bmp.PaletteAt);
  const std::uint64_t maxEntries = std::uint64_t{1} << bmp.BitCount;
  std::uint64_t count = bmp.ColoursUsed != 0 ? bmp.ColoursUsed : maxEntries;
  count = std::min(count, maxEntries);
  if (TPictureResult r = LocateData(in, bmp, bmp.PaletteAt + count * bmp.PaletteEntry); !r) {
    return r;
  }
  count = std::min(count, (bmp.DataAt - bmp.PaletteAt) / bmp.PaletteEntry);
  if (count == 0) return Invalid("BMP palette is missing");
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t at = bmp.PaletteAt + i * bmp.PaletteEntry;
    palette[i] = {in.U8(at), in.U8(at + 1), in.U8(at + 2), 0xFF};
  }
  return {};
}

std::uint8_t* OutRow(const TBmpLayout& bmp, std::vector<std::uint8_t>& texels,
                     std::uint64_t fileRow) {
  const std::uint64_t row = bmp.TopDown ? fileRow : bmp.Height - 1 - fileRow;
  return texels.data() + row * bmp.Width * 4;
}

void PutTexel(std::uint8_t* dst, const std::array<std::uint8_t, 4>& texel) {
  dst[0] = texel[0];
  dst[1] = texel[1];
  dst[2] = texel[2];
  dst[3] = texel[3];
}

// Fills with one texel by doubling copies: a large RLE picture that says little costs a
// few memcpy calls, not one store per texel.
void FillTexels(std::vector<std::uint8_t>& texels, const std::array<std::uint8_t, 4>& texel) {
  if (texels.empty()) return;
  PutTexel(texels.data(), texel);
  for (std::size_t filled = 4; filled < texels.size();) {
    const std::size_t n = std::min(filled, texels.size() - filled);
    std::memcpy(texels.data() + filled, texels.data(), n);
    filled += n;
  }
}

void DecodeIndexedRow(const std::uint8_t* src, const TBmpLayout& bmp, const TPalette& palette,
                      std::uint8_t* dst) {
  const unsigned bits = bmp.BitCount;
  const unsigned mask = (1u << bits) - 1;
  for (std::uint32_t x = 0; x < bmp.Width; ++x) {
    const std::uint64_t bit = std::uint64_t{x} * bits;
    const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);  // first pixel on top
    PutTexel(dst + 4 * std::uint64_t{x}, palette[(src[bit / 8] >> shift) & mask]);
  }
}

void DecodeDirectRow(const std::uint8_t* src, const TBmpLayout& bmp, const TBitFields& fields,
                     std::uint8_t* dst) {
  if (bmp.BitCount == 24 || (bmp.BitCount == 32 && bmp.Compression == kBiRgb)) {
    const unsigned step = bmp.BitCount / 8;
    for (std::uint32_t x = 0; x < bmp.Width; ++x, src += step, dst += 4) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      dst[3] = 0xFF;  // the fourth byte of a plain 32-bit BMP is not alpha
    }
    return;
  }
  ConvertMaskedRow(src, bmp.BitCount / 8, bmp.Width, fields, dst);
}

std::uint64_t RowStride(const TBmpLayout& bmp) {
  return (std::uint64_t{bmp.Width} * bmp.BitCount + 31) / 32 * 4;
}

// The caller has checked that every row is there.
void DecodeRows(TByteReader& in, const TBmpLayout& bmp, const TPalette& palette,
                const TBitFields& fields, std::vector<std::uint8_t>& texels) {
  const std::uint64_t stride = RowStride(bmp);
  const std::span<const std::uint8_t> data = in.Bytes(bmp.DataAt, stride * bmp.Height);
  for (std::uint64_t y = 0; y < bmp.Height; ++y) {
    const std::uint8_t* src = data.data() + y * stride;
    if (bmp.BitCount <= 8) {
      DecodeIndexedRow(src, bmp, palette, OutRow(bmp, texels, y));
    } else {
      DecodeDirectRow(src, bmp, fields, OutRow(bmp, texels, y));
    }
  }
}

// Run-length decoding state. Pixels the stream never reaches keep palette index 0.
struct TRleState {
  const TBmpLayout& Bmp;
  const TPalette& Palette;
  std::vector<std::uint8_t>& Texels;
  std::uint64_t X = 0;
  std::uint64_t Y = 0;  // row in file order

  bool InPicture() const { return Y < Bmp.Height; }
  // Writers such as ImageMagick encode the row padding too: texels past the row's end
  // are dropped.
  void Put(unsigned index) {
    if (X < Bmp.Width) PutTexel(OutRow(Bmp, Texels, Y) + 4 * X, Palette[index]);
    ++X;
  }
};

TPictureResult RunPastTop() { return Invalid("BMP RLE data runs past the last row"); }

// Absolute run of count pixels; false when the data ends inside it.
bool AbsoluteRun(TByteReader& in, TRleState& s, unsigned count, bool rle4) {
  const std::uint64_t bytes = rle4 ? (count + 1) / 2 : count;
  const std::span<const std::uint8_t> run = in.Bytes(in.Tell(), bytes);
  if (run.empty()) return false;
  for (unsigned i = 0; i < count; ++i) {
    s.Put(rle4 ? (i % 2 == 0 ? run[i / 2] >> 4 : run[i / 2] & 0x0F) : run[i]);
  }
  in.Seek(in.Tell() + bytes + bytes % 2);  // runs are padded to 16 bits
  return true;
}

TPictureResult DecodeRle(TByteReader& in, const TBmpLayout& bmp, const TPalette& palette,
                         std::vector<std::uint8_t>& texels) {
  const bool rle4 = bmp.Compression == kBiRle4;
  TRleState s{bmp, palette, texels};
  in.Seek(bmp.DataAt);
  while (in.Has(in.Tell(), 2)) {
    const unsigned count = in.NextU8();
    const unsigned value = in.NextU8();
    if (count > 0) {
      if (!s.InPicture()) return RunPastTop();
      for (unsigned i = 0; i < count; ++i) {
        s.Put(rle4 ? (i % 2 == 0 ? value >> 4 : value & 0x0F) : value);
      }
    } else if (value == 0) {  // end of line
      s.X = 0;
      ++s.Y;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta: move right and up
      if (!in.Has(in.Tell(), 2)) break;
      s.X += in.NextU8();
      s.Y += in.NextU8();
      if (s.X > bmp.Width || s.Y > bmp.Height) {
        return Invalid("BMP RLE delta moves off the picture");
      }
    } else {
      if (!s.InPicture()) return RunPastTop();
      if (!AbsoluteRun(in, s, value, rle4)) break;
    }
  }
  return {};
}

TPictureResult MakeFields(const TBmpLayout& bmp, TBitFields& fields) {
  if (bmp.BitCount == 16 && bmp.Compression == kBiRgb) {
    MakeBitFields(0x7C00, 0x03E0, 0x001F, 0, 2, fields);
    return {};
  }
  if (bmp.Compression != kBiBitFields && bmp.Compression != kBiAlphaBitFields) return {};
  const auto& m = bmp.Masks;
  if (!MakeBitFields(m[0], m[1], m[2], m[3], bmp.BitCount / 8, fields)) {
    return Invalid("BMP bit-field masks are not valid for " + std::to_string(bmp.BitCount) +
                   "-bit pixels");
  }
  return {};
}

bool IsRle(const TBmpLayout& bmp) {
  return bmp.Compression == kBiRle8 || bmp.Compression == kBiRle4;
}

TPictureResult Decode(TByteReader& in, const TBmpLayout& bmp, const TPalette& palette,
                      const TBitFields& fields) {
  // Checked before the texels are allocated, so a short file cannot ask for a gigabyte.
  if (!IsRle(bmp) && !in.Has(bmp.DataAt, RowStride(bmp) * bmp.Height)) {
    return Invalid("BMP pixel data ends before its last row");
  }
  TPictureResult result;
  TPicture& picture = result.Picture;
  picture.Kind = pkBmp;
  picture.Width = bmp.Width;
  picture.Height = bmp.Height;
  picture.Format = fields.HasAlpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  std::vector<std::uint8_t>& texels = picture.Levels.emplace_back();
  texels.resize(std::uint64_t{bmp.Width} * bmp.Height * 4);
  if (!IsRle(bmp)) {
    DecodeRows(in, bmp, palette, fields, texels);
    return result;
  }
  FillTexels(texels, palette[0]);
  if (TPictureResult r = DecodeRle(in, bmp, palette, texels); !r) return r;
  return result;
}

TPictureResult ReadBmpBytes(std::span<const std::uint8_t> bytes) {
  TByteReader in(bytes);
  TBmpLayout bmp;
  TPalette palette;
  TBitFields fields;
  if (TPictureResult r = ReadHeader(in, bmp); !r) return r;
  if (TPictureResult r = CheckSides(bmp.Width, bmp.Height, "BMP"); !r) return r;
  if (TPictureResult r = CheckEncoding(bmp); !r) return r;
  if (TPictureResult r = MakeFields(bmp, fields); !r) return r;
  if (TPictureResult r = ReadPalette(in, bmp, palette); !r) return r;
  return Decode(in, bmp, palette, fields);
}

}  // namespace

TPictureResult ReadBmp(std::span<const std::uint8_t> bytes) {
  return GuardAllocation([bytes] { return ReadBmpBytes(bytes); });
}

}  // namespace pixwell
