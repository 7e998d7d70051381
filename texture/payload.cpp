#include "texture/payload.h"

namespace karvel {

bool ReadPayloadHeader(std::span<const std::uint8_t>, TPayloadHeader&) { return false; }
int CompressionIndex(std::uint32_t) { return -1; }
std::uint32_t CompressedFormatOfIndex(int) { return pixwell::D3DFMT_UNKNOWN; }
std::uint32_t BlockBytesOfCode(std::uint32_t) { return 0; }
bool CheckPayloadHeader(const TPayloadHeader&, std::string& reason, bool) {
  reason = "not checked";
  return false;
}
std::uint64_t LevelSize(std::uint32_t, std::int64_t, std::int64_t) { return 0; }
std::vector<TPayloadLevel> LevelWalk(std::uint32_t, std::int64_t, std::int64_t) { return {}; }
int MipLevelCount(std::int64_t, std::int64_t) { return 0; }
std::uint64_t PayloadSize(std::uint32_t, std::int64_t, std::int64_t) { return 0; }
void SetTextureTraceSink(TTextureTraceSink) {}
void TextureTrace(const std::string&) {}
std::uint64_t LoadPayloadLevel(pixwell::TTexture*, std::uint32_t, std::span<const std::uint8_t>) {
  return 0;
}
bool BuildTextureFromPayload(TTextureOps&, pixwell::Ref<pixwell::TTexture>&, int,
                             std::span<const std::uint8_t>, std::int32_t, std::int32_t) {
  return false;
}
std::string PreviewTempFileName() { return {}; }
std::string StagingDdsFileName() { return {}; }
void RemoveStagingFiles() {}
bool LoadPreviewTexture(TTextureOps&, const std::string&, std::int64_t, std::string&) {
  return false;
}
int ReadDdsMipCount(std::span<const std::uint8_t>) { return -1; }
int ReadDdsMipCount(IMessages&, const std::string&) { return -1; }

}  // namespace karvel
