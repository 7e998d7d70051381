// The size a picture file claims, from its header alone, so that a picture of the wrong
// size is refused before it is decoded.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace karvel {

struct TPictureSize {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  bool operator==(const TPictureSize&) const = default;
};

// Width and height from the header of a BMP (any header variant; a top-down height
// counts as its absolute value), DDS, PNG, TGA or JPEG (its first frame header), told by
// content as the picture readers tell it. Nothing when the kind is unknown or the header
// is not in the bytes given; the caller then decodes the picture and compares afterwards.
std::optional<TPictureSize> PictureSizeOf(std::span<const std::uint8_t> head);
// The same on the first bytes of a regular file; nothing for anything else.
std::optional<TPictureSize> PictureFileSize(const std::string& fileName);

// A regular file after links are followed: only such files are read as pictures.
bool IsPictureFile(const std::string& fileName);

}  // namespace karvel
