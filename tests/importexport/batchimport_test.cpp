// The batch import core with a recording import in place of the write-back: what is
// looked up, which pictures go where, and what the user is told.
#include "importexport/batchimport.h"

#include <gtest/gtest.h>

#include <chrono>

#include "common/tempdir.h"
#include "importexport/batchnames.h"
#include "importexport/batchxml.h"
#include "texture/bitmap.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

using Msg = std::pair<TMsgKind, std::string>;

struct TCall {
  std::string Database, Picture, Alpha, Entry;
  std::int32_t Offset;
};

// Replaces every "{key}" of text.
std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& keys) {
  // Each key is replaced everywhere before the next key is tried, so a later key also sees text
  // that earlier values put in.
  for (const auto& [key, value] : keys) {
    // The search restarts from the front after each replacement, e.g. Fill("{db}.ibd in {db}",
    // {{"{db}", "X"}}) gives "X.ibd in X".
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), value);
  }
  return text;
}

// Each test gets a fresh temporary folder with game/Maps holding two databases and mods holding
// two pictures; Run writes the XML as mods/batch.xml and runs TBatchImport, with a lambda in place
// of the write-back that records what it was asked to import.
class BatchImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // game/Maps is the folder that Game() hands to the import as the database folder.
    Dir.MakeFolder("game/Maps");
    // One 8x8 opaque checker picture serves as the payload of every texture entry, since the
    // recording import never reads texels.
    const auto picture =
        samplegame::MakePicture(samplegame::ptChecker, samplegame::asOpaque, 8, 8, 1);
    const auto dxt1 = samplegame::BuildTexturePayload(0x31545844, picture);
    std::string error;
    // "logo" comes before "Logo" in the file, which the letter-case cases rely on; "Click" is the
    // one non-texture entry, and the fourth name holds a windows-1252 byte above 0x7F.
    ASSERT_TRUE(samplegame::WriteDatabase(Maps() + "MainMenu_GFXALL.ibd",
                                          samplegame::kDX2HeaderSize,
                                          {{"logo", dxt1},
                                           {"Logo", dxt1},
                                           {"Background", dxt1},
                                           {"Caf\xE9", dxt1},
                                           {"Click", samplegame::BuildOtherPayload(2, "snd")}},
                                          &error))
        << error;
    // The failed-item case names this database "common" in lower case and still reaches Crate, so
    // database lookup does not go by the letter case on disk.
    ASSERT_TRUE(samplegame::WriteDatabase(Maps() + "Common.ibd", samplegame::kDX2HeaderSize,
                                          {{"Crate", dxt1}}, &error))
        << error;
    // The pictures' folder and file names differ in letter case from what the XML gives
    // (menu\logo.bmp, Menu/LOGO.bmp), so any match shows the lookup ignores case; their content is
    // never read.
    Dir.Write("mods/Menu/LOGO.bmp", "bmp");
    Dir.Write("mods/menu2/bg.bmp", "bmp");
  }
  // Ends in '/', so Maps() + "Name.ibd" is a full path, as the expected messages with {maps} also
  // assume.
  std::string Maps() const { return Dir / "game/Maps/"; }
  TBatchGame Game() const { return {Maps(), "ibd", InfoHeaderFactoryForExtension("ibd")}; }

  // Every run writes the same mods/batch.xml, so the base folder is always mods/ whatever the
  // case.
  TBatchResult Run(const std::string& xml, TProgressFactory progress = {}) {
    const std::string path = Dir.Write("mods/batch.xml", xml);
    TBatchImport batch(
        Game(),
        [this](const std::string& db, const std::string& picture, const std::string& alpha,
               const TDXResource& entry) {
          // Called once per item that reached the write-back, in file order.
          Calls.push_back({db, picture, alpha, entry.Name, entry.DataOffset});
          // A picture path containing "fail" reports a failed import, which is how the cases get
          // an item that the import tried but could not do.
          return picture.find("fail") == std::string::npos;
        },
        Messages, std::move(progress));
    return batch.ImportBatchFile(path);
  }
  // The entry names in call order, which the cases compare with their Imported list.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const TCall& call : Calls) names.push_back(call.Entry);
    return names;
  }

  test::TTempDir Dir;
  TRecorderMessages Messages;
  std::vector<TCall> Calls;
};

