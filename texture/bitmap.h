// The 32-bit bitmap that the preview shows and the export writes, and the builders that
// make one from a staged texture file (colour view and alpha view).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "texture/textureops.h"

namespace karvel {

// Width x height pixels of 4 bytes in memory order blue, green, red, fourth byte; rows
// top first, Width() * 4 bytes apart.
class TBitmap32 {
 public:
  TBitmap32(std::uint32_t width, std::uint32_t height);
  std::uint32_t Width() const { return FWidth; }
  std::uint32_t Height() const { return FHeight; }
  std::size_t RowBytes() const { return std::size_t{FWidth} * 4; }
  std::uint8_t* ScanLine(std::uint32_t y) { return FPixels.data() + y * RowBytes(); }
  const std::uint8_t* ScanLine(std::uint32_t y) const { return FPixels.data() + y * RowBytes(); }
  std::span<const std::uint8_t> Pixels() const { return FPixels; }

  // The bitmap as a BMP file: 14-byte file header, 40-byte BITMAPINFOHEADER, 32 bits
  // per pixel, BI_RGB, rows bottom-up (a reader ignores the fourth byte).
  std::vector<std::uint8_t> BmpBytes() const;
  // Writes BmpBytes to file through a temporary file beside it and a rename, so an
  // existing file is replaced only by a complete one. False with reason (naming the
  // file and the system's error) when it cannot be written.
  bool SaveToFile(const std::string& file, std::string& reason) const;

 private:
  std::uint32_t FWidth;
  std::uint32_t FHeight;
  std::vector<std::uint8_t> FPixels;
};

// The five information texts of a view: width and height in decimal, the depth and
// alpha texts of the depth table, and the mip level count ("unknown" when the file's mip
// count cannot be read).
struct TPreviewInfo {
  std::string Width;
  std::string Height;
  std::string Depth;
  std::string AlphaBits;
  std::string MipLevels;
};

// The depth table: A8R8G8B8 "24 bits" / "8 bits"; DXT1..DXT5 "unknown" / "1 bit";
// anything else "unknown" / "unknown".
struct TDepthTexts {
  const char* Depth;
  const char* AlphaBits;
};
TDepthTexts DepthTexts(std::uint32_t format);

// Builds the colour view of a texture file (level 0's four bytes per texel as they are)
// into out and fills info when given. 1 on success; -1 when the file cannot be loaded
// or level 0 is not A8R8G8B8 (no message; out is then empty).
int BuildColourBitmap(TTextureOps& ops, const std::string& file, std::unique_ptr<TBitmap32>& out,
                      TPreviewInfo* info = nullptr);
// The alpha view: each pixel grey with blue = green = red = the texel's own alpha
// (no colour key), fourth byte 0. The mip label is the colour view's. 1 or -1 as above.
int BuildAlphaBitmap(TTextureOps& ops, const std::string& file, std::unique_ptr<TBitmap32>& out,
                     TPreviewInfo* info = nullptr);

// The alpha picture's name: "_alpha" before the part of the file name that starts at
// its first "." ("/tex/wall.old.bmp" -> "/tex/wall_alpha.old.bmp"; "wall" ->
// "wall_alpha"). A name without a folder part gives one without a folder part.
std::string AlphaFileName(const std::string& file);

}  // namespace karvel
