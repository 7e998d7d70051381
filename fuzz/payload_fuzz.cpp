// The texture payload reader on arbitrary bytes: the header checks, the level walk and
// the level loader, which must never read outside the bytes it is given; and the DDS
// mip-count reader on the same bytes.
#include <cstdint>
#include <span>
#include <string>

#include "texture/payload.h"

namespace {

class TSilent final : public karvel::IMessages {
 public:
  bool Show(karvel::TMsgKind, const std::string&) override { return true; }
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

karvel::TTextureOps& Ops() {
  static TSilent messages;
  static karvel::TTextureOps ops = [] {
    karvel::TTextureOps made(messages);
    pixwell::HRESULT result;
    Check(made.CreateDevice(result) == karvel::dsOk);
    return made;
  }();
  return ops;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const int mips = karvel::ReadDdsMipCount(bytes);
  Check(mips >= -1);
  karvel::TPayloadHeader header;
  if (!karvel::ReadPayloadHeader(bytes, header)) {
    Check(size < karvel::kPayloadHeaderSize);
    return 0;
  }
  std::string reason;
  if (!karvel::CheckPayloadHeader(header, reason, true)) {
    Check(!reason.empty());
    return 0;
  }
  const std::uint32_t block = karvel::BlockBytesOfCode(header.FormatCode);
  const auto walk = karvel::LevelWalk(block, header.Width, header.Height);
  Check(static_cast<int>(walk.size()) == karvel::MipLevelCount(header.Width, header.Height));
  std::uint64_t end = 0;
  for (const auto& level : walk) {
    Check(level.Offset == end && level.Size > 0);
    end = level.Offset + level.Size + karvel::kLevelGap;
  }
  Check(end == karvel::PayloadSize(block, header.Width, header.Height));
  // Textures of at most 256 x 256 texels keep each run short.
  if (block == 0 || std::int64_t{header.Width} * header.Height > 65536) return 0;
  pixwell::Ref<pixwell::TTexture> texture;
  Check(karvel::BuildTextureFromPayload(Ops(), texture, karvel::CompressionIndex(header.FormatCode),
                                        bytes.subspan(karvel::kPayloadHeaderSize), header.Width,
                                        header.Height));
  return 0;
}
