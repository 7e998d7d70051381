// The BMP reader on arbitrary bytes: no crash, no read outside the input, and a result
// that keeps its promises.
#include "picture_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  picturefuzz::CheckResult(pixwell::ReadBmp({data, size}));
  return 0;
}
