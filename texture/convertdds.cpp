#include "texture/convertdds.h"

#include "pixwell/pixwell.h"
#include "platform/paths.h"

namespace karvel {

using pixwell::Ref;
using pixwell::TTexture;

std::string DdsNameFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return path + ".dds";
  return path.substr(0, dot) + ".dds";
}

bool ConvertBmpToDds(TTextureOps& ops, const std::string& pictureFile,
                     const std::string& outputFile, std::uint32_t format) {
  if (!FileExists(pictureFile)) return false;
  Ref<TTexture> loaded;
  if (!ops.LoadImageOnTexture(loaded, pictureFile)) return false;
  const std::uint32_t levels = loaded->GetLevelCount();
  pixwell::D3DSURFACE_DESC desc;
  if (loaded->GetLevelDesc(0, &desc) != pixwell::PW_OK) return false;
  // The compressor takes its alpha from an A8R8G8B8 copy in which every texel is opaque.
  Ref<TTexture> prepared = loaded;
  if (desc.Format == pixwell::D3DFMT_X8R8G8B8) {
    if (!ops.CreateArgbTexture(prepared, desc.Width, desc.Height, levels) ||
        !ops.CopyTextureLevels(prepared.Get(), loaded.Get()))
      return false;
  }
  Ref<TTexture> output;
  if (BD3DXCreateTexture(ops.Device(), desc.Width, desc.Height, pixwell::D3DX_DEFAULT, 0, format,
                         pixwell::D3DPOOL_MANAGED, output.Put()) != pixwell::PW_OK)
    return false;
  return ops.CopyTextureLevels(output.Get(), prepared.Get()) &&
         ops.SaveTextureAsDds(output.Get(), outputFile);
}

}  // namespace karvel
