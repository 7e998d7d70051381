/*
 * Tests reading Wine's system.reg text. FindKeyInRegText finds a key by its path, ignoring letter
 * case and leading or trailing backslashes. The returned key's ReadString gives only plain string
 * values, with their escapes undone. Text without the Wine header has no keys, and a key written
 * directly wins over its Wow6432Node copy. TWineRegistry gathers prefixes from the environment,
 * and OpenKey answers from the first prefix whose system.reg holds the key.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/tempdir.h"

namespace karvel {
namespace {

using test::ReadFile;
using test::TTempDir;

// KARVEL_TEST_DATA is a macro naming the test data folder; this file holds keys and escapes as
// Wine writes them.
const std::string kRegFile = std::string(KARVEL_TEST_DATA) + "/platform/system.reg";

// Folds both kinds of failure into marker strings so one table can expect a value, a missing key
// or a missing value. "<no key>" means the key is absent; "<no value>" means the key exists but
// has no such string.
std::string ValueOf(std::string_view text, std::string_view key, std::string_view name) {
  const auto found = FindKeyInRegText(text, key);
  if (!found) return "<no key>";
  return found->ReadString(name).value_or("<no value>");
}

// Keys and values as Wine 8 writes them, escapes included.
TEST(RegistryText, ReadsWineFile) {
  // An empty read means the data file is missing, and every case would fail for that alone.
  const std::string text = ReadFile(kRegFile);
  ASSERT_FALSE(text.empty());
  struct TCase {
    const char* Key;
    const char* Name;
    const char* Expected;
  } cases[] = {
      {"\\Software\\Ion Storm\\Deus Ex - Invisible War", "ION_ROOT_PC", "C:\\Games\\DX2"},
      {"software\\ION STORM\\deus ex - invisible war\\", "ion_root_pc", "C:\\Games\\DX2"},
      {"\\Software\\Ion Storm\\Thief - Deadly Shadows Demo", "ION_ROOT_PC_DEMO",
       "C:\\Program Files\\Thief Demo\\"},
      {"\\Software\\Ion Storm\\Escapes Test", "BackslashQuote", "C:\\a \"b\"\\c\\\"d\\\\"},
      {"\\Software\\Ion Storm\\Escapes Test", "NonAsciiHexNext", "C:\\Spiele\\\u00dcberlauf"},
      {"\\Software\\Ion Storm\\Escapes Test", "NonAsciiPlainNext", "C:\\Jeux\\Ch\u00e2teau"},
      {"\\Software\\Ion Storm\\Escapes Test", "NonLatin1", "C:\\\u30b2\u30fc\u30e0\\\u20ac"},
      {"\\Software\\Ion Storm\\Deus Ex - Invisible War Demo", "ION_ROOT_PC_DEMO", "<no key>"},
      {"\\Software\\Ion Storm\\Deus Ex - Invisible War", "ION_ROOT_PC_DEMO", "<no value>"},
      {"\\Software\\Ion Storm", "ION_ROOT_PC", "<no key>"},  // only its sub-keys exist
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ValueOf(text, c.Key, c.Name), c.Expected) << c.Key << " " << c.Name;
  }
}

// In the file, backslashes in key names are doubled, so each separator takes four backslashes in
// the C++ literal.
constexpr std::string_view kHeader =
    "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n";

TEST(RegistryText, PlainKeyWinsOverWow6432NodeWhereverItIs) {
  // Only the Wow6432Node copy exists, so a lookup of the plain path falls back to it.
  const std::string wowOnly =
      std::string(kHeader) + "[Software\\\\Wow6432Node\\\\Ion Storm\\\\Game] 1\n\"V\"=\"wow\"\n";
  EXPECT_EQ(ValueOf(wowOnly, "\\Software\\Ion Storm\\Game", "V"), "wow");
  // Once the plain key exists too, it answers even though it comes later in the text; asking for
  // the Wow6432Node path still reaches that copy.
  const std::string both = wowOnly + "\n[Software\\\\Ion Storm\\\\Game] 1\n\"V\"=\"plain\"\n";
  EXPECT_EQ(ValueOf(both, "\\Software\\Ion Storm\\Game", "V"), "plain");
  EXPECT_EQ(ValueOf(both, "\\Software\\Wow6432Node\\Ion Storm\\Game", "V"), "wow");
}

// Values that are not plain strings do not exist; hex data continued over lines, comments
// and #-lines do not disturb the values and keys after them.
TEST(RegistryText, OnlyPlainStringsExist) {
  // #time is a metadata line, and @ is the default value, read with the empty name. A backslash at
  // a line end carries hex data onto the indented next lines, which must not be taken as values or
  // keys.
  const std::string text = std::string(kHeader) +
                           "[Software\\\\Game] 1\n"
                           "#time=1dd8a3820821ec0\n"
                           "@=\"default\"\n"
                           "\"Dword\"=dword:00000001\n"
                           "\"Expand\"=str(2):\"%SystemRoot%\\\\x\"\n"
                           "\"Multi\"=hex(7):41,00,00,00,\\\n"
                           "  42,00,00,00,00,00\n"
                           "\"Binary\"=hex:01,02,\\\n"
                           "  03,04,\\\n"
                           "  05\n"
                           "\"After\"=\"tab\\there\\nline\"\n"
                           "\"Cut\"=\"abc\\0def\"\n"
                           "\"Bracket\"=\"[not a key]\"\n"
                           "[Software\\\\Game\\\\Sub\\]x] 2\n"
                           "\"Sub\"=\"s\"\n";
  const auto key = FindKeyInRegText(text, "Software\\Game");
  ASSERT_TRUE(key);
  EXPECT_EQ(key->ReadString(""), "default");
  // Sub belongs to the sub-key, not to Software\Game: a key's values end where the next key header
  // begins.
  for (const char* absent : {"Dword", "Expand", "Multi", "Binary", "Sub"})
    EXPECT_FALSE(key->ReadString(absent)) << absent;
  // Value names match regardless of case, and \t and \n in the file become a tab and a newline.
  EXPECT_EQ(key->ReadString("after"), "tab\there\nline");
  EXPECT_EQ(key->ReadString("Cut"), "abc");  // a string ends at its first NUL
  EXPECT_EQ(key->ReadString("Bracket"), "[not a key]");
  // The sub-key name holds an escaped closing bracket, written \] in the file, which does not end
  // the name; it reads back as Sub]x.
  EXPECT_EQ(ValueOf(text, "Software\\Game\\Sub]x", "Sub"), "s");
}

// Only text starting with the WINE REGISTRY Version 2 header holds keys. A REGEDIT4 export and
// empty text have none, while a CRLF line end after the header is accepted.
TEST(RegistryText, TextThatIsNotARegistryFileHasNoKeys) {
  const std::string body = "[Software\\\\Game] 1\n\"V\"=\"x\"\n";
  EXPECT_FALSE(FindKeyInRegText(body, "Software\\Game"));
  EXPECT_FALSE(FindKeyInRegText("REGEDIT4\n" + body, "Software\\Game"));
  EXPECT_FALSE(FindKeyInRegText("", "Software\\Game"));
  EXPECT_TRUE(FindKeyInRegText("WINE REGISTRY Version 2\r\n" + body, "Software\\Game"));
}

// Builds a minimal registry file whose one key has V set to the given text, inserted without
// escaping.
std::string RegFileWith(const std::string& value) {
  return std::string(kHeader) + "[Software\\\\Ion Storm\\\\Game] 1\n\"V\"=\"" + value + "\"\n";
}

// WINEPREFIX first, then ~/.wine, then the Proton prefixes; the first prefix that holds
// the key answers, and a missing system.reg is a key that cannot be opened.
TEST(WineRegistry, SearchesPrefixesInOrder) {
  TTempDir temp;
  TEnvironment env;
  env.Home = temp.Path() + "home";
  env.WinePrefix = temp.MakeFolder("custom");
  temp.MakeFolder("home/.wine");
  temp.MakeFolder("home/.local/share/Steam/steamapps/compatdata/6980/pfx");
  temp.MakeFolder("home/.local/share/Steam/steamapps/compatdata/6920/pfx");
  temp.MakeFolder("home/.steam");
  // ~/.steam/steam is a link to the real Steam folder, and the Proton prefixes are expected
  // through that link.
  std::filesystem::create_directory_symlink(temp.Path() + "home/.local/share/Steam",
                                            temp.Path() + "home/.steam/steam");

  const std::string proton = env.Home + "/.steam/steam/steamapps/compatdata/";
  const auto registry = TWineRegistry::FromEnvironment(env);
  // The Proton prefixes come in sorted order, 6920 before 6980, although 6980 was created first;
  // each entry ends with a slash.
  EXPECT_EQ(registry.Prefixes(),
            (std::vector<std::string>{*env.WinePrefix + "/", env.Home + "/.wine/",
                                      proton + "6920/pfx/", proton + "6980/pfx/"}));

  const std::string key = "\\Software\\Ion Storm\\Game";
  // No prefix has a system.reg yet, so the key cannot be opened.
  EXPECT_FALSE(registry.OpenKey(key));
  temp.Write("home/.local/share/Steam/steamapps/compatdata/6980/pfx/system.reg",
             RegFileWith("proton"));
  EXPECT_EQ(registry.OpenKey(key)->Prefix, proton + "6980/pfx/");
  temp.Write("home/.wine/system.reg", RegFileWith("wine"));
  EXPECT_EQ(registry.OpenKey(key)->ReadString("V"), "wine");
  // A readable file without the key does not end the search: the next prefix, ~/.wine, still
  // answers.
  temp.Write("custom/system.reg", std::string(kHeader));  // readable, but without the key
  EXPECT_EQ(registry.OpenKey(key)->ReadString("V"), "wine");
  temp.Write("custom/system.reg", RegFileWith("custom"));
  EXPECT_EQ(registry.OpenKey(key)->ReadString("V"), "custom");
  EXPECT_EQ(registry.OpenKey(key)->Prefix, *env.WinePrefix + "/");
}

}  // namespace
}  // namespace karvel
