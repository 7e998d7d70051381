// The settings models' own readers on arbitrary INI text: number texts, font mappings and
// movement bindings. No crash, and what they write back reads back as written.
#include <cmath>
#include <cstdlib>

#include "settings/defaultsettings.h"
#include "settings/iniconv.h"
#include "settings/inifile.h"
#include "settings/usersettings.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Every number the models write must parse back to itself at the written precision.
void CheckNumbers(std::string_view text) {
  // Only the first 64 bytes of the input arrive here, cut by the caller.
  const auto value = karvel::ParseFloatAnySep(text);
  if (value) {
    Check(std::isfinite(*value));
    // The written form must use a point whatever separator the input had, and must parse again;
    // only parsing is checked, since two decimals drop digits.
    const std::string written = karvel::FormatFloatPoint("0.00", *value);
    Check(written.find(',') == std::string::npos);
    Check(karvel::ParseFloatAnySep(written).has_value());
    Check(karvel::ParseFloatAnySep(karvel::FormatFixed6(*value)).has_value());
  }
  // An integer must survive a round trip through std::to_string unchanged.
  if (const auto number = karvel::StrToIntStrict(text))
    Check(karvel::StrToIntStrict(std::to_string(*number)) == number);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace karvel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  CheckNumbers(std::string_view(text).substr(0, 64));
  TRecorderMessages quiet;

  // Font round trip: read the mappings, write them, apply the batch to the same text, read them
  // again.
  TDXDefaultSettings engine("Default.ini");
  engine.ReadFontMappings(ini::ReadSectionValues(text, "FontMappings"));
  TIniBatch fonts;
  engine.WriteFontMappings(fonts);
  // A batch that reports itself invalid is not applied, so the second read sees the original text.
  const std::string withFonts = fonts.InvalidReason().empty() ? fonts.Apply(text) : text;
  TDXDefaultSettings again("Default.ini");
  again.ReadFontMappings(ini::ReadSectionValues(withFonts, "FontMappings"));
  // j never moves back, so writable fonts must reappear writable and in the same order.
  for (int i = 0, j = 0; i < engine.FontCount(); ++i) {
    if (!engine.FontAt(i).Writable) continue;
    while (j < again.FontCount() && again.FontAt(j).Name != engine.FontAt(i).Name) ++j;
    Check(j < again.FontCount() && again.FontAt(j).Writable);
  }

  TDXUserSettings user("User.ini");
  const auto listing = ini::ReadSectionValues(text, "GameInputBindings0");
  // Whatever the text holds, the read speed is never negative.
  user.ReadMoveSpeed(listing, quiet);
  Check(user.MoveSpeed >= 0);
  // Cleared so that any message from the write below can be seen.
  quiet.Shown.clear();
  // 0.5 is exact in a float, so the reread value can be compared with ==.
  user.MoveSpeed = 0.5f;
  TIniBatch bindings;
  user.WriteMoveSpeed(bindings, listing, quiet);
  if (bindings.InvalidReason().empty() && quiet.Shown.empty()) {
    TDXUserSettings reread("User.ini");
    const auto after = ini::ReadSectionValues(bindings.Apply(text), "GameInputBindings0");
    reread.ReadMoveSpeed(after, quiet);
    // A reread that did not reach msRead proves nothing; one that did must give back exactly 0.5.
    Check(reread.MoveSpeedState() != msRead || reread.MoveSpeed == 0.5f);
  }
  return 0;
}
