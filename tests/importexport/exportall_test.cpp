// Export of every texture of a database, and the batch file it writes imported back:
// picture names, the XML, and the round trip on a generated database of each game.
#include "importexport/exportall.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "common/tempdir.h"
#include "importexport/batchimport.h"
#include "importexport/batchxml.h"
#include "pixwell/dxt.h"
#include "pixwell/picture.h"
#include "platform/casefold.h"
#include "platform/paths.h"
#include "texture/bitmap.h"
#include "texture/payload.h"
#include "texture/stagingtest.h"
#include "texture/testpictures.h"
#include "texture/textureops.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

namespace sg = samplegame;

// Reserved file-name characters and control bytes become '_', the windows-1252 name becomes UTF-8,
// an empty name becomes "_", and the stem is cut to 200 bytes. Only leading spaces become '_':
// trailing ones sit before the extension, where trimming the imagename would not reach them.
TEST(ExportAllNamesTest, StemsHoldOnlyWhatAFileNameCan) {
  const struct {
    std::string Entry;
    std::string Stem;
  } cases[] = {
      {"Textures.Walls.Brick", "Textures.Walls.Brick"},
      {"a/b\\c<d>e:f\"g|h?i*j", "a_b_c_d_e_f_g_h_i_j"},
      {"\x01x\x1f\x7f", "_x__"},
      {"  lead and trail  ", "__lead and trail  "},  // the import trims what it reads
      {"", "_"},
      {"Caf\xe9 \x80", "Caf\xc3\xa9 \xe2\x82\xac"},  // windows-1252 to UTF-8
      {"bad\x81\x9d", "bad__"},                      // undefined bytes would be controls
      {std::string(300, 'x'), std::string(200, 'x')},
      // Cut at a character boundary: 150 two-byte characters.
      {std::string(150, '\xe9'),
       [] {
         // 100 two-byte characters are exactly 200 bytes; all 150 would be 300.
         std::string s;
         for (int i = 0; i < 100; ++i) s += "\xc3\xa9";
         return s;
       }()},
  };
  for (const auto& c : cases) EXPECT_EQ(PictureStemOf(c.Entry), c.Stem) << c.Entry;
}

// Clashes are checked without regard to letter case and against alpha names already given. Each
// clash gets the next free suffix from _2, placed before the extension: Wall, wall_2, WALL_3; a/b
// and a?b share the stem a_b; Wall_2 meets wall_2 and becomes Wall_2_2.
TEST(ExportAllNamesTest, ClashesIncludingLetterCaseAndAlphaNamesGetSuffixes) {
  TPictureNamer namer;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Wall", "Wall.bmp"},
      {"wall", "wall_2.bmp"},
      {"WALL", "WALL_3.bmp"},
      {"a/b", "a_b.bmp"},
      {"a?b", "a_b_2.bmp"},
      {"A.B", "A.B.bmp"},
      // "A.B.bmp"'s alpha picture is "A_alpha.B.bmp".
      {"A_alpha.B", "A_alpha.B_2.bmp"},
      {"Wall_2", "Wall_2_2.bmp"},
  };
  // A single namer is used for all rows, so each name is checked against every name given before
  // it.
  for (const auto& [entry, file] : cases) EXPECT_EQ(namer.Next(entry, "bmp"), file) << entry;

  // PNG pictures: an alpha picture already in the folder would win on import.
  TPictureNamer png([](const std::string& alpha) { return alpha == "Glow_alpha.png"; });
  EXPECT_EQ(png.Next("Glow", "png"), "Glow_2.png");
}

