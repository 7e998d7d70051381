// Pixwell's seven texture operations, exported by name from libpixwell.so.
// Every one returns a 32-bit result code: 0 is success, anything else is failure.
// Textures handed out through an out-pointer belong to the caller, who releases them;
// everything passed in is borrowed for the call only. Pixwell keeps no state.
#pragma once

#include <cstdint>

#include "pixwell/engine.h"

namespace pixwell {

struct D3DXIMAGE_INFO {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t Depth = 1;
  std::uint32_t MipLevels = 0;
  std::uint32_t Format = D3DFMT_UNKNOWN;
  std::uint32_t ResourceType = 3;     // texture
  std::uint32_t ImageFileFormat = 0;  // 0 BMP, 4 DDS, 3 PNG, 2 TGA, 1 JPG
};

}  // namespace pixwell

extern "C" {

PIXWELL_API pixwell::HRESULT BD3DXCreateTexture(pixwell::TDevice* device, std::uint32_t width,
                                                std::uint32_t height, std::uint32_t mipLevels,
                                                std::uint32_t usage, std::uint32_t format,
                                                std::uint32_t pool, pixwell::TTexture** texture);

PIXWELL_API pixwell::HRESULT BD3DXCreateTextureFromFile(pixwell::TDevice* device,
                                                        const char* fileName,
                                                        pixwell::TTexture** texture);

// Reads any picture Pixwell knows (by content). Missing file PW_E_NOTFOUND, broken file
// PW_E_INVALIDDATA, unknown kind PW_E_NOTSUPPORTED.
// width/height 0 or D3DX_DEFAULT: the picture's own size (any other size but the
// picture's: PW_E_NOTSUPPORTED). mipFilter D3DX_FILTER_NONE leaves the levels the file
// does not hold zeroed; otherwise they are filtered. format D3DFMT_UNKNOWN: the
// file's own format (compressed DDS keeps its DXT format; pictures with alpha become
// A8R8G8B8, the rest X8R8G8B8). colorKey: 0 none; otherwise texels equal to it (alpha
// included) become 0x00000000; an X8R8G8B8 picture then loads as A8R8G8B8.
PIXWELL_API pixwell::HRESULT BD3DXCreateTextureFromFileEx(
    pixwell::TDevice* device, const char* fileName, std::uint32_t width, std::uint32_t height,
    std::uint32_t mipLevels, std::uint32_t usage, std::uint32_t format, std::uint32_t pool,
    std::uint32_t filter, std::uint32_t mipFilter, std::uint32_t colorKey,
    pixwell::D3DXIMAGE_INFO* srcInfo, void* palette, pixwell::TTexture** texture);

// Rebuilds levels below srcLevel (D3DX_DEFAULT: level 0) with a box filter, each level
// from the one above; DXT levels are decompressed, filtered and compressed again.
PIXWELL_API pixwell::HRESULT BD3DXFilterTexture(pixwell::TTexture* texture, void* palette,
                                                std::uint32_t srcLevel, std::uint32_t filter);

// Fills a whole level (rectangles null or {0, 0, level width, level height}; others
// PW_E_NOTSUPPORTED) from memory in srcFormat: equal formats are copied unchanged,
// others converted. Reads the level's rows, srcPitch bytes apart: rows of texels, or
// rows of 4x4 blocks for DXT, where a pitch below one block row (width * 2 of a level
// under 4 texels wide) makes the rows overlap. A 32-bit pitch below width * 4 is
// PW_E_INVALIDCALL.
PIXWELL_API pixwell::HRESULT BD3DXLoadSurfaceFromMemory(
    pixwell::TSurface* destSurface, const void* destPalette, const pixwell::RECT* destRect,
    const void* srcMemory, std::uint32_t srcFormat, std::uint32_t srcPitch, const void* srcPalette,
    const pixwell::RECT* srcRect, std::uint32_t filter, std::uint32_t colorKey);

// Converts one level into another of the same size without filtering (DXT1-5,
// A8R8G8B8, X8R8G8B8 either way; X8R8G8B8 reads as opaque). Other sizes or partial
// rectangles: PW_E_NOTSUPPORTED.
PIXWELL_API pixwell::HRESULT BD3DXLoadSurfaceFromSurface(
    pixwell::TSurface* destSurface, const void* destPalette, const pixwell::RECT* destRect,
    pixwell::TSurface* srcSurface, const void* srcPalette, const pixwell::RECT* srcRect,
    std::uint32_t filter, std::uint32_t colorKey);

// D3DXIFF_DDS only (else PW_E_NOTSUPPORTED). The file appears whole or not at all:
// it is written beside its final name and renamed; PW_E_WRITEFAULT when it cannot be.
PIXWELL_API pixwell::HRESULT BD3DXSaveTextureToFile(const char* fileName, std::uint32_t fileFormat,
                                                    pixwell::TTexture* texture,
                                                    const void* palette);

}  // extern "C"
