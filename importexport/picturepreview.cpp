/*
 * Checks the file with stat before reading it, so a missing path, a directory or a file above
 * maxBytes fails without being read. The file is then read through pixwell and level 0 is taken.
 * DXT levels are decoded into the bitmap; other formats are copied as they are. In both cases the
 * level must first hold enough bytes for the full width and height.
 */
#include "importexport/picturepreview.h"

#include <sys/stat.h>

#include <cstring>

#include "pixwell/dxt.h"
#include "pixwell/picture.h"

namespace karvel {

std::unique_ptr<TBitmap32> ReadPicturePreview(const std::string& file, std::string& reason,
                                              std::uint64_t maxBytes) {
  struct stat info {};
  if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    reason = "no picture file";
    return nullptr;
  }
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    reason = "too large for a preview";
    return nullptr;
  }
  const pixwell::TPictureResult read = pixwell::ReadPictureFile(file);
  if (!read || read.Picture.Levels.empty()) {
    reason = read.Reason;
    return nullptr;
  }
  const pixwell::TPicture& picture = read.Picture;
  auto bitmap = std::make_unique<TBitmap32>(picture.Width, picture.Height);
  const std::vector<std::uint8_t>& level = picture.Levels.front();
  if (pixwell::dxt::BlockBytes(picture.Format) != 0) {
    // Example: DXT1 at 10 x 10 gives 8 x 3 = 24 bytes per block row, and 3 block rows need 72
    // bytes.
    const std::size_t pitch = pixwell::dxt::BlockBytes(picture.Format) *
                              std::max<std::uint32_t>(1, (picture.Width + 3) / 4);
    if (level.size() < pitch * std::max<std::uint32_t>(1, (picture.Height + 3) / 4)) {
      reason = "the picture's top level is short";
      return nullptr;
    }
    pixwell::dxt::DecompressLevel(picture.Format, level.data(), pitch, picture.Width,
                                  picture.Height, bitmap->ScanLine(0), bitmap->RowBytes());
    return bitmap;
  }
  if (level.size() < bitmap->RowBytes() * picture.Height) {
    reason = "the picture's top level is short";
    return nullptr;
  }
  std::memcpy(bitmap->ScanLine(0), level.data(), bitmap->RowBytes() * picture.Height);
  return bitmap;
}

}  // namespace karvel