TEST_F(BatchImportTest, WorkedExampleImportsOneTextureAndSkipsTheOtherResource) {
  const TBatchResult result = Run(R"(<?xml version="1.0" encoding="UTF-8"?>
<dximport>
  <ibdfile name="MainMenu_GFXALL">
    <resource type="texture" name="Logo"><imagename>menu\logo.bmp</imagename></resource>
    <resource type="sound" name="Click"><imagename>click.wav</imagename></resource>
  </ibdfile>
</dximport>
)");
  // The sound item is skipped without a message and does not count, so one import counts as the
  // whole batch.
  EXPECT_EQ(result.Outcome, boDone);
  EXPECT_TRUE(result.AllImported);
  EXPECT_EQ(result.ImportCount, 1);
  // The base folder is the batch file's own folder, which relative image names start from.
  EXPECT_EQ(result.BaseFolder, Dir / "mods/");
  ASSERT_EQ(Calls.size(), 1u);
  // The database name gets the game's extension and the database folder put in front.
  EXPECT_EQ(Calls[0].Database, Maps() + "MainMenu_GFXALL.ibd");
  // Backslashes read as '/', the picture found whatever its letter case on disk.
  EXPECT_EQ(Calls[0].Picture, Dir / "mods/Menu/LOGO.bmp");
  // The alpha path takes the folder as found on disk but the file name as written in the XML.
  EXPECT_EQ(Calls[0].Alpha, AlphaFileName(Dir / "mods/Menu/logo.bmp"));
  EXPECT_EQ(Calls[0].Entry, "Logo");
  // A full success gives exactly one information message carrying the count.
  EXPECT_EQ(Messages.Shown,
            (std::vector<Msg>{{mkInformation, "Success! All files (1 total) were imported!"}}));
}

struct TCase {
  const char* Name;
  // Names and counts here are those the fixture's databases and pictures hold.
  const char* Xml;  // the root and its content; {db} is MainMenu_GFXALL
  std::vector<std::string> Imported;
  std::vector<Msg> Shown;  // {maps} is the database folder
  // Most cases finish normally; only root and attribute errors set another outcome.
  TBatchOutcome Outcome = boDone;
};

