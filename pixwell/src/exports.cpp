// The seven exported texture operations. Each checks its arguments, does its work on the
// engine's levels and turns every failure, allocation failures included, into a code.
#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "convert.h"
#include "filewrite.h"
#include "image/ddswrite.h"
#include "mipfilter.h"
#include "pixwell/picture.h"
#include "pixwell/pixwell.h"

using namespace pixwell;
using namespace pixwell::detail;

namespace {

// No exception leaves the library.
template <class TBody>
HRESULT Guarded(const TBody& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return PW_E_OUTOFMEMORY;
  } catch (...) {
    return PW_E_FAIL;
  }
}

HRESULT PictureErrorCode(TPictureError error) {
  switch (error) {
    case peNone:
      return PW_OK;
    case peNoFile:
      return PW_E_NOTFOUND;
    case peInvalidData:
      return PW_E_INVALIDDATA;
    case peNotSupported:
    case peTooLarge:
      return PW_E_NOTSUPPORTED;
    case peOutOfMemory:
      return PW_E_OUTOFMEMORY;
  }
  return PW_E_FAIL;
}

std::uint32_t ImageFileFormatOf(TPictureKind kind) {
  switch (kind) {
    case pkBmp:
      return 0;
    case pkJpeg:
      return 1;
    case pkTga:
      return 2;
    case pkPng:
      return 3;
    case pkDds:
      return 4;
    case pkUnknownKind:
      break;
  }
  return 0;
}

struct TFileLoad {
  std::uint32_t Width, Height, MipLevels, Format, MipFilter, ColorKey;
};

// Fills the first levels of texture from the levels the picture holds.
HRESULT FillFromPicture(const TPicture& picture, const TFileLoad& load, TTexture& texture) {
  const std::uint32_t stored = static_cast<std::uint32_t>(picture.Levels.size());
  const std::uint32_t filled = std::min(stored, texture.GetLevelCount());
  for (std::uint32_t k = 0; k < filled; ++k) {
    const TMutableLevel dst = MutableLevelOf(texture, k);
    const TConstLevel src{picture.Format, dst.Width, dst.Height,
                          RowBytes(picture.Format, dst.Width), picture.Levels[k].data()};
    if (picture.Levels[k].size() < src.Pitch * RowCount(picture.Format, dst.Height))
      return PW_E_INVALIDDATA;
    if (load.ColorKey == 0) {
      ConvertLevel(src, dst);
      continue;
    }
    std::vector<std::uint8_t> argb = UnpackToArgb(src);
    ApplyColourKey(argb, load.ColorKey);
    PackFromArgb(argb.data(), std::size_t{dst.Width} * 4, true, dst);
  }
  // The levels the file does not hold are built unless the caller asked for none.
  if (load.MipFilter != D3DX_FILTER_NONE && filled > 0 && filled < texture.GetLevelCount())
    return FilterLevels(texture, filled - 1);
  return PW_OK;
}

