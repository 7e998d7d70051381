// The texture operations shared by the preview, the export, the write-back and the DDS
// conversion: the device, and textures created, loaded, merged, copied and saved through
// Pixwell. Every operation releases what it takes on every path; textures passed in are
// borrowed, textures handed out through a Ref belong to the caller.
#pragma once

#include <cstdint>
#include <string>

#include "pixwell/engine.h"
#include "platform/messages.h"

namespace karvel {

// Device creation status: 0 success; 2, 6 and 3 kept from the days of Direct3D, though
// here only a device that cannot be created (3) happens.
enum TDeviceStatus { dsOk = 0, dsNoObject = 2, dsNotCreated = 3, dsNoDisplayMode = 6 };

// A result code as 8 upper-case hexadecimal digits, as the messages show it.
std::string HexCode(pixwell::HRESULT code);

class TTextureOps {
 public:
  explicit TTextureOps(IMessages& messages) : FMessages(messages) {}

  // Creates the device. On failure shows "Could not create Direct3D device, code: "
  // plus the code and returns dsNotCreated; result gets the code either way.
  TDeviceStatus CreateDevice(pixwell::HRESULT& result);
  pixwell::TDevice* Device() const { return FDevice.Get(); }
  IMessages& Messages() const { return FMessages; }

  // A8R8G8B8 texture of that size and level count. False (no message) on failure.
  bool CreateArgbTexture(pixwell::Ref<pixwell::TTexture>& texture, std::uint32_t width,
                         std::uint32_t height, std::uint32_t levels);

  // The picture on a texture at its own size with the full chain, lower levels rebuilt
  // from it. When the picture cannot be loaded: "Load image on texture failed, code: "
  // plus the code, the reader's reason on a second line when the reader refused the file,
  // and false. A failed rebuild is false without a message.
  bool LoadImageOnTexture(pixwell::Ref<pixwell::TTexture>& texture, const std::string& fileName);

  // Writes level 0's alpha from a picture: a = (r * 65536 + g * 256 + b) div 65793, so a
  // grey picture gives its grey levels. False without a message when the file is missing
  // or level 0 is not A8R8G8B8; an error box for a picture of another size
  // ("<file>: dimensions do not match with destination image") or one that cannot be
  // read (the reader's reason). The texture is unchanged whenever the result is false.
  bool MergeAlphaImage(pixwell::TTexture* texture, const std::string& alphaFileName);

  // Level i of source into level i of dest, converted to dest's format (compression,
  // decompression, opaque alpha). Both levels must be the same size.
  bool CopyTextureLevel(pixwell::TTexture* dest, pixwell::TTexture* source, std::uint32_t level);
  // Every level of dest; source must have at least as many.
  bool CopyTextureLevels(pixwell::TTexture* dest, pixwell::TTexture* source);

  // DDS file of the texture with all its levels, for DXT1-5 and A8R8G8B8 textures. Other
  // formats write nothing and still count as done. False for a null texture, an empty
  // name or a file that cannot be written.
  bool SaveTextureAsDds(pixwell::TTexture* texture, const std::string& fileName);

 private:
  IMessages& FMessages;
  pixwell::Ref<pixwell::TDevice> FDevice;
};

}  // namespace karvel