TEST_F(BatchImportTest, ItemsAndDatabasesAsTheFileGivesThem) {
  const std::string ok = "Success! All files (";
  // In the failed-item case, a name the database lacks, an empty or absent name and an item
  // without imagename all fail without reaching the import and without their own message; fail.bmp
  // reaches it and fails; the second Background and Crate succeed, so only the first database is
  // named. A missing database gives one open error per texture item. A missing name or type stops
  // the whole run after the items already done, and the message counts lines from the XML's own
  // newlines, while an empty type only skips the item.
  const TCase cases[] = {
      {"capitals",
       R"(<DXIMPORT><IBDFILE name="{db}"><RESOURCE type="TEXTURE" name="Background">
         <imagename>menu2/bg.bmp</imagename></RESOURCE></IBDFILE></DXIMPORT>)",
       {"Background"},
       {{mkInformation, ok + "1 total) were imported!"}}},
      {"other letter case finds the first entry in file order",
       R"(<dximport><ibdfile name="{db}">
         <resource type="texture" name="LOGO"><imagename>a.bmp</imagename></resource>
         <resource type="texture" name="BACKGROUND"><imagename>a.bmp</imagename></resource>
         </ibdfile></dximport>)",
       {"logo", "Background"},
       {{mkInformation, ok + "2 total) were imported!"}}},
      {"exact letter case wins over an earlier match",
       R"(<dximport><ibdfile name="{db}">
         <resource type="texture" name="Logo"><imagename>a.bmp</imagename></resource>
         <resource type="texture" name="logo"><imagename>a.bmp</imagename></resource>
         </ibdfile></dximport>)",
       {"Logo", "logo"},
       {{mkInformation, ok + "2 total) were imported!"}}},
      {"windows-1252 entry name from UTF-8",
       R"(<dximport><ibdfile name="{db}">
         <resource type="texture" name="Café"><imagename>a.bmp</imagename></resource>
         </ibdfile></dximport>)",
       {"Caf\xE9"},
       {{mkInformation, ok + "1 total) were imported!"}}},
      {"non-texture items are skipped",
       R"(<dximport><ibdfile name="{db}">
         <resource type="sound" name="Click"/><resource type="" name="Logo"/>
         </ibdfile><other/>text</dximport>)",
       {},
       {{mkInformation, ok + "0 total) were imported!"}}},
      {"no ibdfile at all", "<dximport/>", {}, {{mkInformation, ok + "0 total) were imported!"}}},
      {"a failed item in one database",
       R"(<dximport>
         <ibdfile name="{db}">
           <resource type="texture" name="Missing"><imagename>a.bmp</imagename></resource>
           <resource type="texture" name=""><imagename>a.bmp</imagename></resource>
           <resource type="texture"><imagename>a.bmp</imagename></resource>
           <resource type="texture" name="Logo"><imagename>fail.bmp</imagename></resource>
           <resource type="texture" name="Background"/>
           <resource type="texture" name="Background"><imagename>a.bmp</imagename></resource>
         </ibdfile>
         <ibdfile name="common"><resource type="texture" name="Crate"><imagename>a.bmp</imagename>
         </resource></ibdfile></dximport>)",
       {"Logo", "Background", "Crate"},
       {{mkError, "Some files failed to import in: MainMenu_GFXALL.ibd"},
        {mkWarning, "Not all files were imported successfully"}}},
      {"a database that is not there",
       R"(<dximport><ibdfile name="Gone">
         <resource type="texture" name="A"><imagename>a.bmp</imagename></resource>
         <resource type="texture" name="B"><imagename>a.bmp</imagename></resource>
         </ibdfile></dximport>)",
       {},
       {{mkError, "Error: cannot open {maps}Gone.ibd for reading."},
        {mkError, "Error: cannot open {maps}Gone.ibd for reading."},
        {mkError, "Some files failed to import in: Gone.ibd"},
        {mkWarning, "Not all files were imported successfully"}}},
      {"a root of another name",
       R"(<batch><ibdfile name="{db}"><resource type="texture"
         name="Logo"><imagename>a.bmp</imagename></resource></ibdfile></batch>)",
       {},
       {},
       boNoRoot},
      {"ibdfile without name",
       "<dximport>\n<ibdfile name=\"{db}\"><resource type=\"texture\" "
       "name=\"Logo\"><imagename>a.bmp</imagename></resource></ibdfile>\n<IbdFile/>\n"
       "<ibdfile name=\"{db}\"><resource type=\"texture\" "
       "name=\"Background\"/></ibdfile></dximport>",
       {"Logo"},
       {{mkError,
         "Import file error: the \"IbdFile\" element on line 3 has no \"name\" "
         "attribute; the import was stopped."}},
       boStopped},
      {"resource without type",
       "<dximport><ibdfile name=\"{db}\">\n\n<resource name=\"Logo\"/>"
       "<resource type=\"texture\" name=\"Background\"/></ibdfile></dximport>",
       {},
       {{mkError,
         "Import file error: the \"resource\" element on line 3 has no \"type\" "
         "attribute; the import was stopped."}},
       boStopped},
  };
  // SCOPED_TRACE puts the case name on any failure inside this iteration.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Calls.clear();
    Messages.Shown.clear();
    // Cases without {db} pass through Fill unchanged.
    const TBatchResult result = Run(Fill(c.Xml, {{"{db}", "MainMenu_GFXALL"}}));
    EXPECT_EQ(result.Outcome, c.Outcome);
    EXPECT_EQ(Entries(), c.Imported);
    std::vector<Msg> expected = c.Shown;
    // {maps} becomes the folder path ending in '/', so "{maps}Gone.ibd" is the full path the
    // import tried to open.
    for (Msg& m : expected) m.second = Fill(m.second, {{"{maps}", Maps()}});
    EXPECT_EQ(Messages.Shown, expected);
  }
}

