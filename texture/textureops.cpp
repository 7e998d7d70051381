/*
 * Wraps a pixwell device for texture work: creating the device and A8R8G8B8 textures, loading a
 * picture file onto a texture with its lower levels filtered, writing an alpha channel from a
 * second picture, copying levels between textures and saving a texture as DDS. CreateArgbTexture
 * and LoadImageOnTexture use the device that CreateDevice stores in FDevice. Some failures are
 * reported through FMessages; others show only as false.
 */
#include "texture/textureops.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "pixwell/dxt.h"
#include "pixwell/picture.h"
#include "pixwell/pixwell.h"
#include "platform/fileinfo.h"

namespace karvel {

using pixwell::HRESULT;
using pixwell::Ref;
using pixwell::TSurface;
using pixwell::TTexture;

namespace {

// Keeps a level locked for the length of a scope.
class TLevelLock {
 public:
  // Locks the whole level on construction. Ok says whether the lock worked, and only a successful
  // lock is undone in the destructor.
  explicit TLevelLock(TSurface* surface) : FSurface(surface) {
    FOk = FSurface->LockRect(&FRect, nullptr, 0) == pixwell::PW_OK;
  }
  ~TLevelLock() {
    if (FOk) FSurface->UnlockRect();
  }
  TLevelLock(const TLevelLock&) = delete;
  TLevelLock& operator=(const TLevelLock&) = delete;
  bool Ok() const { return FOk; }
  const pixwell::D3DLOCKED_RECT& Rect() const { return FRect; }

 private:
  TSurface* FSurface;
  pixwell::D3DLOCKED_RECT FRect;
  bool FOk = false;
};

// Level 0 of a compressed picture decoded to A8R8G8B8 texels, width * 4 bytes a row;
// empty when the stored level is short.
std::vector<std::uint8_t> DecodedTexels(const pixwell::TPicture& picture) {
  // One block row is ceil(width / 4) blocks (10 texels wide gives 3) of the format's block size;
  // the stored level must hold a whole grid of such rows.
  const std::size_t blockRow =
      std::max<std::size_t>(1, (picture.Width + 3) / 4) * pixwell::dxt::BlockBytes(picture.Format);
  if (picture.Levels[0].size() < blockRow * std::max(1u, (picture.Height + 3) / 4)) return {};
  // The output is tightly packed, width x 4 bytes a row, which MergeAlphaImage indexes directly.
  std::vector<std::uint8_t> argb(std::size_t{picture.Width} * 4 * picture.Height);
  pixwell::dxt::DecompressLevel(picture.Format, picture.Levels[0].data(), blockRow, picture.Width,
                                picture.Height, argb.data(), std::size_t{picture.Width} * 4);
  return argb;
}

// Why the picture cannot be read, or "" when the reader takes it and the load failed
// later (a picture that did not fit in memory is not read a second time).
std::string PictureFailureReason(const std::string& fileName, HRESULT code) {
  if (code == pixwell::PW_E_OUTOFMEMORY) return "";
  // The file is read again only for the reader's message.
  const pixwell::TPictureResult read = pixwell::ReadPictureFile(fileName);
  return read ? std::string() : read.Reason;
}

}  // namespace

std::string HexCode(HRESULT code) {
  // Eight hex digits plus the terminator.
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(code));
  return text;
}

TDeviceStatus TTextureOps::CreateDevice(HRESULT& result) {
  FDevice = Ref<pixwell::TDevice>(pixwell::TDevice::Create());
  // Create gives no code, so a null device is reported as out of memory.
  result = FDevice ? pixwell::PW_OK : pixwell::PW_E_OUTOFMEMORY;
  if (FDevice) return dsOk;
  FMessages.Plain("Could not create Direct3D device, code: " + HexCode(result));
  return dsNotCreated;
}

bool TTextureOps::CreateArgbTexture(Ref<TTexture>& texture, std::uint32_t width,
                                    std::uint32_t height, std::uint32_t levels) {
  // Cleared first, so the previous texture is released even when no device exists.
  texture.Reset();
  if (!FDevice) return false;
  return FDevice->CreateTexture(width, height, levels, 0, pixwell::D3DFMT_A8R8G8B8,
                                pixwell::D3DPOOL_MANAGED, texture.Put()) == pixwell::PW_OK;
}

bool TTextureOps::LoadImageOnTexture(Ref<TTexture>& texture, const std::string& fileName) {
  const HRESULT hr = BD3DXCreateTextureFromFileEx(
      FDevice.Get(), fileName.c_str(), 0, 0, pixwell::D3DX_DEFAULT, 0, pixwell::D3DFMT_UNKNOWN,
      pixwell::D3DPOOL_MANAGED, pixwell::D3DX_FILTER_NONE, pixwell::D3DX_FILTER_NONE, 0, nullptr,
      nullptr, texture.Put());
  if (hr != pixwell::PW_OK) {
    // The code alone does not say what is wrong with the picture; the reader does.
    std::string text = "Load image on texture failed, code: " + HexCode(hr);
    if (const std::string reason = PictureFailureReason(fileName, hr); !reason.empty())
      text += "\n" + reason;
    FMessages.Plain(text);
    return false;
  }
  // Level 0 came from the file; BD3DXFilterTexture fills the rest of the chain from it. Its result
  // is the method's result, with no message on failure.
  return BD3DXFilterTexture(texture.Get(), nullptr, pixwell::D3DX_DEFAULT, pixwell::D3DX_DEFAULT) ==
         pixwell::PW_OK;
}

