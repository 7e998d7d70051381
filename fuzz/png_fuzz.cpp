// Any bytes through the dispatching reader: PNG, TGA and JPEG reach stb_image only after
// the kind and the sides were checked.
#include "picture_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const pixwell::TPictureResult result = pixwell::ReadPicture(bytes);
  picturefuzz::CheckResult(result);
  // Only readable kinds succeed, and the kind reported is the one detected.
  if (result) picturefuzz::Check(result.Picture.Kind == pixwell::DetectPictureKind(bytes));
  return 0;
}