HRESULT CreateFromFile(TDevice* device, const char* fileName, const TFileLoad& load,
                       D3DXIMAGE_INFO* info, TTexture** texture) {
  if (texture == nullptr) return PW_E_INVALIDCALL;
  *texture = nullptr;
  if (device == nullptr || fileName == nullptr) return PW_E_INVALIDCALL;
  if (fileName[0] == '\0') return PW_E_NOTFOUND;
  TPictureResult read = ReadPictureFile(fileName);
  if (!read) return PictureErrorCode(read.Error);
  const TPicture& picture = read.Picture;
  if (picture.Levels.empty() || !IsSupportedFormat(picture.Format)) return PW_E_INVALIDDATA;
  const auto sizeOk = [](std::uint32_t asked, std::uint32_t own) {
    return asked == 0 || asked == D3DX_DEFAULT || asked == own;
  };
  // Pictures load at their own size; scaling is not offered.
  if (!sizeOk(load.Width, picture.Width) || !sizeOk(load.Height, picture.Height))
    return PW_E_NOTSUPPORTED;
  std::uint32_t format = load.Format == D3DFMT_UNKNOWN ? picture.Format : load.Format;
  // Keyed texels need an alpha channel to become transparent in.
  if (load.Format == D3DFMT_UNKNOWN && load.ColorKey != 0 && format == D3DFMT_X8R8G8B8)
    format = D3DFMT_A8R8G8B8;
  Ref<TTexture> made;
  const HRESULT hr = device->CreateTexture(picture.Width, picture.Height, load.MipLevels, 0, format,
                                           D3DPOOL_MANAGED, made.Put());
  if (hr != PW_OK) return hr;
  if (const HRESULT fill = FillFromPicture(picture, load, *made.Get()); fill != PW_OK) return fill;
  if (info != nullptr) {
    *info = D3DXIMAGE_INFO{};
    info->Width = picture.Width;
    info->Height = picture.Height;
    info->MipLevels = static_cast<std::uint32_t>(picture.Levels.size());
    info->Format = picture.Format;
    info->ImageFileFormat = ImageFileFormatOf(picture.Kind);
  }
  *texture = made.Detach();
  return PW_OK;
}

// Only the whole level is offered: null, or exactly {0, 0, width, height}.
bool CoversLevel(const RECT* rect, std::uint32_t width, std::uint32_t height) {
  return rect == nullptr ||
         (rect->left == 0 && rect->top == 0 && rect->right == static_cast<std::int32_t>(width) &&
          rect->bottom == static_cast<std::int32_t>(height));
}

// One level into another's format; texels equal to a non-zero colour key become
// transparent black on the way.
void ConvertKeyed(const TConstLevel& src, const TMutableLevel& dst, std::uint32_t colorKey) {
  if (colorKey == 0) {
    ConvertLevel(src, dst);
    return;
  }
  std::vector<std::uint8_t> argb = UnpackToArgb(src);
  ApplyColourKey(argb, colorKey);
  PackFromArgb(argb.data(), std::size_t{dst.Width} * 4, true, dst);
}

}  // namespace