bool TTextureOps::MergeAlphaImage(TTexture* texture, const std::string& alphaFileName) {
  // Only an A8R8G8B8 level 0 is changed. Other formats and a missing alpha file return false
  // without a message.
  if (texture == nullptr || !IsRegularFile(alphaFileName)) return false;
  Ref<TSurface> surface;
  pixwell::D3DSURFACE_DESC desc;
  if (texture->GetSurfaceLevel(0, surface.Put()) != pixwell::PW_OK ||
      surface->GetDesc(&desc) != pixwell::PW_OK || desc.Format != pixwell::D3DFMT_A8R8G8B8)
    return false;
  // The lock is taken before the picture is read, so it spans the read and is undone on every
  // return path.
  TLevelLock lock(surface.Get());
  if (!lock.Ok()) return false;
  const pixwell::TPictureResult read = pixwell::ReadPictureFile(alphaFileName);
  if (!read) {
    FMessages.Error(alphaFileName + ": " + read.Reason);
    return false;
  }
  const pixwell::TPicture& picture = read.Picture;
  if (picture.Width != desc.Width || picture.Height != desc.Height) {
    FMessages.Error(alphaFileName + ": dimensions do not match with destination image");
    return false;
  }
  std::vector<std::uint8_t> decoded;
  // Uncompressed pictures are used in place. Compressed ones are decoded first, and the decode
  // comes back empty when the stored level is short.
  const std::vector<std::uint8_t>* texels = &picture.Levels[0];
  if (pixwell::IsCompressedFormat(picture.Format)) {
    decoded = DecodedTexels(picture);
    texels = &decoded;
  }
  // This catches an empty decode as well as an uncompressed level 0 holding fewer than 4 bytes a
  // texel.
  if (texels->size() < std::size_t{desc.Width} * 4 * desc.Height) return false;
  auto* level = static_cast<std::uint8_t*>(lock.Rect().pBits);
  for (std::uint32_t y = 0; y < desc.Height; ++y) {
    const std::uint8_t* in = texels->data() + std::size_t{y} * desc.Width * 4;
    // Level rows lie Pitch apart, which may be more than width x 4.
    std::uint8_t* out = level + std::size_t{y} * static_cast<std::size_t>(lock.Rect().Pitch);
    for (std::uint32_t x = 0; x < desc.Width; ++x, in += 4, out += 4) {
      // Only the alpha byte is written; the colour bytes stay. The quotient follows in[2] most:
      // 255 there alone gives 254, and 255 in in[0] alone gives 0.
      const std::uint32_t v = std::uint32_t{in[2]} * 65536 + std::uint32_t{in[1]} * 256 + in[0];
      out[3] = static_cast<std::uint8_t>(v / 65793);  // 65793 = 0x010101: grey g gives g
    }
  }
  return true;
}

bool TTextureOps::CopyTextureLevel(TTexture* dest, TTexture* source, std::uint32_t level) {
  if (dest == nullptr || source == nullptr) return false;
  Ref<TSurface> to, from;
  if (dest->GetSurfaceLevel(level, to.Put()) != pixwell::PW_OK ||
      source->GetSurfaceLevel(level, from.Put()) != pixwell::PW_OK)
    return false;
  pixwell::D3DSURFACE_DESC fromDesc, toDesc;
  if (from->GetDesc(&fromDesc) != pixwell::PW_OK || to->GetDesc(&toDesc) != pixwell::PW_OK)
    return false;
  // The source level's size sets both rects.
  const pixwell::RECT rect{0, 0, static_cast<std::int32_t>(fromDesc.Width),
                           static_cast<std::int32_t>(fromDesc.Height)};
  return BD3DXLoadSurfaceFromSurface(to.Get(), nullptr, &rect, from.Get(), nullptr, &rect,
                                     pixwell::D3DX_FILTER_NONE, 0) == pixwell::PW_OK;
}

bool TTextureOps::CopyTextureLevels(TTexture* dest, TTexture* source) {
  if (dest == nullptr) return false;
  // The count comes from dest, so source must hand out every level that dest has.
  const std::uint32_t count = dest->GetLevelCount();
  for (std::uint32_t i = 0; i < count; ++i)
    if (!CopyTextureLevel(dest, source, i)) return false;
  return true;
}

bool TTextureOps::SaveTextureAsDds(TTexture* texture, const std::string& fileName) {
  if (texture == nullptr || fileName.empty()) return false;
  pixwell::D3DSURFACE_DESC desc;
  if (texture->GetLevelDesc(0, &desc) != pixwell::PW_OK) return false;
  const bool saved =
      desc.Format == pixwell::D3DFMT_A8R8G8B8 || pixwell::IsCompressedFormat(desc.Format);
  // Other formats write nothing and still return true.
  if (!saved) return true;
  return BD3DXSaveTextureToFile(fileName.c_str(), pixwell::D3DXIFF_DDS, texture, nullptr) ==
         pixwell::PW_OK;
}

}  // namespace karvel
