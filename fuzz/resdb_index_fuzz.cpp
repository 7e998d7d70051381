// Database index parsing on arbitrary bytes, with both record sizes. The byte-span
// parser and the file reader (through a memory file) must list the same entries, and
// every entry must be within the bounds the format allows.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <string>

#include "resdb/database.h"

namespace {

class TSilent final : public karvel::IMessages {
 public:
  bool Show(karvel::TMsgKind, const std::string&) override { return true; }
};

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The input as a file that the path-based reader can open.
std::string MemoryFile(std::span<const std::uint8_t> bytes) {
  static const int fd = ::memfd_create("resdb-fuzz", MFD_CLOEXEC);
  Check(fd >= 0);
  Check(::ftruncate(fd, 0) == 0);
  Check(::pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
  return "/proc/self/fd/" + std::to_string(fd);
}

bool SameListing(const karvel::TResourceList& a, const karvel::TResourceList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i]->Name != b[i]->Name || a[i]->DataOffset != b[i]->DataOffset ||
        a[i]->Kind != b[i]->Kind || a[i]->FormatCode != b[i]->FormatCode) {
      return false;
    }
  }
  return true;
}

void FuzzOne(std::span<const std::uint8_t> bytes, const char* extension, const std::string& path) {
  const auto factory = karvel::InfoHeaderFactoryForExtension(extension);
  const auto reader = factory();
  karvel::TResourceList fromBytes;
  karvel::ParseResourceIndex(bytes, *reader, fromBytes);
  Check(fromBytes.size() * reader->Size() <= bytes.size());
  for (const auto& r : fromBytes) {
    Check(r->Name.size() <= reader->Size() - karvel::TIDBInfoHeader::kNameAt);
    Check(r->Kind <= karvel::rkMLBReference);
    Check(r->Kind == karvel::rkUnknown || r->FormatCode == karvel::kNoFormatCode);
  }
  TSilent messages;
  karvel::TResourceList fromFile;
  Check(karvel::LoadResourceIndex(path, factory, fromFile, messages));
  Check(SameListing(fromBytes, fromFile));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::string path = MemoryFile(bytes);
  FuzzOne(bytes, "ibd", path);
  FuzzOne(bytes, "ibt", path);
  return 0;
}
