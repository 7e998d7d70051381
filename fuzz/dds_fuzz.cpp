// The DDS reader on arbitrary bytes; a small picture it accepts is put on a texture and
// written again, and the written file must read back to the same levels.
#include "picture_fuzz_check.h"

namespace {

using namespace pixwell;

void CheckRewrite(const TPicture& picture) {
  Ref<TDevice> device(TDevice::Create());
  Ref<TTexture> texture;
  const auto levels = static_cast<std::uint32_t>(picture.Levels.size());
  picturefuzz::Check(device->CreateTexture(picture.Width, picture.Height, levels, 0, picture.Format,
                                           D3DPOOL_MANAGED, texture.Put()) == PW_OK);
  for (std::uint32_t k = 0; k < levels; ++k) {
    const std::vector<std::uint8_t>& level = picture.Levels[k];
    picturefuzz::Check(level.size() == std::size_t{texture->LevelPitch(k)} * texture->LevelRows(k));
    std::copy(level.begin(), level.end(), texture->LevelBits(k));
  }
  const TPictureResult again = ReadDds(WriteDds(*texture.Get()));
  picturefuzz::Check(
      again && again.Picture.Format == picture.Format && again.Picture.Width == picture.Width &&
      again.Picture.Height == picture.Height && again.Picture.Levels == picture.Levels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const TPictureResult result = ReadDds({data, size});
  picturefuzz::CheckResult(result);
  if (result && result.Picture.Width <= 256 && result.Picture.Height <= 256) {
    CheckRewrite(result.Picture);
  }
  return 0;
}