extern "C" {

HRESULT BD3DXCreateTexture(TDevice* device, std::uint32_t width, std::uint32_t height,
                           std::uint32_t mipLevels, std::uint32_t usage, std::uint32_t format,
                           std::uint32_t pool, TTexture** texture) {
  return Guarded([&] {
    if (texture != nullptr) *texture = nullptr;
    if (device == nullptr) return PW_E_INVALIDCALL;
    return device->CreateTexture(width, height, mipLevels, usage, format, pool, texture);
  });
}

HRESULT BD3DXCreateTextureFromFile(TDevice* device, const char* fileName, TTexture** texture) {
  return Guarded([&] {
    const TFileLoad load{0, 0, D3DX_DEFAULT, D3DFMT_UNKNOWN, D3DX_DEFAULT, 0};
    return CreateFromFile(device, fileName, load, nullptr, texture);
  });
}

HRESULT BD3DXCreateTextureFromFileEx(TDevice* device, const char* fileName, std::uint32_t width,
                                     std::uint32_t height, std::uint32_t mipLevels,
                                     std::uint32_t /*usage*/, std::uint32_t format,
                                     std::uint32_t /*pool*/, std::uint32_t /*filter*/,
                                     std::uint32_t mipFilter, std::uint32_t colorKey,
                                     D3DXIMAGE_INFO* srcInfo, void* /*palette*/,
                                     TTexture** texture) {
  return Guarded([&] {
    const TFileLoad load{width, height, mipLevels, format, mipFilter, colorKey};
    return CreateFromFile(device, fileName, load, srcInfo, texture);
  });
}

HRESULT BD3DXFilterTexture(TTexture* texture, void* /*palette*/, std::uint32_t srcLevel,
                           std::uint32_t /*filter*/) {
  return Guarded([&] {
    if (texture == nullptr) return PW_E_INVALIDCALL;
    return FilterLevels(*texture, srcLevel == D3DX_DEFAULT ? 0 : srcLevel);
  });
}

HRESULT BD3DXLoadSurfaceFromMemory(TSurface* destSurface, const void* /*destPalette*/,
                                   const RECT* destRect, const void* srcMemory,
                                   std::uint32_t srcFormat, std::uint32_t srcPitch,
                                   const void* /*srcPalette*/, const RECT* srcRect,
                                   std::uint32_t /*filter*/, std::uint32_t colorKey) {
  return Guarded([&] {
    if (destSurface == nullptr || srcMemory == nullptr || srcPitch == 0) return PW_E_INVALIDCALL;
    if (!IsSupportedFormat(srcFormat)) return PW_E_NOTSUPPORTED;
    const TMutableLevel dst = MutableLevelOf(*destSurface->Texture(), destSurface->Level());
    if (!CoversLevel(destRect, dst.Width, dst.Height) ||
        !CoversLevel(srcRect, dst.Width, dst.Height))
      return PW_E_NOTSUPPORTED;
    // Rows of 32-bit texels must not overlap. Compressed rows may: callers pass width * 2
    // (DXT1) or width * 4 as the pitch, less than a block row for levels under 4 wide.
    if (!IsCompressedFormat(srcFormat) && srcPitch < RowBytes(srcFormat, dst.Width))
      return PW_E_INVALIDCALL;
    const TConstLevel src{srcFormat, dst.Width, dst.Height, srcPitch,
                          static_cast<const std::uint8_t*>(srcMemory)};
    ConvertKeyed(src, dst, colorKey);
    return PW_OK;
  });
}

HRESULT BD3DXLoadSurfaceFromSurface(TSurface* destSurface, const void* /*destPalette*/,
                                    const RECT* destRect, TSurface* srcSurface,
                                    const void* /*srcPalette*/, const RECT* srcRect,
                                    std::uint32_t /*filter*/, std::uint32_t colorKey) {
  return Guarded([&] {
    if (destSurface == nullptr || srcSurface == nullptr) return PW_E_INVALIDCALL;
    const TConstLevel src = ConstLevelOf(*srcSurface->Texture(), srcSurface->Level());
    const TMutableLevel dst = MutableLevelOf(*destSurface->Texture(), destSurface->Level());
    // No scaling: both levels have one size and the rectangles cover them whole.
    if (src.Width != dst.Width || src.Height != dst.Height) return PW_E_NOTSUPPORTED;
    if (!CoversLevel(destRect, dst.Width, dst.Height) ||
        !CoversLevel(srcRect, src.Width, src.Height))
      return PW_E_NOTSUPPORTED;
    if (src.Bits == dst.Bits) return PW_OK;  // a level onto itself
    ConvertKeyed(src, dst, colorKey);
    return PW_OK;
  });
}

HRESULT BD3DXSaveTextureToFile(const char* fileName, std::uint32_t fileFormat, TTexture* texture,
                               const void* /*palette*/) {
  return Guarded([&] {
    if (fileName == nullptr || texture == nullptr) return PW_E_INVALIDCALL;
    if (fileFormat != D3DXIFF_DDS) return PW_E_NOTSUPPORTED;
    if (fileName[0] == '\0') return PW_E_WRITEFAULT;
    // Nothing is written for a texture the writer refuses; anything else streams to the
    // file level by level, so a large texture is never copied whole.
    if (!CanWriteDds(*texture)) return PW_E_FAIL;
    const bool written = WriteFileAtomically(fileName, [texture](std::FILE* f) {
      return WriteDdsTo(*texture, [f](const std::uint8_t* bytes, std::size_t n) {
        return std::fwrite(bytes, 1, n, f) == n;
      });
    });
    return written ? PW_OK : PW_E_WRITEFAULT;
  });
}

}  // extern "C"