TEST(ExportAllXmlTest, NamesWithSpecialCharactersReadBackAsWritten) {
  std::vector<TExportAllItem> items(4);
  // The database name, the entry names and the picture names all hold characters that XML must
  // escape.
  items[0] = {"Tex & <\"quoted\"> 'x'", "Tex & _.bmp", "", true, true, ""};
  // Tab, newline and CR can read back unchanged only if they are written as character references,
  // because an XML parser turns them into spaces when they sit raw in an attribute.
  items[1] = {"tab\there\nline\rcr", "tab_here.bmp", "", true, true, ""};
  // An undefined windows-1252 byte reads as a C1 control, which XML 1.0 allows.
  items[2] = {"Caf\xc3\xa9 \xe2\x82\xac \xc2\x81", "Caf\xc3\xa9.bmp", "", true, true, ""};
  // With false in its fifth field and a reason, this item stays out of the XML, so three resources
  // are read back.
  items[3] = {"left out", "left.bmp", "", true, false, "reason"};
  const std::string xml = BatchXmlOf("Db & Co", items);
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u) << xml;
  // The same parser the import uses, so what passes here is what an import would see.
  const TBatchXmlResult parsed =
      ParseBatchXml({reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()});
  ASSERT_TRUE(parsed.Document) << parsed.Error;
  const xmlNode* root = xmlDocGetRootElement(parsed.Document.get());
  ASSERT_TRUE(IsElementNamed(root, "dximport"));
  const xmlNode* db = xmlFirstElementChild(const_cast<xmlNode*>(root));
  EXPECT_EQ(AttributeText(db, "name"), "Db & Co");
  std::vector<std::pair<std::string, std::string>> read;
  for (const xmlNode* r = xmlFirstElementChild(const_cast<xmlNode*>(db)); r;
       r = xmlNextElementSibling(const_cast<xmlNode*>(r))) {
    EXPECT_EQ(AttributeText(r, "type"), "texture");
    // value_or("?") turns a missing attribute or child into a plain mismatch rather than a crash.
    read.emplace_back(AttributeText(r, "name").value_or("?"),
                      ChildElementText(r, "imagename").value_or("?"));
  }
  ASSERT_EQ(read.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read[i].first, items[i].Name);
    EXPECT_EQ(read[i].second, items[i].Picture);
  }
}

// A generated database of one game: DXT1, DXT3 and DXT5 textures with structure and
// alpha, entries of other kinds between them, names with odd characters, names that
// clash in a file system, and an exact duplicate name.
struct TFixtureTexture {
  std::string Name;
  std::uint32_t Format;
  sg::TPattern Pattern;
  sg::TAlphaShape Alpha;
  std::uint32_t Width;
  std::uint32_t Height;
};

// The order matters: the export's items, and texture entries in file order, are matched to this
// list by index. Textures_alpha.Clash.bmp is also the alpha name of Textures.Clash.bmp, and the
// control-byte name and the second Textures.Dup are exported but kept out of the batch file.
const std::vector<TFixtureTexture>& FixtureTextures() {
  static const std::vector<TFixtureTexture> textures = {
      {"Textures.Walls.Brick", pixwell::D3DFMT_DXT1, sg::ptBricks, sg::asOpaque, 64, 64},
      {"Textures.Fences.Cutout", pixwell::D3DFMT_DXT1, sg::ptChecker, sg::asCutout, 64, 32},
      {"Textures.FX.Glow", pixwell::D3DFMT_DXT3, sg::ptCircles, sg::asRamp, 32, 64},
      {"Textures.FX.Smoke", pixwell::D3DFMT_DXT5, sg::ptNoise, sg::asSoft, 64, 64},
      {"Textures.UI.Glyphs", pixwell::D3DFMT_DXT5, sg::ptGlyphs, sg::asInk, 128, 32},
      {"Odd <Name>: \"a|b\" / c\\d? *", pixwell::D3DFMT_DXT1, sg::ptGradient, sg::asOpaque, 32, 32},
      {"Caf\xe9 & Bar \x80\x81", pixwell::D3DFMT_DXT5, sg::ptGradient, sg::asRamp, 16, 16},
      {"Textures.Clash", pixwell::D3DFMT_DXT3, sg::ptNoise, sg::asInk, 32, 32},
      {"textures.clash", pixwell::D3DFMT_DXT5, sg::ptChecker, sg::asSoft, 32, 32},
      {"Textures_alpha.Clash", pixwell::D3DFMT_DXT1, sg::ptCircles, sg::asOpaque, 16, 32},
      {"Ctl\x01Name", pixwell::D3DFMT_DXT1, sg::ptNoise, sg::asOpaque, 8, 8},
      {"Textures.Dup", pixwell::D3DFMT_DXT1, sg::ptChecker, sg::asOpaque, 16, 16},
      {"Textures.Dup", pixwell::D3DFMT_DXT5, sg::ptNoise, sg::asSoft, 16, 16},
  };
  return textures;
}

// DXT1 blocks hold 8 bytes; the other formats used here hold 16.
std::uint32_t BlockBytes(std::uint32_t format) { return format == pixwell::D3DFMT_DXT1 ? 8 : 16; }

struct TGameCase {
  const char* Extension;
  std::size_t HeaderSize;
};