// A batch file comes from anyone: its names must not reach outside the batch folder or
// the game's database folder.
TEST_F(BatchImportTest, NamesThatLeaveTheirFolderFailTheirItems) {
  // A file outside both allowed folders, reachable from game/Maps as ..\..\secret.ibd; it must
  // still read "keep" at the end.
  const std::string outside = Dir.Write("secret.ibd", "keep");
  // Four image names leave mods or are absolute and fail with their own message; the fifth has
  // spaces and a newline around it and "./x/.." inside, which resolve to menu/logo.bmp. The second
  // database name is refused once for both its items, and the third holds only a sound item, so it
  // yields no message at all.
  const std::string xml = R"(<dximport>
    <ibdfile name="{db}">
      <resource type="texture" name="Logo"><imagename>..\secret.bmp</imagename></resource>
      <resource type="texture" name="Logo"><imagename>menu/../../secret.bmp</imagename></resource>
      <resource type="texture" name="Logo"><imagename>C:\mods\logo.bmp</imagename></resource>
      <resource type="texture" name="Logo"><imagename>/etc/passwd</imagename></resource>
      <resource type="texture" name="Logo"><imagename>  menu/./x/../logo.bmp
      </imagename></resource>
    </ibdfile>
    <ibdfile name="..\..\secret"><resource type="texture" name="A"/><resource type="texture" name="B"/></ibdfile>
    <ibdfile name="../secret"><resource type="sound" name="A"/></ibdfile>
  </dximport>)";
  const TBatchResult result = Run(Fill(xml, {{"{db}", "MainMenu_GFXALL"}}));
  EXPECT_FALSE(result.AllImported);
  ASSERT_EQ(Calls.size(), 1u);  // only the name that stays inside, trimmed
  // The one import that went ahead used the trimmed, resolved name, found in its on-disk letter
  // case.
  EXPECT_EQ(Calls[0].Picture, Dir / "mods/Menu/LOGO.bmp");
  const std::string prefix = "Cannot import Logo: the image name \"";
  // Item errors come in file order, then each database's failure line, then the closing warning.
  EXPECT_EQ(Messages.Shown,
            (std::vector<Msg>{
                {mkError, prefix + "..\\secret.bmp\" leads out of the batch file's folder."},
                {mkError, prefix + "menu/../../secret.bmp\" leads out of the batch file's folder."},
                {mkError, prefix + "C:\\mods\\logo.bmp\" is an absolute path; it must be "
                                   "relative to the batch file's folder."},
                {mkError, prefix + "/etc/passwd\" is an absolute path; it must be relative to "
                                   "the batch file's folder."},
                {mkError, "Some files failed to import in: MainMenu_GFXALL.ibd"},
                {mkError,
                 "Cannot import into ..\\..\\secret.ibd: the database name "
                 "\"..\\..\\secret\" is not a plain file name."},
                {mkError, "Some files failed to import in: ..\\..\\secret.ibd"},
                {mkWarning, "Not all files were imported successfully"}}));
  // Neither the bad picture names nor the bad database name wrote to the file outside.
  EXPECT_EQ(test::ReadFile(outside), "keep");
}

TEST_F(BatchImportTest, ParseErrorsNameLineAndColumn) {
  // Eleven nested entities: a is 10 characters, and each later letter holds ten references to the
  // one before it, so b expands to 100 and k to 10^11 characters.
  const std::string lol = "<!ENTITY a \"aaaaaaaaaa\">" + [] {
    std::string decls;
    for (char c = 'b'; c <= 'k'; ++c) {
      decls += std::string("<!ENTITY ") + c + " \"";
      // c - 1 is the previous letter, e.g. the entity for 'c' is ten "&b;" references.
      for (int i = 0; i < 10; ++i) decls += std::string("&") + static_cast<char>(c - 1) + ";";
      decls += "\">";
    }
    return decls;
  }();
  // Message is only a prefix, compared with rfind(..., 0), because the entity cases' full text is
  // not pinned.
  struct TBroken {
    std::string Xml;
    std::string Message;  // the start of it
  };
  // A tag mismatch on the third line, an empty file, and k used once in an attribute and once in
  // text, each of which must become a parse error.
  const TBroken cases[] = {
      {"<dximport>\n<ibdfile name=\"x\">\n</dximport>",
       "Import file parse error: line 3, column 12: Opening and ending tag mismatch: ibdfile"},
      {"", "Import file parse error: line 1, column 1: Document is empty"},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE d [" + lol +
           "]>\n<dximport><ibdfile name=\"&k;\"/></dximport>",
       "Import file parse error: line "},
      {"<?xml version=\"1.0\"?>\n<!DOCTYPE d [" + lol + "]>\n<dximport>&k;</dximport>",
       "Import file parse error: line "},
  };
  for (const TBroken& c : cases) {
    Calls.clear();
    Messages.Shown.clear();
    const auto start = std::chrono::steady_clock::now();
    const TBatchResult result = Run(c.Xml);
    // Under one second means k was refused rather than expanded.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.Message;
    EXPECT_EQ(result.Outcome, boParseError);
    // A parse error gives exactly one error message and no closing summary.
    ASSERT_EQ(Messages.Shown.size(), 1u) << c.Message;
    EXPECT_EQ(Messages.Shown[0].first, mkError);
    EXPECT_EQ(Messages.Shown[0].second.rfind(c.Message, 0), 0u) << Messages.Shown[0].second;
  }
}

