#include "texture/convertdds.h"

#include <utility>

#include "pixwell/pixwell.h"
#include "platform/fileinfo.h"

namespace karvel {

using pixwell::Ref;
using pixwell::TTexture;

namespace {

// The picture on a texture whose alpha the compressor can take: the loaded texture, or
// for an X8R8G8B8 picture an A8R8G8B8 copy in which every texel is opaque. Only one of
// the two is kept, so a large picture is not held three times over.
bool PrepareArgb(TTextureOps& ops, const std::string& pictureFile, Ref<TTexture>& prepared,
                 pixwell::D3DSURFACE_DESC& desc) {
  Ref<TTexture> loaded;
  if (!ops.LoadImageOnTexture(loaded, pictureFile)) return false;
  const std::uint32_t levels = loaded->GetLevelCount();
  if (loaded->GetLevelDesc(0, &desc) != pixwell::PW_OK) return false;
  if (desc.Format != pixwell::D3DFMT_X8R8G8B8) {
    prepared = std::move(loaded);
    return true;
  }
  return ops.CreateArgbTexture(prepared, desc.Width, desc.Height, levels) &&
         ops.CopyTextureLevels(prepared.Get(), loaded.Get());
}

}  // namespace

std::string DdsNameFor(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart) return path + ".dds";
  return path.substr(0, dot) + ".dds";
}

bool ConvertBmpToDds(TTextureOps& ops, const std::string& pictureFile,
                     const std::string& outputFile, std::uint32_t format) {
  // A FIFO, a device or a dangling link is no picture: it counts as missing.
  if (!IsRegularFile(pictureFile)) return false;
  if (SameFile(pictureFile, outputFile)) {
    ops.Messages().Error(pictureFile +
                         ": the DDS file would replace the picture itself; the picture is left "
                         "as it is");
    return false;
  }
  Ref<TTexture> prepared;
  pixwell::D3DSURFACE_DESC desc;
  if (!PrepareArgb(ops, pictureFile, prepared, desc)) return false;
  Ref<TTexture> output;
  if (BD3DXCreateTexture(ops.Device(), desc.Width, desc.Height, pixwell::D3DX_DEFAULT, 0, format,
                         pixwell::D3DPOOL_MANAGED, output.Put()) != pixwell::PW_OK)
    return false;
  if (!ops.CopyTextureLevels(output.Get(), prepared.Get())) return false;
  prepared.Reset();
  return ops.SaveTextureAsDds(output.Get(), outputFile);
}

}  // namespace karvel
