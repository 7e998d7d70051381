// karvel-cli info and export: one entry staged as a selection does.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/commands.h"
#include "pixwell/picture.h"
#include "texture/stagingtest.h"
#include "texture/testpictures.h"

namespace karvel {
namespace {

// Result of one CLI run: exit code and the full text of each stream.
struct TRun {
  int Code;
  std::string Out, Err;
};

TRun RunCommand(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = cli::RunCli(args, out, err);
  return {code, out.str(), err.str()};
}

// Dir is declared before Db, so Db's path is built after the folder exists.
struct CliTextureTest : ::testing::Test {
  test::TCacheScope Cache;
  test::TTempDir Dir;
  std::string Db = Dir / "m.ibd";
  void SetUp() override {
    // The three entries: DXT1 of 256 by 64, DXT5 of 32 by 16, and one of kind 21, which export
    // refuses and import accepts.
    test::WriteTextureDatabase(Db, {{"Tex.Wide", pixwell::D3DFMT_DXT1, 256, 64},
                                    {"Tex.Soft", pixwell::D3DFMT_DXT5, 32, 16},
                                    {"Tex.Raw", 21, 8, 8}});
  }
};

TEST_F(CliTextureTest, InfoPrintsTheColourViewLabels) {
  // The entry is found although the name's letter case differs from Tex.Wide.
  const TRun run = RunCommand({"info", Db, "tex.WIDE"});  // letter case does not matter
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "width: 256\nheight: 64\ndepth: 24 bits\nalpha bits: 8 bits\nMIP levels: 7\n");
  EXPECT_EQ(run.Err, "");
}

TEST_F(CliTextureTest, RefusesEntriesItCannotShow) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Err;
  };
  // Each case must exit with 1 and print nothing to standard output.
  const TCase cases[] = {
      {{"info", Db, "Tex.None"}, "error: \"Tex.None\": no such entry in " + Db + "\n"},
      {{"export", Db, "Tex.Raw", Dir / "r.bmp"},
       "error: \"Tex.Raw\" is not a texture of kinds 1 to 5 (DXT1 to DXT5)\n"},
      {{"info", Dir / "none.ibd", "Tex.Wide"},
       "error: " + (Dir / "none.ibd") + ": file not found\n"},
  };
  for (const TCase& c : cases) {
    const TRun run = RunCommand(c.Args);
    // Args[2] is the database path or entry name, shown to tell the cases apart.
    EXPECT_EQ(run.Code, 1) << c.Args[2];
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.Err);
  }
  // The refused export of Tex.Raw created no file.
  EXPECT_FALSE(std::filesystem::exists(Dir / "r.bmp"));
}

TEST_F(CliTextureTest, ExportWritesColourAndAlphaPictures) {
  // The alpha picture's name inserts "_alpha" before the first dot: soft.old.bmp gives
  // soft_alpha.old.bmp.
  const std::string output = Dir / "out/soft.old.bmp";
  std::filesystem::create_directories(Dir / "out");
  const TRun run = RunCommand({"export", Db, "Tex.Soft", output});
  ASSERT_EQ(run.Code, 0) << run.Err;
  const pixwell::TPictureResult colour = pixwell::ReadPictureFile(output);
  const pixwell::TPictureResult alpha = pixwell::ReadPictureFile(Dir / "out/soft_alpha.old.bmp");
  ASSERT_TRUE(colour) << colour.Reason;
  ASSERT_TRUE(alpha) << alpha.Reason;
  EXPECT_EQ(colour.Picture.Width, 32u);
  EXPECT_EQ(alpha.Picture.Height, 16u);
  // The colour file's fourth byte holds the texel's alpha, which the alpha file shows.
  const std::vector<std::uint8_t> raw = test::ReadBytes(output);
  const std::vector<std::uint8_t> grey = test::ReadBytes(Dir / "out/soft_alpha.old.bmp");
  ASSERT_EQ(raw.size(), grey.size());
  bool someTranslucent = false;
  // From byte 54 on, each 4-byte pixel of the alpha file must hold the colour file's alpha in its
  // first byte and 0 in its fourth; equal sizes keep i + 3 in range for both files.
  for (std::size_t i = 54; i < raw.size(); i += 4) {
    EXPECT_EQ(grey[i], raw[i + 3]);
    EXPECT_EQ(grey[i + 3], 0);
    someTranslucent |= raw[i + 3] < 255;
  }
  // The DXT5 texture has some alpha below 255, so the comparison above is not made on opaque
  // pixels only.
  EXPECT_TRUE(someTranslucent);

  // Export into a folder that does not exist fails, and the error names the path.
  const TRun blocked = RunCommand({"export", Db, "Tex.Soft", Dir / "missing/x.bmp"});
  EXPECT_EQ(blocked.Code, 1);
  EXPECT_NE(blocked.Err.find(Dir / "missing/x.bmp"), std::string::npos) << blocked.Err;
}

