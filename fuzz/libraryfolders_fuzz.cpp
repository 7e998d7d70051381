// The reader of Steam's libraryfolders.vdf on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/steam.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (const auto paths = karvel::ParseLibraryFolders(text)) {
    for (const auto& path : *paths) {
      if (path.empty() || path.front() != '/') __builtin_trap();  // only absolute paths pass
    }
  }
  return 0;
}