class ExportAllRoundTrip : public ::testing::TestWithParam<TGameCase> {
 protected:
  // A non-texture entry goes before each texture, and seed gives each one its own name and each
  // picture its own content. The entry built with format code 21 comes last and is not among the
  // exported items.
  void SetUp() override {
    std::vector<sg::TSampleEntry> entries;
    std::uint32_t seed = 1;
    for (const TFixtureTexture& t : FixtureTextures()) {
      entries.push_back({"Meshes.Other" + std::to_string(seed), sg::BuildOtherPayload(1, "mlb")});
      entries.push_back(
          {t.Name, sg::BuildTexturePayload(
                       t.Format, sg::MakePicture(t.Pattern, t.Alpha, t.Width, t.Height, seed++))});
    }
    entries.push_back(
        {"Raw.Skipped",
         sg::BuildTexturePayload(21, sg::MakePicture(sg::ptNoise, sg::asOpaque, 8, 8, 9))});
    Database = Dir.MakeFolder("maps") + "/Common." + GetParam().Extension;
    std::string error;
    ASSERT_TRUE(sg::WriteDatabase(Database, GetParam().HeaderSize, entries, &error)) << error;
    // The bytes as written, to compare with after the import.
    Before = test::ReadBytes(Database);
  }

  TResourceList Index() {
    TResourceList entries;
    TRecorderMessages quiet;
    // Problems while indexing go to a recorder that is then dropped.
    LoadResourceIndex(Database, Factory(), entries, quiet);
    return entries;
  }
  TInfoHeaderFactory Factory() const { return InfoHeaderFactoryForExtension(GetParam().Extension); }

  test::TCacheScope Cache;
  test::TTempDir Dir;
  std::string Database;
  std::vector<std::uint8_t> Before;
};

// Shares of level-0 blocks that decode to the same texels in both images.
double SameBlockShare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b,
                      std::size_t offset, const TFixtureTexture& t) {
  // Blocks cover 4x4 texels, rounded up, e.g. 64x32 gives 16 * 8 = 128 blocks.
  const std::size_t blocks = ((t.Width + 3) / 4) * ((t.Height + 3) / 4);
  std::size_t same = 0;
  for (std::size_t i = 0; i < blocks; ++i) {
    pixwell::dxt::TRgba x[16], y[16];
    // Level-0 blocks start right after the payload header and follow one another.
    const std::size_t at = offset + kPayloadHeaderSize + i * BlockBytes(t.Format);
    pixwell::dxt::DecodeBlock(t.Format, a.data() + at, x);
    pixwell::dxt::DecodeBlock(t.Format, b.data() + at, y);
    // Comparing decoded texels, not block bytes, lets two encodings of the same texels count as
    // the same.
    same += std::memcmp(x, y, sizeof x) == 0 ? 1 : 0;
  }
  return static_cast<double>(same) / static_cast<double>(blocks);
}