// The file's own encoding decides; names reach the database as windows-1252 bytes.
TEST_F(BatchImportTest, HonoursTheFilesEncoding) {
  // The entry name holds one two-byte UTF-8 sequence, and every variant below must reach the
  // database as the same windows-1252 name.
  const std::string body =
      "<dximport><ibdfile name=\"MainMenu_GFXALL\"><resource type=\"texture\" "
      "name=\"Caf\xC3\xA9\"><imagename>menu/logo.bmp</imagename></resource>"
      "</ibdfile></dximport>";
  // Each byte becomes one 16-bit unit, except that a 0xC3 lead joins with the next byte, e.g. C3
  // A9 gives 0xC0 | (0xA9 & 0x3F) = 0xE9; this covers only what the body holds, and a byte-order
  // mark goes first.
  auto utf16 = [](const std::string& utf8, bool bigEndian) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size(); ++i) {
      char16_t c = static_cast<unsigned char>(utf8[i]);
      if (c == 0xC3) c = 0xC0 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  // The windows-1252 variant declares its encoding and holds the single byte 0xE9 in place of the
  // two UTF-8 bytes.
  std::string latin = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>" + body;
  latin.replace(latin.find("\xC3\xA9"), 2, "\xE9");
  // The big-endian file has no declaration, so only its byte-order mark tells the parser how to
  // read it.
  const std::pair<const char*, std::string> files[] = {
      {"UTF-8", body},
      {"UTF-8 with BOM", "\xEF\xBB\xBF" + body},
      {"UTF-16LE with BOM", utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + body, false)},
      {"UTF-16BE with BOM", utf16(body, true)},
      {"windows-1252 declared", latin},
  };
  for (const auto& [name, bytes] : files) {
    Calls.clear();
    Messages.Shown.clear();
    Run(bytes);
    EXPECT_EQ(Entries(), std::vector<std::string>{"Caf\xE9"}) << name;
    // A single message means no encoding caused an extra error along the way.
    EXPECT_EQ(Messages.Shown.size(), 1u) << name;
  }
}