TEST_F(CliTextureTest, ImportWritesThePictureAndItsAlphaBack) {
  const std::string picture = Dir / "soft.bmp";
  ASSERT_EQ(RunCommand({"export", Db, "Tex.Soft", picture}).Code, 0);
  // Bytes taken before the import, which the .bak file must match.
  const std::vector<std::uint8_t> before = test::ReadBytes(Db);
  // Lookup ignores case, and the message uses the entry's stored name Tex.Soft.
  const TRun run = RunCommand({"import", Db, "TEX.SOFT", picture});
  EXPECT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "imported " + picture + " into Tex.Soft\n");
  EXPECT_EQ(test::ReadBytes(Db + ".bak"), before);
  // The raw kind is imported too; export does not offer it.
  test::WriteBytes(Dir / "raw.bmp", test::MakeBmp24(8, 8, test::Gradient));
  EXPECT_EQ(RunCommand({"import", Db, "Tex.Raw", Dir / "raw.bmp"}).Code, 0);
}

TEST_F(CliTextureTest, ImportFailuresExitWithTheMessages) {
  // A 4 by 4 picture matches the size of none of the entries.
  test::WriteBytes(Dir / "small.bmp", test::MakeBmp24(4, 4, test::Gradient));
  const std::vector<std::uint8_t> before = test::ReadBytes(Db);
  struct TCase {
    std::vector<std::string> Args;
    std::string Err;
  };
  // A size mismatch prints two lines: the reason, then that the entry was not imported.
  const TCase cases[] = {
      {{"import", Db, "Tex.None", Dir / "small.bmp"},
       "error: \"Tex.None\": no such entry in " + Db + "\n"},
      {{"import", Db, "Tex.Wide", Dir / "none.bmp"},
       "error: " + (Dir / "none.bmp") + ": file not found\n"},
      {{"import", Db, "Tex.Wide", Dir / "small.bmp"},
       "error: The width and height of the source image must match that of the destination "
       "image -EXACTLY-\nerror: \"Tex.Wide\" was not imported into " +
           Db + "\n"},
  };
  for (const TCase& c : cases) {
    const TRun run = RunCommand(c.Args);
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.Err);
  }
  // After all three failures the database is byte for byte unchanged.
  EXPECT_EQ(test::ReadBytes(Db), before);
}

TEST_F(CliTextureTest, APngExportHoldsTheAlphaAndImportsBackWithItsTexels) {
  const std::string png = Dir / "soft.PNG";  // the extension in any letter case
  const TRun run = RunCommand({"export", Db, "Tex.Soft", png});
  ASSERT_EQ(run.Code, 0) << run.Err;
  EXPECT_EQ(run.Out, "wrote " + png + "\n");
  // The folder holds only the database and the PNG: a PNG export writes no separate alpha picture.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.Path()), {}), 2)
      << "no alpha picture beside the PNG";
  const pixwell::TPictureResult first = pixwell::ReadPictureFile(png);
  ASSERT_TRUE(first) << first.Reason;
  ASSERT_EQ(first.Picture.Format, pixwell::D3DFMT_A8R8G8B8);

  ASSERT_EQ(RunCommand({"import", Db, "Tex.Soft", png}).Code, 0);
  // No journal file is left behind once the import has finished.
  EXPECT_FALSE(std::filesystem::exists(Db + ".journal"));
  ASSERT_EQ(RunCommand({"export", Db, "Tex.Soft", Dir / "again.png"}).Code, 0);
  const pixwell::TPictureResult again = pixwell::ReadPictureFile(Dir / "again.png");
  ASSERT_TRUE(again) << again.Reason;
  // Decoded texels, alpha among them, come back as they went out.
  EXPECT_EQ(again.Picture.Levels[0], first.Picture.Levels[0]);
  bool translucent = false;
  // Every fourth byte, starting at 3, is alpha; some must be below 255 for the equality above to
  // cover alpha.
  for (std::size_t i = 3; i < first.Picture.Levels[0].size(); i += 4)
    translucent |= first.Picture.Levels[0][i] < 255;
  EXPECT_TRUE(translucent);
}

}  // namespace
}  // namespace karvel
