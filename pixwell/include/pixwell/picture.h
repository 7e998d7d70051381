// Picture files read into memory: BMP and DDS by Pixwell's own readers, PNG, TGA and
// JPEG through stb_image. A file is known by its content, not by its name. Every
// reader works on a byte span and checks every size and offset; it never crashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "pixwell/engine.h"

namespace pixwell {

enum TPictureKind { pkBmp, pkDds, pkPng, pkTga, pkJpeg, pkUnknownKind };

enum TPictureError {
  peNone,
  peInvalidData,    // the file is broken, truncated or lies about its sizes
  peNotSupported,   // a well-formed file of a kind or variant Pixwell does not read
  peTooLarge,       // a side over kMaxTextureSide
  peNoFile,         // the file cannot be opened or read
  peOutOfMemory,    // the memory for the texels is not there
};

// A picture as it is loaded. Uncompressed pictures are one level of A8R8G8B8 texels
// (pitch = width * 4), Format telling whether the alpha byte is real (D3DFMT_A8R8G8B8)
// or to be taken as opaque (D3DFMT_X8R8G8B8; the byte is then 0xFF). A compressed DDS
// keeps its own DXT format and every level it holds, as stored.
struct TPicture {
  TPictureKind Kind = pkUnknownKind;
  std::uint32_t Format = D3DFMT_UNKNOWN;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::vector<std::vector<std::uint8_t>> Levels;  // level 0 first
};

struct TPictureResult {
  TPictureError Error = peNone;
  std::string Reason;  // for the user, when Error is not peNone
  TPicture Picture;
  explicit operator bool() const { return Error == peNone; }
};

PIXWELL_API TPictureKind DetectPictureKind(std::span<const std::uint8_t> bytes);
PIXWELL_API TPictureResult ReadBmp(std::span<const std::uint8_t> bytes);
PIXWELL_API TPictureResult ReadDds(std::span<const std::uint8_t> bytes);
PIXWELL_API TPictureResult ReadStbPicture(std::span<const std::uint8_t> bytes);
PIXWELL_API TPictureResult ReadPicture(std::span<const std::uint8_t> bytes);  // any kind
PIXWELL_API TPictureResult ReadPictureFile(const std::string& fileName);

// DDS of a texture with all its levels: "DDS ", the 124-byte header (flags bit 0 set,
// mip count at header bytes 24-27), then the levels. Formats: DXT1-5, A8R8G8B8,
// X8R8G8B8.
PIXWELL_API std::vector<std::uint8_t> WriteDds(const TTexture& texture);

}  // namespace pixwell
