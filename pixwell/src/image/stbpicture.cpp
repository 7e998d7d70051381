// PNG, TGA and JPEG through stb_image. Only those three kinds reach stb: the other
// formats it knows are refused before it sees them.
#include <stb/stb_image.h>

#include <climits>
#include <memory>
#include <string>

#include "image/bytereader.h"
#include "image/readerutil.h"

namespace pixwell {

namespace {

const char* KindName(TPictureKind kind) {
  switch (kind) {
    case pkPng:
      return "PNG";
    case pkTga:
      return "TGA";
    case pkJpeg:
      return "JPEG";
    default:
      return "picture";
  }
}

// stb's short failure texts, sorted into Pixwell's errors.
TPictureResult StbFailure(TPictureKind kind) {
  const char* why = stbi_failure_reason();
  const std::string reason = why != nullptr ? why : "unknown failure";
  if (reason == "outofmem")
    return PictureFailure(peOutOfMemory, "not enough memory to load the picture");
  const bool unsupported =
      reason == "1/2/4/8/16-bit only" || reason == "only 8-bit" || reason == "no header height";
  const std::string name = KindName(kind);
  if (unsupported) {
    return PictureFailure(peNotSupported, name + " variant is not supported (" + reason + ")");
  }
  return PictureFailure(peInvalidData, name + " picture is damaged or cut short (" + reason + ")");
}

// stb reads zeros past the end of a TGA file, so a few bytes could claim a huge picture.
// Uncompressed data must all be there; run-length data needs at least one packet (a
// count byte and a pixel) for every 128 pixels.
TPictureResult CheckTgaLength(std::span<const std::uint8_t> bytes) {
  TByteReader in(bytes);
  const std::uint64_t idLength = in.U8(0);
  const bool mapped = in.U8(1) == 1;
  const std::uint64_t mapBytes = mapped ? std::uint64_t{in.U16(5)} * ((in.U8(7) + 7u) / 8) : 0;
  const std::uint64_t pixels = std::uint64_t{in.U16(12)} * in.U16(14);
  const std::uint64_t pixelBytes = (in.U8(16) + 7u) / 8;
  const bool rle = in.U8(2) >= 9;
  const std::uint64_t needed = rle ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
  if (!in.Ok() || !in.Has(18 + idLength + mapBytes, needed)) {
    return PictureFailure(peInvalidData, "TGA pixel data ends before its last row");
  }
  return {};
}

struct TStbFree {
  void operator()(stbi_uc* p) const { stbi_image_free(p); }
};

TPictureResult ReadStbBytes(std::span<const std::uint8_t> bytes) {
  const TPictureKind kind = DetectPictureKind(bytes);
  if (kind != pkPng && kind != pkTga && kind != pkJpeg) {
    return PictureFailure(peNotSupported, "the file is not a PNG, TGA or JPEG picture");
  }
  if (bytes.size() > INT_MAX) return PictureFailure(peTooLarge, "the picture file is too large");
  const int length = static_cast<int>(bytes.size());
  int width = 0, height = 0, channels = 0;
  // The sides are checked before stb allocates anything for the texels.
  if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
    return StbFailure(kind);
  }
  if (width < 0 || height < 0) return PictureFailure(peInvalidData, "picture has a negative side");
  if (TPictureResult r = CheckSides(static_cast<std::uint64_t>(width),
                                    static_cast<std::uint64_t>(height), KindName(kind));
      !r) {
    return r;
  }
  if (kind == pkTga) {
    if (TPictureResult r = CheckTgaLength(bytes); !r) return r;
  }
  stbi_set_flip_vertically_on_load_thread(0);
  int loadedWidth = 0, loadedHeight = 0, loadedChannels = 0;
  std::unique_ptr<stbi_uc, TStbFree> rgba(
      stbi_load_from_memory(bytes.data(), length, &loadedWidth, &loadedHeight, &loadedChannels, 4));
  if (!rgba) return StbFailure(kind);
  if (loadedWidth != width || loadedHeight != height) {
    return PictureFailure(peInvalidData,
                          std::string(KindName(kind)) + " picture changed its size while loading");
  }

  TPictureResult result;
  TPicture& picture = result.Picture;
  const bool alpha = kind != pkJpeg && (loadedChannels == 2 || loadedChannels == 4);
  picture = {kind,
             alpha ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8,
             static_cast<std::uint32_t>(width),
             static_cast<std::uint32_t>(height),
             {}};
  const std::uint64_t count = std::uint64_t{picture.Width} * picture.Height;
  std::vector<std::uint8_t>& texels = picture.Levels.emplace_back(count * 4);
  const stbi_uc* src = rgba.get();
  for (std::uint64_t i = 0; i < count * 4; i += 4) {
    texels[i] = src[i + 2];
    texels[i + 1] = src[i + 1];
    texels[i + 2] = src[i];
    texels[i + 3] = alpha ? src[i + 3] : std::uint8_t{0xFF};
  }
  return result;
}

}  // namespace

TPictureResult ReadStbPicture(std::span<const std::uint8_t> bytes) {
  return GuardAllocation([bytes] { return ReadStbBytes(bytes); });
}

}  // namespace pixwell
