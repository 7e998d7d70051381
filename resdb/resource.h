// One entry of a resource database and the kinds of entry, by the payload's format code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace karvel {

enum TDXResourceKind : std::uint8_t {
  rkUnknown = 0,
  rkDXT1 = 1,
  rkDXT2 = 2,
  rkDXT3 = 3,
  rkDXT4 = 4,
  rkDXT5 = 5,
  rkRaw = 6,           // A8R8G8B8, format code 21
  rkMLBReference = 7,  // format code 1
};

inline constexpr std::uint32_t kNoFormatCode = 0xFFFFFFFFu;  // "-1": the kind says it all
inline constexpr std::uint32_t kMLBReferenceCode = 1;

class TDXResource {
 public:
  TDXResource(std::string name, std::int32_t dataOffset)
      : Name(std::move(name)), DataOffset(dataOffset) {}
  std::uint8_t Kind = rkUnknown;
  std::string Name;
  std::int32_t DataOffset;
  std::uint32_t FormatCode = kNoFormatCode;  // the raw code, for kind 0 only
};

// The entries of the open database, in file order.
using TResourceList = std::vector<std::unique_ptr<TDXResource>>;

TDXResourceKind KindOfFormatCode(std::uint32_t code);
inline bool IsTextureKind(std::uint8_t kind) { return kind >= rkDXT1 && kind <= rkDXT5; }

// Sets Kind and FormatCode from a format code.
void Classify(TDXResource& resource, std::uint32_t code);
// An entry whose format code cannot be read (payload offset negative or past the end of
// the file, payload shorter than 5 bytes): kind 0 with FormatCode kNoFormatCode.
void MarkUnreadable(TDXResource& resource);

}  // namespace karvel