TEST_P(ExportAllRoundTrip, TheUneditedExportImportsBackIntoTheSameTexels) {
  TRecorderMessages messages;
  const TExportAllResult result =
      ExportAllTextures({Database, Dir / "out", false}, Factory(), messages);
  ASSERT_TRUE(result.Ran);
  ASSERT_EQ(result.Items.size(), FixtureTextures().size());  // kinds 1 to 5 only
  EXPECT_TRUE(result.AllWritten());
  EXPECT_EQ(result.BatchFile, Dir / "out/Common.xml");
  // Only the closing summary: the two names left out of the batch file raise no message of their
  // own.
  ASSERT_EQ(messages.Shown.size(), 1u);  // the summary alone
  EXPECT_EQ(messages.Shown[0].first, mkWarning) << messages.Shown[0].second;
  EXPECT_NE(messages.Shown[0].second.find("2 of them are not in the batch file"), std::string::npos)
      << messages.Shown[0].second;

  std::map<std::string, const TExportAllItem*> byName;
  std::set<std::string> folded;
  for (const TExportAllItem& item : result.Items) {
    byName.emplace(item.Name, &item);
    // More than 54 bytes, the size of a BMP's file and info headers, means pixel data was written.
    EXPECT_TRUE(test::ReadBytes(Dir / ("out/" + item.Picture)).size() > 54) << item.Picture;
    EXPECT_TRUE(test::ReadBytes(Dir / ("out/" + item.Alpha)).size() > 54) << item.Alpha;
    EXPECT_EQ(item.Alpha, AlphaFileName(item.Picture));
    // Unique also where letter case does not count, alpha pictures included.
    EXPECT_TRUE(folded.insert(FoldCase(item.Picture)).second) << item.Picture;
    EXPECT_TRUE(folded.insert(FoldCase(item.Alpha)).second) << item.Alpha;
  }
  // Each reserved character becomes '_' one for one, with spaces kept.
  EXPECT_EQ(byName.at("Odd <Name>: \"a|b\" / c\\d? *")->Picture, "Odd _Name__ _a_b_ _ c_d_ _.bmp");
  EXPECT_FALSE(byName.at("Ctl\x01Name")->InBatch);
  // The last item is the second Textures.Dup, because the format-21 entry is not among the items.
  EXPECT_FALSE(result.Items.back().InBatch);  // the second "Textures.Dup"

  // Every texture's entry gets new texels: the import must change something to show
  // that it ran, so level 0 is first spoilt in the file.
  std::vector<std::uint8_t> spoilt = Before;
  const TResourceList entries = Index();
  for (const auto& entry : entries) {
    // Flips bits in the first byte after the payload header, which lies in the first level-0
    // block.
    if (IsTextureKind(entry->Kind)) spoilt[entry->DataOffset + kPayloadHeaderSize] ^= 0x5A;
  }
  test::WriteBytes(Database, spoilt);

  messages.Shown.clear();
  // A real device and WriteBackImport take the place of the recording lambda, so the import writes
  // into the database.
  TTextureOps ops(messages);
  pixwell::HRESULT code;
  ASSERT_EQ(ops.CreateDevice(code), dsOk);
  // The batch file names its database "Common", which is looked for in maps/ with this game's
  // extension.
  TBatchImport run(TBatchGame{Dir / "maps/", GetParam().Extension, Factory()}, WriteBackImport(ops),
                   messages);
  const TBatchResult imported = run.ImportBatchFile(result.BatchFile);
  EXPECT_EQ(imported.Outcome, boDone);
  EXPECT_TRUE(imported.AllImported);
  // 13 fixture textures, less the two that are not in the batch file, give 11.
  EXPECT_EQ(imported.ImportCount, static_cast<int>(FixtureTextures().size()) - 2);

  const std::vector<std::uint8_t> after = test::ReadBytes(Database);
  // The same size means the write-back stayed inside each entry.
  ASSERT_EQ(after.size(), Before.size());
  std::vector<bool> inPayload(after.size(), false);
  // t moves once per texture entry, pairing the nth texture entry with the nth fixture texture and
  // the nth item.
  std::size_t t = 0;
  for (const auto& entry : entries) {
    if (!IsTextureKind(entry->Kind)) continue;
    const TFixtureTexture& fixture = FixtureTextures()[t];
    const TExportAllItem& item = result.Items[t++];
    if (!item.InBatch) continue;
    // No fixture has more than 256 blocks (64x64 or 128x32), so 0.999 demands that every block
    // match.
    EXPECT_GE(SameBlockShare(Before, after, entry->DataOffset, fixture), 0.999) << fixture.Name;
    const std::uint64_t size =
        PayloadSize(BlockBytes(fixture.Format), fixture.Width, fixture.Height);
    // Marks the bytes this import may change; the spoilt bytes of entries not in the batch file
    // stay unmarked.
    for (std::uint64_t i = kPayloadHeaderSize; i < kPayloadHeaderSize + size; ++i)
      inPayload[entry->DataOffset + i] = true;
  }
  std::size_t changedOutside = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (!inPayload[i] && after[i] != spoilt[i]) ++changedOutside;
  }
  // Headers, other entries and the textures left out must read exactly as spoilt.
  EXPECT_EQ(changedOutside, 0u);
}

