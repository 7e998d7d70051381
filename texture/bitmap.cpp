/*
 * Loads level 0 of a staged texture file into a 32-bit bitmap and derives the preview texts from
 * it. A plain 32-bit DDS is read straight from disk; anything else goes through the texture
 * library. The colour and alpha builders share that loader, and the alpha builder then rewrites
 * each texel in place. Bitmaps are written as bottom-up 32-bit BMP, with SaveToFile streaming
 * batches of rows through TAtomicFile.
 */
#include "texture/bitmap.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "pixwell/pixwell.h"
#include "resdb/dbfile.h"
#include "resdb/lereader.h"
#include "texture/atomicfile.h"
#include "texture/payload.h"

namespace karvel {

using pixwell::Ref;
using pixwell::TTexture;

namespace {

constexpr std::uint32_t kBmpFileHeaderSize = 14;
constexpr std::uint32_t kBmpInfoHeaderSize = 40;
// Pixel data follows both headers at offset 54.
constexpr std::uint32_t kBmpPixelsAt = kBmpFileHeaderSize + kBmpInfoHeaderSize;

void PutU16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutU32(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// BITMAPFILEHEADER and BITMAPINFOHEADER of a 32-bit BI_RGB picture stored bottom-up.
std::array<std::uint8_t, kBmpPixelsAt> BmpHeader(std::uint32_t width, std::uint32_t height) {
  std::array<std::uint8_t, kBmpPixelsAt> h{};
  // Computed in 64 bits so the product cannot wrap; for example, 256x128 gives 131072 image bytes
  // and a file size of 131126.
  const std::uint64_t image = std::uint64_t{width} * height * 4;
  h[0] = 'B';
  h[1] = 'M';
  PutU32(&h[2], static_cast<std::uint32_t>(kBmpPixelsAt + image));  // <= 1 GiB + 54
  PutU32(&h[10], kBmpPixelsAt);
  PutU32(&h[14], kBmpInfoHeaderSize);
  PutU32(&h[18], width);
  PutU32(&h[22], height);  // positive: bottom-up, which every reader takes
  PutU16(&h[26], 1);       // planes
  PutU16(&h[28], 32);      // bits per pixel
  PutU32(&h[30], 0);       // BI_RGB
  PutU32(&h[34], static_cast<std::uint32_t>(image));
  return h;
}

// Level 0 of a staged texture file as 32-bit texels, and what the labels need of it.
struct TLoadedLevel {
  std::unique_ptr<TBitmap32> Bitmap;  // the texels, b g r a
  std::uint32_t Format = pixwell::D3DFMT_UNKNOWN;
  int MipCount = -1;
};

// The staged files are plain A8R8G8B8 or X8R8G8B8 DDS files: level 0 is read straight
// into the bitmap, so the picture is in memory once.
std::optional<std::uint32_t> PlainDdsFormat(std::span<const std::uint8_t> header,
                                            std::uint32_t& width, std::uint32_t& height) {
  const TLEReader r(header);
  // Accepts only uncompressed 32-bit RGB whose masks put red in the third byte. Read
  // little-endian, that is memory order b g r and a fourth byte, which matches TBitmap32 exactly.
  if (ReadDdsMipCount(header) < 0 || (*r.U32(80) & 0x40) == 0 || (*r.U32(80) & 0x4) != 0 ||
      r.U32(88) != 32u || r.U32(92) != 0x00FF0000u || r.U32(96) != 0x0000FF00u ||
      r.U32(100) != 0x000000FFu || (*r.U32(112) & 0x200200u) != 0)  // no cube, no volume
    return std::nullopt;
  // Width is read from offset 16 and height from offset 12.
  width = *r.U32(16);
  height = *r.U32(12);
  if (width < 1 || height < 1 || width > pixwell::kMaxTextureSide ||
      height > pixwell::kMaxTextureSide)
    return std::nullopt;
  const std::uint32_t alphaMask = *r.U32(104);
  // Alpha needs both the flag and a mask of exactly 0xFF000000. Any other nonzero alpha mask is
  // refused, so such a file is left to the library.
  const bool alpha = (*r.U32(80) & 0x1) != 0 && alphaMask == 0xFF000000u;
  if (!alpha && alphaMask != 0) return std::nullopt;
  return alpha ? pixwell::D3DFMT_A8R8G8B8 : pixwell::D3DFMT_X8R8G8B8;
}

bool LoadPlainDds(TReadOnlyFile& file, std::span<const std::uint8_t> header, TLoadedLevel& out) {
  std::uint32_t width = 0, height = 0;
  const std::optional<std::uint32_t> format = PlainDdsFormat(header, width, height);
  if (!format) return false;
  auto bitmap = std::make_unique<TBitmap32>(width, height);
  const std::size_t bytes = bitmap->RowBytes() * height;
  // Rows are packed at RowBytes apart with no pitch, so level 0 is one contiguous read from offset
  // 128; a short read rejects the file.
  if (file.ReadAt(128, {bitmap->ScanLine(0), bytes}) != bytes) return false;
  if (*format == pixwell::D3DFMT_X8R8G8B8)
    for (std::size_t i = 3; i < bytes; i += 4) bitmap->ScanLine(0)[i] = 0xFF;
  out.Bitmap = std::move(bitmap);
  out.Format = *format;
  out.MipCount = ReadDdsMipCount(header);
  return true;
}

// Any other picture through the texture library; level 0 must be 32-bit.
bool LoadThroughLibrary(TTextureOps& ops, const std::string& file, TLoadedLevel& out) {
  Ref<TTexture> texture;
  // Requests one level in the file's own format, with no filtering, so texels arrive unchanged.
  if (BD3DXCreateTextureFromFileEx(ops.Device(), file.c_str(), 0, 0, 1, 0, pixwell::D3DFMT_UNKNOWN,
                                   pixwell::D3DPOOL_MANAGED, pixwell::D3DX_DEFAULT,
                                   pixwell::D3DX_FILTER_NONE, 0, nullptr, nullptr,
                                   texture.Put()) != pixwell::PW_OK)
    return false;
  pixwell::D3DSURFACE_DESC desc;
  if (texture->GetLevelDesc(0, &desc) != pixwell::PW_OK ||
      (desc.Format != pixwell::D3DFMT_A8R8G8B8 && desc.Format != pixwell::D3DFMT_X8R8G8B8))
    return false;
  pixwell::D3DLOCKED_RECT locked;
  if (texture->LockRect(0, &locked, nullptr, pixwell::D3DLOCK_READONLY) != pixwell::PW_OK)
    return false;
  auto bitmap = std::make_unique<TBitmap32>(desc.Width, desc.Height);
  // Copied row by row because the locked pitch can exceed RowBytes.
  for (std::uint32_t y = 0; y < desc.Height; ++y)
    std::memcpy(bitmap->ScanLine(y),
                static_cast<const std::uint8_t*>(locked.pBits) + std::size_t{y} * locked.Pitch,
                bitmap->RowBytes());
  if (texture->UnlockRect(0) != pixwell::PW_OK) return false;
  out.Bitmap = std::move(bitmap);
  out.Format = desc.Format;
  return true;
}

bool LoadLevel0(TTextureOps& ops, const std::string& file, TLoadedLevel& out) {
  TReadOnlyFile reader;
  if (!reader.Open(file)) return false;
  std::uint8_t header[128];
  const std::size_t got = reader.ReadAt(0, header);
  // The span covers only the bytes actually read, so a file shorter than 128 bytes is checked with
  // its true length.
  const std::span<const std::uint8_t> head(header, got);
  if (LoadPlainDds(reader, head, out)) return true;
  if (!LoadThroughLibrary(ops, file, out)) return false;
  // The library path keeps the mip count from the DDS header; a value below 0 later becomes
  // "unknown".
  out.MipCount = ReadDdsMipCount(head);
  return true;
}

void FillInfo(const TLoadedLevel& level, TPreviewInfo* info) {
  if (info == nullptr) return;
  const TDepthTexts depth = DepthTexts(level.Format);
  info->Width = std::to_string(level.Bitmap->Width());
  info->Height = std::to_string(level.Bitmap->Height());
  info->Depth = depth.Depth;
  info->AlphaBits = depth.AlphaBits;
  info->MipLevels = level.MipCount >= 0 ? std::to_string(level.MipCount) : "unknown";
}

}  // namespace

TBitmap32::TBitmap32(std::uint32_t width, std::uint32_t height)
    : FWidth(width), FHeight(height), FPixels(std::size_t{width} * 4 * height) {}

std::vector<std::uint8_t> TBitmap32::BmpBytes() const {
  const auto header = BmpHeader(FWidth, FHeight);
  std::vector<std::uint8_t> bytes(header.begin(), header.end());
  bytes.reserve(header.size() + FPixels.size());
  // Runs from row FHeight-1 down to row 0; a height of 0 yields the header alone.
  for (std::uint32_t y = FHeight; y-- > 0;)
    bytes.insert(bytes.end(), ScanLine(y), ScanLine(y) + RowBytes());
  return bytes;
}

bool TBitmap32::SaveToFile(const std::string& file, std::string& reason) const {
  TAtomicFile out(file);
  const auto header = BmpHeader(FWidth, FHeight);
  out.Write(header.data(), header.size());
  // Rows bottom-up, a batch of rows a call: the picture is not copied whole again.
  const std::size_t rowsPerBatch =
      std::max<std::size_t>(1, (std::size_t{1} << 20) / std::max<std::size_t>(4, RowBytes()));
  std::vector<std::uint8_t> batch;
  // Stops after a failed write; Commit then reports the kept error and removes the temporary file.
  for (std::uint32_t y = FHeight; out.Ok() && y > 0;) {
    batch.clear();
    for (std::size_t n = 0; n < rowsPerBatch && y > 0; ++n) {
      --y;
      batch.insert(batch.end(), ScanLine(y), ScanLine(y) + RowBytes());
    }
    out.Write(batch.data(), batch.size());
  }
  // Syncs before the rename, so the file that replaces the target is already on disk.
  return out.Commit(true, reason);
}

TDepthTexts DepthTexts(std::uint32_t format) {
  if (format == pixwell::D3DFMT_A8R8G8B8) return {"24 bits", "8 bits"};
  // DXT1 to DXT5 formats have a compression index of 0 or more.
  if (CompressionIndex(format) >= 0) return {"unknown", "1 bit"};
  return {"unknown", "unknown"};
}

int BuildColourBitmap(TTextureOps& ops, const std::string& file, std::unique_ptr<TBitmap32>& out,
                      TPreviewInfo* info) {
  // Cleared first, so a failed load leaves out empty.
  out.reset();
  TLoadedLevel level;
  if (!LoadLevel0(ops, file, level)) return -1;
  FillInfo(level, info);
  out = std::move(level.Bitmap);
  return 1;
}

int BuildAlphaBitmap(TTextureOps& ops, const std::string& file, std::unique_ptr<TBitmap32>& out,
                     TPreviewInfo* info) {
  out.reset();
  TLoadedLevel level;
  if (!LoadLevel0(ops, file, level)) return -1;
  FillInfo(level, info);
  // Each texel's own alpha: no colour key, so opaque black stays opaque.
  TBitmap32& bitmap = *level.Bitmap;
  for (std::uint32_t y = 0; y < bitmap.Height(); ++y) {
    std::uint8_t* p = bitmap.ScanLine(y);
    for (std::uint32_t x = 0; x < bitmap.Width(); ++x, p += 4) {
      // The fourth byte is copied into blue, green and red, then cleared.
      p[0] = p[1] = p[2] = p[3];
      p[3] = 0;
    }
  }
  out = std::move(level.Bitmap);
  return 1;
}

std::string AlphaFileName(const std::string& file) {
  const std::size_t slash = file.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  // Only a dot after the last slash counts, and the first such dot is used: "a.b/c.d.e" gives
  // "a.b/c_alpha.d.e".
  const std::size_t dot = file.find('.', nameStart);
  if (dot == std::string::npos) return file + "_alpha";
  return file.substr(0, dot) + "_alpha" + file.substr(dot);
}

}  // namespace karvel
