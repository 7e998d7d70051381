// karvel-cli convert, run in process.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/commands.h"
#include "common/tempdir.h"
#include "pixwell/picture.h"
#include "texture/testpictures.h"

namespace karvel {
namespace {

struct TConvertRun {
  int Code;
  std::string Out, Err;
};

TConvertRun RunConvert(std::vector<std::string> args) {
  args.insert(args.begin(), "convert");
  std::ostringstream out, err;
  const int code = cli::RunCli(args, out, err);
  return {code, out.str(), err.str()};
}

TEST(CliConvertTest, WritesEachPictureBesideItselfAndFailsForTheMissingOne) {
  test::TTempDir dir;
  test::WriteBytes(dir / "a.bmp", test::MakeBmp24(8, 4, test::Gradient));
  test::WriteBytes(dir / "b.old.bmp", test::MakeBmp24(3, 5, test::Gradient));

  const TConvertRun ok = RunConvert({dir / "a.bmp", dir / "b.old.bmp"});
  EXPECT_EQ(ok.Code, 0) << ok.Err;
  EXPECT_EQ(ok.Out, "wrote " + (dir / "a.dds") + "\nwrote " + (dir / "b.old.dds") + "\n");
  EXPECT_EQ(ok.Err, "");

  const TConvertRun missing = RunConvert({dir / "gone.bmp", dir / "a.bmp"});
  EXPECT_EQ(missing.Code, 1);
  EXPECT_EQ(missing.Err, "error: " + (dir / "gone.bmp") + ": file not found\n");
  EXPECT_EQ(missing.Out, "wrote " + (dir / "a.dds") + "\n");
}

TEST(CliConvertTest, FormatOptionAndDdsInput) {
  test::TTempDir dir;
  test::WriteBytes(dir / "w.bmp", test::MakeBmp24(16, 8, test::Gradient));
  ASSERT_EQ(RunConvert({"--format", "dxt5", dir / "w.bmp"}).Code, 0);
  pixwell::TPictureResult dds = pixwell::ReadPictureFile(dir / "w.dds");
  ASSERT_TRUE(dds) << dds.Reason;
  EXPECT_EQ(dds.Picture.Format, pixwell::D3DFMT_DXT5);
  EXPECT_EQ(dds.Picture.Levels.size(), 5u);

  // A DDS is a picture too; converting it onto its own name replaces it whole.
  ASSERT_EQ(RunConvert({"--format", "argb", dir / "w.dds"}).Code, 0);
  dds = pixwell::ReadPictureFile(dir / "w.dds");
  ASSERT_TRUE(dds) << dds.Reason;
  EXPECT_EQ(dds.Picture.Format, pixwell::D3DFMT_A8R8G8B8);

  EXPECT_NE(RunConvert({"--format", "bc7", dir / "w.bmp"}).Code, 0);
  EXPECT_NE(RunConvert({}).Code, 0);
}

TEST(CliConvertTest, UnreadablePictureFails) {
  test::TTempDir dir;
  test::WriteBytes(dir / "bad.bmp", {'B', 'M', 1, 2, 3, 4, 5, 6});
  const TConvertRun run = RunConvert({dir / "bad.bmp"});
  EXPECT_EQ(run.Code, 1);
  EXPECT_NE(run.Out.find("Load image on texture failed, code: "), std::string::npos);
  EXPECT_EQ(run.Err, "error: " + (dir / "bad.bmp") + ": not converted\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.dds"));
}

}  // namespace
}  // namespace karvel