TEST_P(ExportAllRoundTrip, PngPicturesHoldColourAndAlphaTogether) {
  TRecorderMessages messages;
  const TExportAllResult result =
      ExportAllTextures({Database, Dir / "png", true}, Factory(), messages);
  ASSERT_TRUE(result.AllWritten());
  TTextureOps ops(messages);
  pixwell::HRESULT code;
  ASSERT_EQ(ops.CreateDevice(code), dsOk);
  const TResourceList entries = Index();
  std::size_t t = 0;
  for (const auto& entry : entries) {
    if (!IsTextureKind(entry->Kind)) continue;
    const TExportAllItem& item = result.Items[t++];
    // No alpha name is given and no alpha file is written next to the picture.
    EXPECT_EQ(item.Alpha, "");
    EXPECT_FALSE(FileExists(Dir / ("png/" + AlphaFileName(item.Picture))));
    std::string staged;
    // The database's own texture, decoded through the device, gives what the PNG should hold.
    ASSERT_TRUE(LoadPreviewTexture(ops, Database, entry->DataOffset, staged));
    std::unique_ptr<TBitmap32> colour;
    ASSERT_EQ(BuildColourBitmap(ops, staged, colour), 1);
    const pixwell::TPictureResult png = pixwell::ReadPictureFile(Dir / ("png/" + item.Picture));
    ASSERT_TRUE(png) << png.Reason;
    EXPECT_EQ(png.Picture.Kind, pixwell::pkPng);
    EXPECT_EQ(png.Picture.Format, pixwell::D3DFMT_A8R8G8B8);
    const auto pixels = colour->Pixels();
    // Level 0 of the PNG must equal the decoded colour bitmap pixel for pixel.
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), png.Picture.Levels[0].begin(),
                           png.Picture.Levels[0].end()))
        << item.Name;
  }
}

// Each game writes its database with its own header size, and the extension names the instance.
INSTANTIATE_TEST_SUITE_P(Games, ExportAllRoundTrip,
                         ::testing::Values(TGameCase{"ibd", sg::kDX2HeaderSize},
                                           TGameCase{"ibt", sg::kThief3HeaderSize}),
                         [](const auto& param) { return std::string(param.param.Extension); });

TEST(ExportAllTest, ProblemsBeforeTheFirstTextureAreOneErrorAndWriteNothing) {
  test::TCacheScope cache;
  test::TTempDir dir;
  TRecorderMessages messages;
  const auto factory = InfoHeaderFactoryForExtension("ibd");
  // A missing database is found before any texture is read, so the output folder is never created.
  TExportAllResult result =
      ExportAllTextures({dir / "missing.ibd", dir / "out", false}, factory, messages);
  EXPECT_FALSE(result.Ran);
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].first, mkError);
  EXPECT_FALSE(FileExists(dir / "out"));

  std::string error;
  ASSERT_TRUE(sg::WriteDatabase(
      dir / "Db.ibd", sg::kDX2HeaderSize,
      {{"Tex", sg::BuildTexturePayload(pixwell::D3DFMT_DXT1,
                                       sg::MakePicture(sg::ptNoise, sg::asOpaque, 8, 8, 1))}},
      &error));
  // A file in place of the output folder makes the export stop before it writes anything.
  dir.Write("file", "in the way");
  messages.Shown.clear();
  result = ExportAllTextures({dir / "Db.ibd", dir / "file", false}, factory, messages);
  EXPECT_FALSE(result.Ran);
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_NE(messages.Shown[0].second.find("Cannot make the folder"), std::string::npos);
}

}  // namespace
}  // namespace karvel

namespace karvel {
namespace {

TEST(ExportAllTest, ADatabaseNameTheImportRefusesGetsNoBatchFile) {
  test::TCacheScope cache;
  test::TTempDir dir;
  std::string error;
  // On a system where '\' is no path separator, this is one file name that holds a backslash,
  // which the import refuses as a database name.
  const std::string db = dir / "Odd\\Name.ibd";
  ASSERT_TRUE(sg::WriteDatabase(
      db, sg::kDX2HeaderSize,
      {{"Tex", sg::BuildTexturePayload(pixwell::D3DFMT_DXT1,
                                       sg::MakePicture(sg::ptNoise, sg::asOpaque, 8, 8, 1))}},
      &error));
  TRecorderMessages messages;
  const TExportAllResult result =
      ExportAllTextures({db, dir / "out", false}, InfoHeaderFactoryForExtension("ibd"), messages);
  // The pictures are still written; only the batch file is left out.
  EXPECT_TRUE(result.AllWritten());
  EXPECT_EQ(result.BatchFile, "");
  EXPECT_FALSE(FileExists(dir / "out/Odd\\Name.xml"));
  ASSERT_EQ(messages.Shown.size(), 1u);
  EXPECT_EQ(messages.Shown[0].first, mkWarning);
  // One warning tells the user why there is no batch file.
  EXPECT_NE(messages.Shown[0].second.find("The batch file was not written"), std::string::npos);
}

}  // namespace
}  // namespace karvel
