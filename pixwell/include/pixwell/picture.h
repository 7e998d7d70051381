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
  peInvalidData,   // the file is broken, truncated or lies about its sizes
  peNotSupported,  // a well-formed file of a kind or variant Pixwell does not read
  peTooLarge,      // a side over kMaxTextureSide, or a file too large to be a picture
  peNoFile,        // the file cannot be opened or read
  peOutOfMemory,   // the memory for the texels is not there
};

// A picture as it is loaded. Uncompressed pictures are A8R8G8B8 texels (bytes b, g, r, a;
// pitch = width * 4; top row first), Format telling whether the alpha byte is real
// (D3DFMT_A8R8G8B8) or to be taken as opaque (D3DFMT_X8R8G8B8; the byte is then 0xFF).
// BMP, PNG, TGA and JPEG give one level; an uncompressed DDS gives every level it stores,
// converted. A compressed DDS keeps its own DXT format and every level it holds, as
// stored (rows of 4x4 blocks). Level k is max(1, Width >> k) x max(1, Height >> k).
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

// By magic bytes: "BM", "DDS ", the PNG signature, FF D8 FF for JPEG; TGA, which has no
// magic, only when its header makes sense. pkUnknownKind otherwise.
PIXWELL_API TPictureKind DetectPictureKind(std::span<const std::uint8_t> bytes);

// The readers take the whole file. They fail with peInvalidData for a broken file or one
// shorter than its header claims, peNotSupported for a well-formed variant they do not
// read, peTooLarge for a side over kMaxTextureSide, peOutOfMemory when the texels cannot
// be allocated; Reason says what was wrong, for the user. They never read outside bytes.
//
// BMP: core and info headers up to V5; 1, 4, 8 bits with a palette, RLE4, RLE8, 16 and 32
// bits with bit fields or plain, 24 bits. A8R8G8B8 only with an alpha mask (bit fields
// with a nonzero alpha mask, or BI_ALPHABITFIELDS); the fourth byte of a plain 32-bit BMP
// is not alpha. Bit-field channels of n bits become 8 bits as (v * 255 + m / 2) / m with
// m = 2^n - 1.
PIXWELL_API TPictureResult ReadBmp(std::span<const std::uint8_t> bytes);
// DDS: DXT1 to DXT5 (FourCC, or BC1 to BC3 in a DX10 header) kept as stored; RGB formats
// described by masks (16, 24, 32 bits) converted. Cube maps, volumes, arrays and other
// formats are peNotSupported.
PIXWELL_API TPictureResult ReadDds(std::span<const std::uint8_t> bytes);
// PNG, TGA and JPEG through stb_image; A8R8G8B8 when the file has an alpha channel.
PIXWELL_API TPictureResult ReadStbPicture(std::span<const std::uint8_t> bytes);
// Any kind above, told by DetectPictureKind.
PIXWELL_API TPictureResult ReadPicture(std::span<const std::uint8_t> bytes);
// ReadPicture on the file's bytes; peNoFile when it cannot be opened or read, or is no
// regular file once links are followed (a FIFO, a device, a folder).
PIXWELL_API TPictureResult ReadPictureFile(const std::string& fileName);

// DDS of a texture with all its levels: "DDS ", the 124-byte header (flags bit 0 set,
// mip count at header bytes 24-27), then the levels. Formats: DXT1-5 (FourCC),
// A8R8G8B8 and X8R8G8B8 (RGB masks, with an alpha mask for A8R8G8B8). Empty when the
// texture's format is none of these or the memory is not there.
PIXWELL_API std::vector<std::uint8_t> WriteDds(const TTexture& texture);

}  // namespace pixwell
