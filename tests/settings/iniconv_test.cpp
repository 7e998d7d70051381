/*
 * Checks the number, boolean and file-attribute conventions used for the game's settings files.
 * TLocaleScope swaps the process-wide C++ locale for one with a decimal comma and restores it on
 * scope exit. Each test that loops over both settings therefore proves its results do not depend
 * on that locale. Parsing accepts either a point or a comma as the decimal separator. Formatting
 * rounds half away from zero and writes the separator it is asked for. Integers and boolean words
 * are accepted only in strict forms.
 */
#include "settings/iniconv.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <locale>

#include "common/tempdir.h"

namespace karvel {
namespace {

// A process whose C++ locale uses a decimal comma: the conversions must not notice it.
struct TCommaPunct : std::numpunct<char> {
  // This facet is the reverse of the classic one: a comma for the decimal, a point for thousands,
  // and groups of three.
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class TLocaleScope {
 public:
  // locale::global returns the previous global locale, which is kept here and put back by the
  // destructor. The new locale takes ownership of the TCommaPunct facet.
  explicit TLocaleScope(bool comma)
      : FOld(std::locale::global(comma ? std::locale(std::locale::classic(), new TCommaPunct)
                                       : std::locale::classic())) {}
  ~TLocaleScope() { std::locale::global(FOld); }

 private:
  std::locale FOld;
};

struct TParseCase {
  const char* Text;
  std::optional<float> Expected;  // nullopt: not a number
};

// Spaces are allowed only around the number. Mixed separators as in "1,234.5" are rejected. "1e39"
// is rejected because it exceeds the float range, and inf, nan and hex forms are rejected too.
const TParseCase kParseCases[] = {
    {"1.5", 1.5f},
    {"1,5", 1.5f},
    {"0,8", 0.8f},
    {"2", 2.0f},
    {" 1.25 ", 1.25f},
    {"-0.5", -0.5f},
    {"+3", 3.0f},
    {".5", 0.5f},
    {"5.", 5.0f},
    {"1e2", 100.0f},
    {"1,5E-1", 0.15f},
    {"", std::nullopt},
    {"abc", std::nullopt},
    {"1.2.3", std::nullopt},
    {"1,234.5", std::nullopt},
    {"60 Hz", std::nullopt},
    {"inf", std::nullopt},
    {"nan", std::nullopt},
    {"1e39", std::nullopt},
    {"-", std::nullopt},
    {".", std::nullopt},
    {"0x10", std::nullopt},
    {"1e", std::nullopt},
    {"1 5", std::nullopt},
};

TEST(IniConventions, NumberTextsParseAlikeInEveryLocale) {
  for (const bool comma : {false, true}) {
    TLocaleScope scope(comma);
    for (const auto& c : kParseCases) {
      SCOPED_TRACE(std::string(c.Text) + (comma ? " (comma locale)" : " (point locale)"));
      EXPECT_EQ(ParseFloatAnySep(c.Text), c.Expected);
    }
  }
}

TEST(IniConventions, StrToFloatAnySepReportsOnlyInvalidText) {
  TRecorderMessages messages;
  // The empty and the invalid cases both return 0, but only the invalid text produces a message.
  EXPECT_EQ(StrToFloatAnySep("", messages), 0.0f);  // empty: 0 without a word
  EXPECT_TRUE(messages.Shown.empty());
  EXPECT_EQ(StrToFloatAnySep("0,8", messages), 0.8f);
  EXPECT_EQ(StrToFloatAnySep("abc", messages), 0.0f);
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0], std::make_pair(mkError, std::string("Invalid number format")));
}

TEST(IniConventions, FormattingRoundsHalfAwayAndKeepsThePointForTheGame) {
  struct TCase {
    const char* Pattern;
    float Value;
    const char* Point;
    const char* Comma;
  };
  // Halves round away from zero: 0.125 gives 0.13 and -2.25 gives -2.3. -0.04 prints as "0.0" with
  // no minus sign, and 9.96 carries over into "10.0".
  const TCase cases[] = {
      {"0.0", 1.5f, "1.5", "1,5"},     {"0.0", 1.27f, "1.3", "1,3"},
      {"0.0", 0.25f, "0.3", "0,3"},    {"0.0", 0.05f, "0.1", "0,1"},
      {"0.0", 4.0f, "4.0", "4,0"},     {"0.0", -0.04f, "0.0", "0,0"},
      {"0.0", -2.25f, "-2.3", "-2,3"}, {"0.0", 9.96f, "10.0", "10,0"},
      {"0.00", 0.6f, "0.60", "0,60"},  {"0.00", 0.125f, "0.13", "0,13"},
      {"0.00", 1.0f, "1.00", "1,00"},  {"0.00", 123456.0f, "123456.00", "123456,00"},
  };
  for (const bool comma : {false, true}) {
    TLocaleScope scope(comma);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Pattern) + " " + c.Point);
      EXPECT_EQ(FormatFloatPoint(c.Pattern, c.Value), c.Point);
      EXPECT_EQ(FormatFloatSafe(c.Pattern, c.Value, "."), c.Point);
      EXPECT_EQ(FormatFloatSafe(c.Pattern, c.Value, ","), c.Comma);
    }
    // With this pattern and a comma separator, an infinite value comes out as "0.0".
    EXPECT_EQ(FormatFloatSafe("0.0", INFINITY, ","), "0.0");
    EXPECT_EQ(FormatFixed6(1.2f), "1.200000");
    EXPECT_EQ(FormatFixed6(-0.8f), "-0.800000");
  }
}

TEST(IniConventions, StrictIntegersAndBooleanForms) {
  const std::pair<const char*, std::optional<std::int32_t>> ints[] = {
      {"75", 75},
      {" -3 ", -3},
      {"+8", 8},
      {"", std::nullopt},
      {"abc", std::nullopt},
      {"32 ;", std::nullopt},
      {"1.0", std::nullopt},
      {"+-5", std::nullopt},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"0x10", std::nullopt},
  };
  // 2147483648 is one past INT32_MAX. It is rejected rather than wrapped.
  for (const auto& [text, expected] : ints) EXPECT_EQ(StrToIntStrict(text), expected) << text;
  EXPECT_EQ(InvalidIntegerMessage("abc"), "'abc' is not a valid integer value");

  // Active is matched without regard to case but not with a trailing space. True is accepted only
  // in that exact spelling.
  for (const char* on : {"Active", "ACTIVE", "active"}) EXPECT_TRUE(IsActiveValue(on)) << on;
  for (const char* off : {"NOT", "yes", "", "Active "}) EXPECT_FALSE(IsActiveValue(off)) << off;
  EXPECT_TRUE(IsTrueValue("True"));
  for (const char* off : {"true", "TRUE", "1", ""}) EXPECT_FALSE(IsTrueValue(off)) << off;
  EXPECT_STREQ(ActiveValue(false), "NOT");
  EXPECT_STREQ(TrueValue(true), "True");
}

TEST(IniConventions, ClearReadOnlyAddsOnlyTheOwnersWrite) {
  test::TTempDir temp;
  const std::string path = temp.Write("User.ini", "[S]\n");
  // Mode 0444 becomes 0644: only the owner's write bit is added.
  chmod(path.c_str(), 0444);
  EXPECT_TRUE(AttributesReadable(path));
  EXPECT_TRUE(ClearReadOnly(path));
  struct stat info {};
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_FALSE(ClearReadOnly(temp / "missing.ini"));
  EXPECT_FALSE(AttributesReadable(""));
}

}  // namespace
}  // namespace karvel
