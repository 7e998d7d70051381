// The picture-size sniffer on arbitrary bytes: it never reads outside them, and where
// the full reader accepts a picture, the sniffed size is the size the reader gives.
#include <cstdint>
#include <span>

#include "pixwell/picture.h"
#include "texture/picturesize.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto sniffed = karvel::PictureSizeOf(bytes);
  if (!sniffed) return 0;
  const pixwell::TPictureResult read = pixwell::ReadPicture(bytes);
  if (read && (read.Picture.Width != sniffed->Width || read.Picture.Height != sniffed->Height))
    __builtin_trap();
  return 0;
}