TEST_F(BatchImportTest, LoadsNoExternalEntity) {
  const std::string secret = Dir.Write("secret.txt", "SECRET");
  // x names the secret file as an external entity and y holds a picture path inside the document;
  // each is used as one item's image name.
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE d [<!ENTITY x SYSTEM \"file://" + secret +
      "\"><!ENTITY y \"menu/logo.bmp\">]>\n<dximport><ibdfile name=\"MainMenu_GFXALL\">"
      "<resource type=\"texture\" name=\"Logo\"><imagename>&x;</imagename></resource>"
      "<resource type=\"texture\" name=\"Logo\"><imagename>&y;</imagename></resource>"
      "</ibdfile></dximport>";
  Run(xml);
  // The internal entity reads as its text; the external one is never opened.
  ASSERT_EQ(Calls.size(), 1u);
  EXPECT_EQ(Calls[0].Picture, Dir / "mods/Menu/LOGO.bmp");
}

// Records what a display would show: the bars' state at each label change.
class TRecordingProgress final : public IBatchProgress {
 public:
  // Keeps a reference to the caller's log, which must outlive this object since the destructor
  // still writes to it.
  explicit TRecordingProgress(std::vector<std::string>& log) : FLog(log) {}
  void SetFileCount(int count) override { Bars.SetFileCount(count); }
  // The step is logged right after the count is set, e.g. 4 resources give step 25.
  void SetItemCount(int count) override {
    Bars.SetItemCount(count);
    FLog.push_back("item step " + std::to_string(Bars.Item().Step));
  }
  void SetFileText(const std::string& text) override {
    Bars.SetFileText(text);
    // Logged after the label is set, so the position shows whether this label change advanced the
    // bar.
    FLog.push_back(text + " file " + std::to_string(Bars.File().Position) + " step " +
                   std::to_string(Bars.File().Step));
  }
  void SetItemText(const std::string& text) override {
    Bars.SetItemText(text);
    FLog.push_back(text + " item " + std::to_string(Bars.Item().Position));
  }
  // The third argument is ignored; only the name and the result are logged.
  void ItemDone(const std::string& name, bool imported, const std::string&) override {
    FLog.push_back(name + (imported ? " ok" : " failed"));
  }
  // "closed" shows when the import let go of the display, after every database.
  ~TRecordingProgress() override { FLog.push_back("closed"); }
  // The real bar arithmetic, so the log shows what a display would draw.
  TProgressBars Bars;

 private:
  std::vector<std::string>& FLog;
};

// Three ibdfile elements give a file step of 33, and the first one's four resources, sound
// included, give an item step of 25. Each new label advances its bar by its step, and a repeated
// label does not. Setting a count puts the item bar back to 0, so Crate reads 100 after the count
// of 1.
TEST_F(BatchImportTest, ProgressBarsStepThroughDatabasesAndTextures) {
  std::vector<std::string> log;
  const std::string xml = R"(<dximport>
    <ibdfile name="MainMenu_GFXALL">
      <resource type="texture" name="Logo"><imagename>a.bmp</imagename></resource>
      <resource type="texture" name="Logo"><imagename>a.bmp</imagename></resource>
      <resource type="sound" name="Click"/>
      <resource type="texture" name="Background"><imagename>a.bmp</imagename></resource>
    </ibdfile>
    <ibdfile name="Common"></ibdfile>
    <ibdfile name="Common"><resource type="texture" name="Crate"><imagename>a.bmp</imagename></resource></ibdfile>
  </dximport>)";
  // The factory is called by the import, which then owns the display and destroys it when the run
  // ends.
  Run(xml, [&log] { return std::make_unique<TRecordingProgress>(log); });
  EXPECT_EQ(log, (std::vector<std::string>{
                     "MainMenu_GFXALL.ibd file 33 step 33", "item step 25", "Logo item 25",
                     "Logo ok", "Logo item 25", "Logo ok",  // same name: no step
                     "Background item 50", "Background ok", "Common.ibd file 66 step 33",
                     "item step 0",                                  // no resource: step 0
                     "Common.ibd file 66 step 33", "item step 100",  // same name: no step
                     "Crate item 100", "Crate ok", "closed"}));
  // A root of another name opens and closes the display without a database.
  log.clear();
  // The root is not dximport, so no database is entered even though an ibdfile is inside.
  Run("<other><ibdfile name=\"Common\"/></other>",
      [&log] { return std::make_unique<TRecordingProgress>(log); });
  EXPECT_EQ(log, std::vector<std::string>{"closed"});
}

TEST(ProgressBarsTest, StepIsHundredDivCountAndZeroForNone) {
  // The step is 100 / count in integers, e.g. 7 gives 14 and 101 gives 0, and a count of 0 gives 0
  // rather than dividing.
  const std::pair<int, int> steps[] = {{0, 0},  {1, 100}, {2, 50}, {3, 33},
                                       {4, 25}, {7, 14},  {101, 0}};
  for (const auto& [count, step] : steps) EXPECT_EQ(ProgressStep(count), step) << count;
  TProgressBars bars;
  bars.SetItemCount(3);
  // The label changes go a, b, c, d, e; the repeated b does not count.
  for (const char* name : {"a", "b", "b", "c", "d", "e"}) bars.SetItemText(name);
  EXPECT_EQ(bars.Item().Position, 100);  // five changes of 33, held at the end
  // A count of 0 resets the position and gives a step of 0, so the next label leaves the bar at 0.
  bars.SetItemCount(0);
  bars.SetItemText("f");
  EXPECT_EQ(bars.Item().Position, 0);
}

TEST(BatchNamesTest, Windows1252) {
  // ASCII passes through, and each character that windows-1252 holds becomes its one byte;
  // anything else, and a sequence cut short, gives no result at all.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"Plain.Name_1", "Plain.Name_1"},
      {"Caf\xC3\xA9 \xE2\x82\xAC \xC5\x93", "Caf\xE9 \x80 \x9C"},
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},
      {"\xC2\x81", "\x81"},                // an unassigned byte round-trips through its C1 control
      {"\xE4\xB8\xAD", std::nullopt},      // not in windows-1252
      {"\xC3", std::nullopt},              // cut short
      {"\xF0\x9F\x98\x80", std::nullopt},  // outside the BMP
  };
  // nullopt for the whole string, not a partial conversion, is what these cases expect.
  for (const auto& [utf8, bytes] : cases) EXPECT_EQ(Utf8ToWindows1252(utf8), bytes) << utf8;
}

}  // namespace
}  // namespace karvel
