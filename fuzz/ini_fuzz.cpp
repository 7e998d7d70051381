// The pure INI engine on arbitrary text and names: no crash, and the edits keep their
// promises (a written value reads back, a second identical write changes nothing).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

#include "settings/inifile.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace karvel;
  // Section, key and value take bounded strings from the front of the input; the rest becomes the
  // INI text.
  FuzzedDataProvider input(data, size);
  const std::string section = input.ConsumeRandomLengthString(24);
  const std::string key = input.ConsumeRandomLengthString(24);
  const std::string value = input.ConsumeRandomLengthString(64);
  const std::string text = input.ConsumeRemainingBytesAsString();

  const auto listing = ini::ReadSectionValues(text, section);
  Check(listing.size() == ini::ReadSection(text, section).size());
  for (const auto& line : listing) Check(line.find('=') != std::string::npos);
  ini::ReadString(text, section, key, "default");
  Check(ini::DeleteKey(text, section, key).size() <= text.size());
  Check(ini::EraseSection(text, section).size() <= text.size());

  const std::string written = ini::WriteString(text, section, key, value);
  // An entry that InvalidEntryReason rejects must leave the text unchanged, and nothing more is
  // checked for it.
  if (!ini::InvalidEntryReason(section, key, value).empty()) {
    Check(written == text);
    return 0;
  }
  Check(written.size() <= text.size() + section.size() + key.size() + value.size() + 12);
  // A second identical write must return the text unchanged, so repeated writes never pile up
  // duplicates.
  Check(ini::WriteString(written, section, key, value) == written);
  const std::string alone = "[X]\n" + key + "=" + value + "\n";
  // The value read back must equal what the same key gives in a lone one-key section; the two
  // different defaults make a key missing from either side fail the check.
  Check(ini::ReadString(written, section, key, "\x01") == ini::ReadString(alone, "X", key, "\x02"));
  return 0;
}
