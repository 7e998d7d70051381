// karvel-cli export-all: a line per texture, the batch file, and the exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/commands.h"
#include "texture/stagingtest.h"
#include "texture/testpictures.h"

namespace karvel {
namespace {

// Result of one CLI run: the exit code and everything written to each stream, so a test can
// compare whole outputs.
struct TRun {
  int Code;
  std::string Out, Err;
};

// Runs RunCli with string streams in place of the console, so nothing of the run reaches the real
// standard output or error.
TRun RunCommand(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int code = cli::RunCli(args, out, err);
  return {code, out.str(), err.str()};
}

// Members are initialised in declaration order, so Dir exists before Db is built from it; Cache
// and Dir last for one test each.
struct CliExportAllTest : ::testing::Test {
  test::TCacheScope Cache;
  test::TTempDir Dir;
  std::string Db = Dir / "Menu.ibd";
  void SetUp() override {
    // The expected output below has a line for only two of the three entries: the entry of kind 21
    // is not exported.
    test::WriteTextureDatabase(Db, {{"Tex.Wide", pixwell::D3DFMT_DXT1, 64, 16},
                                    {"Tex.Raw", 21, 8, 8},
                                    {"Tex:Soft", pixwell::D3DFMT_DXT5, 32, 16}});
  }
};

TEST_F(CliExportAllTest, WritesEveryTextureAndTheBatchFile) {
  const TRun run = RunCommand({"export-all", Db, Dir / "out"});
  ASSERT_EQ(run.Code, 0) << run.Err;
  // Naming as the expected text shows: the alpha picture gets "_alpha" before the first dot
  // (Tex.Wide gives Tex_alpha.Wide.bmp), a colon becomes an underscore (Tex:Soft gives
  // Tex_Soft.bmp), and Menu.ibd gives the batch file Menu.xml.
  EXPECT_EQ(run.Out,
            "Tex.Wide -> Tex.Wide.bmp, Tex_alpha.Wide.bmp\n"
            "Tex:Soft -> Tex_Soft.bmp, Tex_Soft_alpha.bmp\n"
            "batch file: " +
                (Dir / "out/Menu.xml") + "\n");
  for (const char* file :
       {"Tex.Wide.bmp", "Tex_alpha.Wide.bmp", "Tex_Soft.bmp", "Tex_Soft_alpha.bmp", "Menu.xml"})
    EXPECT_TRUE(std::filesystem::is_regular_file(Dir / ("out/" + std::string(file)))) << file;
  const std::string xml = test::ReadFile(Dir / "out/Menu.xml");
  EXPECT_NE(xml.find("<ibdfile name=\"Menu\">"), std::string::npos) << xml;
  // The resource keeps the entry's own name with its colon, while imagename holds the file name
  // written for it.
  EXPECT_NE(xml.find("<resource type=\"texture\" name=\"Tex:Soft\">\n"
                     "      <imagename>Tex_Soft.bmp</imagename>"),
            std::string::npos)
      << xml;

  const TRun png = RunCommand({"export-all", Db, Dir / "png", "--png"});
  ASSERT_EQ(png.Code, 0) << png.Err;
  EXPECT_EQ(png.Out.substr(0, png.Out.find('\n')), "Tex.Wide -> Tex.Wide.png");
  // Three files, the two PNG pictures plus Menu.xml, show that --png writes no separate alpha
  // picture.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir / "png"),
                          std::filesystem::directory_iterator()),
            3);  // two PNG pictures and the batch file
}

TEST_F(CliExportAllTest, ExitsWithOneWhenATextureOrTheDatabaseFails) {
  // A texture whose header gives a width of 0 cannot be staged; the other is written.
  std::vector<std::uint8_t> bad = samplegame::BuildTexturePayload(
      pixwell::D3DFMT_DXT1,
      samplegame::MakePicture(samplegame::ptNoise, samplegame::asOpaque, 8, 8, 1));
  bad[17] = bad[18] = 0;
  std::string error;
  ASSERT_TRUE(samplegame::WriteDatabase(
      Dir / "Bad.ibd", samplegame::kDX2HeaderSize,
      {{"Tex.Bad", bad},
       {"Tex.Good",
        samplegame::BuildTexturePayload(
            pixwell::D3DFMT_DXT1,
            samplegame::MakePicture(samplegame::ptNoise, samplegame::asOpaque, 8, 8, 2))}},
      &error));
  // The exit status is 1 even though one texture was written.
  TRun run = RunCommand({"export-all", Dir / "Bad.ibd", Dir / "bad"});
  EXPECT_EQ(run.Code, 1);
  // rfind with position 0 only matches at the start, so this checks that the output begins with
  // the failure line.
  EXPECT_EQ(run.Out.rfind("Tex.Bad: failed (", 0), 0u) << run.Out;
  EXPECT_NE(run.Out.find("Tex.Good -> Tex.Good.bmp, Tex_alpha.Good.bmp\n"), std::string::npos);
  EXPECT_NE(run.Err.find("warning: 1 of 2 textures were exported"), std::string::npos) << run.Err;
  // Only the written texture is in the batch file.
  EXPECT_EQ(test::ReadFile(Dir / "bad/Bad.xml").find("Tex.Bad"), std::string::npos);

  // Failures of the database itself, where no texture is read at all.
  const struct {
    std::vector<std::string> Args;
    std::string Err;
  } cases[] = {
      {{"export-all", Dir / "none.ibd", Dir / "x"},
       "error: " + (Dir / "none.ibd") + " does not exist\n"},
      {{"export-all", Dir / "notes.txt", Dir / "x"},
       "error: " + (Dir / "notes.txt") + ": not a database (.ibd or .ibt)\n"},
  };
  for (const auto& c : cases) {
    run = RunCommand(c.Args);
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err, c.Err);
  }
  // A refused database leaves the output folder uncreated.
  EXPECT_FALSE(std::filesystem::exists(Dir / "x"));
}

}  // namespace
}  // namespace karvel
