/*
 * Checks the text-level INI functions in ini:: and TIniBatch on strings alone, with no file
 * involved. Each edit must return its input with only the lines it has to touch changed, byte for
 * byte, keeping spelling, blanks, line endings and a leading BOM. Section and key names match
 * case-insensitively after trimming, and only the first matching section and the first matching
 * key count. Value and key listings are cut to fixed buffer sizes, and a batch must give the same
 * bytes as its edits applied one by one in order.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "settings/inifile.h"

namespace karvel {
namespace {

// One edit case: Before is the input text and After the text the call must return. Name is printed
// when they differ, and the delete cases leave Value empty.
struct TEditCase {
  const char* Name;
  std::string Before;
  const char* Section;
  const char* Key;
  const char* Value;
  std::string After;
};

TEST(IniEngine, WriteStringChangesOnlyWhatItMust) {
  // Traced rules: " engine " matches [Engine]. A new key goes after the section's last non-blank
  // line, so a comment and blank lines above the next header stay with that header. New lines copy
  // the first line ending found, or CRLF when the text is empty. A refused edit, such as a line
  // break in the value or '=' in the key, returns the text unchanged.
  const TEditCase cases[] = {
      {"value replaced in place, spelling and blanks kept",
       "[Engine]\r\n  GaMMa = 1.0  \r\nX=1\r\n", " engine ", "gamma", "1.5",
       "[Engine]\r\n  GaMMa = 1.5  \r\nX=1\r\n"},
      {"first of two equal keys", "[S]\nA=1\na=2\n", "S", "A", "3", "[S]\nA=3\na=2\n"},
      {"first of two equal sections", "[S]\nA=1\n[T]\n[s]\nC=1\n", "S", "C", "2",
       "[S]\nA=1\nC=2\n[T]\n[s]\nC=1\n"},
      {"new key after the last non-blank line", "[S]\nA=1\n\n; about T\n\n[T]\n", "S", "B", "2",
       "[S]\nA=1\n\n; about T\nB=2\n\n[T]\n"},
      {"new key in an empty section", "[S]\n\n[T]\n", "S", "B", "2", "[S]\nB=2\n\n[T]\n"},
      {"new section at the end, no blank line", "[S]\r\nA=1\r\n\r\n", "T", "B", "2",
       "[S]\r\nA=1\r\n\r\n[T]\r\nB=2\r\n"},
      {"new section, no final line ending", "[S]\nA=1", "T", "B", "2", "[S]\nA=1\n[T]\nB=2\n"},
      {"new key, no final line ending", "[S]\nA=1", "S", "B", "2", "[S]\nA=1\nB=2"},
      {"new file gets CRLF", "", "S", "A", "1", "[S]\r\nA=1\r\n"},
      {"first line ending found decides", "[S]\r\nA=1\nB=1\n", "S", "C", "2",
       "[S]\r\nA=1\nB=1\nC=2\r\n"},
      {"empty value", "[S]\nA =\n", "S", "A", "5", "[S]\nA =5\n"},
      {"value blanks trimmed", "[S]\n", "S", " A ", "  5 ", "[S]\nA=5\n"},
      {"comment is no key", "[S]\n;A=1\n", "S", "A", "2", "[S]\n;A=1\nA=2\n"},
      {"line without = is no key", "[S]\nA\n", "S", "A", "1", "[S]\nA\nA=1\n"},
      {"quoted value is replaced whole", "[S]\nA=\"x y\"\n", "S", "A", "z", "[S]\nA=z\n"},
      {"BOM kept", "\xEF\xBB\xBF[S]\nA=1\n", "S", "A", "2", "\xEF\xBB\xBF[S]\nA=2\n"},
      {"same value: no change", "[S]\nA = 1 \n", "S", "A", "1", "[S]\nA = 1 \n"},
      {"line break refused", "[S]\nA=1\n", "S", "A", "2\n[T]", "[S]\nA=1\n"},
      {"key with = refused", "[S]\n", "S", "A=B", "2", "[S]\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ini::WriteString(c.Before, c.Section, c.Key, c.Value), c.After) << c.Name;
  }
}

TEST(IniEngine, DeleteKeyAndEraseSection) {
  // In the second case the deleted last line had no ending, so the break before it goes too and
  // the result again ends without one.
  const TEditCase deletes[] = {
      {"first occurrence", "[S]\r\nA=1\r\nA=2\r\nB=3\r\n", "s", "a", "", "[S]\r\nA=2\r\nB=3\r\n"},
      {"last line keeps the file's ending", "[S]\nA=1\nB=2", "S", "B", "", "[S]\nA=1"},
      {"missing key", "[S]\nA=1\n", "S", "B", "", "[S]\nA=1\n"},
      {"second section is not seen", "[S]\nA=1\n[S]\nB=2\n", "S", "B", "", "[S]\nA=1\n[S]\nB=2\n"},
  };
  for (const auto& c : deletes)
    EXPECT_EQ(ini::DeleteKey(c.Before, c.Section, c.Key), c.After) << c.Name;

  // The comment and blank line before [B] belong to [A] and go with it; the later [a] is a second
  // section of the same name and stays.
  const std::string text = "; top\r\n[A]\r\nx=1\r\n; inside\r\n\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n";
  EXPECT_EQ(ini::EraseSection(text, " a "), "; top\r\n[B]\r\ny=2\r\n[a]\r\nz=3\r\n");
  // A section that is not there leaves the text as it was.
  EXPECT_EQ(ini::EraseSection(text, "C"), text);
}

TEST(IniEngine, ListingAndLookup) {
  // The listing skips A before any header, the comment, F with no '=', the line with an empty
  // name, and everything from the second "[ s ]" on. Quotes are stripped only when both ends hold
  // the same kind.
  const std::string text =
      "A=outside\n"
      "[S]\n"
      "  A = \"quoted\" \n"
      "B='single'\n"
      "C=\"mismatch'\n"
      "D=\"\n"
      "a=second\n"
      ";E=comment\n"
      "F\n"
      "=noname\n"
      "[ s ]\n"
      "G=1\n";
  // The repeated key a is listed with the value of the first A line, the same value ReadString
  // returns for it.
  const std::vector<std::string> expected = {"A=quoted", "B=single", "C=\"mismatch'", "D=\"",
                                             "a=quoted"};
  EXPECT_EQ(ini::ReadSectionValues(text, "S"), expected);
  EXPECT_EQ(ini::ReadSection(text, "s"), (std::vector<std::string>{"A", "B", "C", "D", "a"}));
  EXPECT_TRUE(ini::ReadSectionValues(text, "T").empty());
  EXPECT_EQ(ini::ReadString(text, "S", "a", "def"), "quoted");
  // G sits under "[ s ]", which lookups never reach because the first matching section wins.
  EXPECT_EQ(ini::ReadString(text, "S", "G", "def"), "def");
  EXPECT_EQ(ini::ReadString(text, "S", "F", "def"), "def");
  // An empty section name reads the keys before the first header.
  EXPECT_EQ(ini::ReadString(text, "", "A", "def"), "outside");

  // A key written twice in a section: its first line changes, the listing shows the new
  // value on both lines.
  EXPECT_EQ(ini::ReadSectionValues(ini::WriteString("[S]\nA=1\na=2\n", "S", "a", "3"), "S"),
            (std::vector<std::string>{"A=3", "a=3"}));

  // ListingValue finds a name case-insensitively among name=value entries, gives "" when it is
  // absent, and splits at the first '=' only.
  EXPECT_EQ(ListingValue(expected, "b"), "single");
  EXPECT_EQ(ListingValue(expected, "Z"), "");
  EXPECT_EQ(ListingValue({"K=a=b"}, "k"), "a=b");
}

TEST(IniEngine, ValueCutToTheProfileBuffer) {
  // A 3000-byte value comes back as its first 2047 bytes whether it is quoted or not, and the
  // listing cuts the value part the same way.
  const std::string longValue(3000, 'v');
  EXPECT_EQ(ini::ReadString("[S]\nA=" + longValue + "\n", "S", "A", ""), longValue.substr(0, 2047));
  EXPECT_EQ(ini::ReadString("[S]\nA=\"" + longValue + "\"\n", "S", "A", ""),
            longValue.substr(0, 2047));
  EXPECT_EQ(ini::ReadSectionValues("[S]\nA=" + longValue + "\n", "S").at(0),
            "A=" + longValue.substr(0, 2047));
}

// Names with their zero separators and a final zero fit in 16384 bytes: the name that
// overflows is cut, a name left with no room at all is dropped.
TEST(IniEngine, KeyListCutToTheProfileBuffer) {
  // Lengths are the key lengths written to [S]; Listed are the lengths ReadSection must return.
  // With 200 names of 99 bytes, each name takes 100 bytes with its separator, so 163 names fit in
  // 16300 bytes. Of the 84 bytes left, one goes to the separator and one to the final zero, which
  // leaves 82 for the cut name; the other 36 names are dropped.
  struct TCase {
    std::vector<std::size_t> Lengths;
    std::vector<std::size_t> Listed;
  } cases[] = {
      {std::vector<std::size_t>(200, 99),
       [] {
         std::vector<std::size_t> listed(163, 99);
         listed.push_back(82);
         return listed;
       }()},
      {{16381, 1}, {16381}},
      {{16382, 1}, {16382}},
      {{16383}, {16382}},
      {{10, 20}, {10, 20}},
  };
  for (const auto& c : cases) {
    std::string text = "[S]\n";
    for (std::size_t i = 0; i < c.Lengths.size(); ++i) {
      std::string name(c.Lengths[i], 'k');
      // The first five bytes, or the whole of a shorter name, become digits of 10000 + i, so every
      // key differs from the others.
      name.replace(0, std::min<std::size_t>(5, name.size()),
                   std::to_string(10000 + i).substr(0, std::min<std::size_t>(5, name.size())));
      text += name + "=1\n";
    }
    std::vector<std::size_t> listed;
    for (const auto& name : ini::ReadSection(text, "S")) listed.push_back(name.size());
    EXPECT_EQ(listed, c.Listed) << c.Lengths.size() << " names";
  }
}

// A batch gives byte for byte what its edits made one by one give.
TEST(IniEngine, BatchEqualsKeyByKeyEdits) {
  // The two X lines in [A] make order matter. X=3 rewrites the first of them, and the later
  // DeleteKey of x removes that same first line, so x=2 survives.
  const std::string text =
      "; top\r\n[A]\r\nX=1\r\nx=2\r\n\r\n[B]\r\nV=MenuBack\r\nN=Mine\r\n; end\r\n";
  TIniBatch batch;
  batch.WriteString("a", "X", "3");
  batch.WriteString("A", "Y", "4");
  // [C] is missing, so it is appended after "; end" with the file's CRLF and no blank line.
  batch.WriteString("C", "Z", "5");
  batch.DeleteKeyIfValue("B", "V", "MenuBack");
  batch.DeleteKeyIfValue("B", "N", "MenuBack");  // the player's own value stays
  batch.DeleteKeyIfValue("B", "Q", "");          // a missing key is not an empty value
  batch.DeleteKey("A", "x");
  std::string byKey = ini::WriteString(text, "a", "X", "3");
  byKey = ini::WriteString(byKey, "A", "Y", "4");
  byKey = ini::WriteString(byKey, "C", "Z", "5");
  byKey = ini::DeleteKey(byKey, "B", "V");
  byKey = ini::DeleteKey(byKey, "A", "x");
  EXPECT_EQ(batch.Apply(text), byKey);
  EXPECT_EQ(byKey, "; top\r\n[A]\r\nx=2\r\nY=4\r\n\r\n[B]\r\nN=Mine\r\n; end\r\n[C]\r\nZ=5\r\n");
  EXPECT_EQ(batch.InvalidReason(), "");
  // After an edit with an empty key name, InvalidReason reports why the batch is no longer valid.
  batch.WriteString("A", "", "1");
  EXPECT_EQ(batch.InvalidReason(), "the key name is empty");
}

}  // namespace
}  // namespace karvel
