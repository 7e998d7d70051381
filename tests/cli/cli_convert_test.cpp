// karvel-cli convert, run in process.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Puts convert in front of the arguments, runs the command line in process, and captures the exit
// code and both streams.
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

  // Only the last extension is replaced, so b.old.bmp becomes b.old.dds in the same folder.
  const TConvertRun ok = RunConvert({dir / "a.bmp", dir / "b.old.bmp"});
  EXPECT_EQ(ok.Code, 0) << ok.Err;
  EXPECT_EQ(ok.Out, "wrote " + (dir / "a.dds") + "\nwrote " + (dir / "b.old.dds") + "\n");
  EXPECT_EQ(ok.Err, "");

  // The missing picture makes the run exit with 1, but the pictures after it are still converted.
  const TConvertRun missing = RunConvert({dir / "gone.bmp", dir / "a.bmp"});
  EXPECT_EQ(missing.Code, 1);
  EXPECT_EQ(missing.Err, "error: " + (dir / "gone.bmp") + ": file not found\n");
  EXPECT_EQ(missing.Out, "wrote " + (dir / "a.dds") + "\n");
}

TEST(CliConvertTest, FormatOptionAndDdsInput) {
  test::TTempDir dir;
  test::WriteBytes(dir / "w.bmp", test::MakeBmp24(16, 8, test::Gradient));
  // A 16 x 8 picture gives five levels, halving until the longer side is 1: 16, 8, 4, 2, 1.
  ASSERT_EQ(RunConvert({"--format", "dxt5", dir / "w.bmp"}).Code, 0);
  pixwell::TPictureResult dds = pixwell::ReadPictureFile(dir / "w.dds");
  ASSERT_TRUE(dds) << dds.Reason;
  EXPECT_EQ(dds.Picture.Format, pixwell::D3DFMT_DXT5);
  EXPECT_EQ(dds.Picture.Levels.size(), 5u);

  // A DDS is a picture too, converted into another folder.
  std::filesystem::create_directory(dir / "out");
  // -o names the output folder, and the DXT5 input is re-encoded as uncompressed ARGB.
  ASSERT_EQ(RunConvert({"--format", "argb", "-o", dir / "out", dir / "w.dds"}).Code, 0);
  dds = pixwell::ReadPictureFile(dir / "out/w.dds");
  ASSERT_TRUE(dds) << dds.Reason;
  EXPECT_EQ(dds.Picture.Format, pixwell::D3DFMT_A8R8G8B8);

  // An unknown format and an empty argument list both give a nonzero code.
  EXPECT_NE(RunConvert({"--format", "bc7", dir / "w.bmp"}).Code, 0);
  EXPECT_NE(RunConvert({}).Code, 0);
}

TEST(CliConvertTest, UnreadablePictureFails) {
  test::TTempDir dir;
  // The file starts with BM but is far too short to hold a header.
  test::WriteBytes(dir / "bad.bmp", {'B', 'M', 1, 2, 3, 4, 5, 6});
  const TConvertRun run = RunConvert({dir / "bad.bmp"});
  EXPECT_EQ(run.Code, 1);
  // Every message on standard error, with the reader's reason after the code.
  EXPECT_EQ(run.Out, "");
  EXPECT_EQ(run.Err.rfind("Load image on texture failed, code: ", 0), 0u) << run.Err;
  EXPECT_NE(run.Err.find("\nerror: " + (dir / "bad.bmp") + ": not converted\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.dds"));

  // A BMP that is too wide says so, not only the code.
  std::vector<std::uint8_t> wide = test::MakeBmp24(1, 1, test::Gradient);
  wide[18] = 0x01;  // width 16385
  wide[19] = 0x40;
  test::WriteBytes(dir / "wide.bmp", wide);
  const TConvertRun tooWide = RunConvert({dir / "wide.bmp"});
  EXPECT_EQ(tooWide.Code, 1);
  EXPECT_NE(tooWide.Err.find("\nBMP picture of 16385 x 1 is larger than 16384 texels a side\n"),
            std::string::npos)
      << tooWide.Err;
}

TEST(CliConvertTest, NeverWritesOverItsInput) {
  test::TTempDir dir;
  test::WriteBytes(dir / "w.bmp", test::MakeBmp24(16, 8, test::Gradient));
  ASSERT_EQ(RunConvert({"--format", "dxt5", dir / "w.bmp"}).Code, 0);
  const std::string before = test::ReadFile(dir / "w.dds");
  // The link points at w.dds, so one case can check that writing through a link to the input is
  // refused.
  std::filesystem::create_symlink(dir / "w.dds", dir / "link.dds");
  struct TCase {
    std::vector<std::string> Args;
    std::string Picture;
  };
  const TCase cases[] = {
      {{dir / "w.dds"}, dir / "w.dds"},                    // beside itself
      {{"-o", dir.Path(), dir / "w.dds"}, dir / "w.dds"},  // the output folder is its own
      {{dir / "link.dds"}, dir / "link.dds"},              // the output is the link itself
  };
  // Every refused run prints nothing on standard output and leaves w.dds byte for byte.
  for (const TCase& c : cases) {
    const TConvertRun run = RunConvert(c.Args);
    EXPECT_EQ(run.Code, 1);
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(run.Err.rfind("error: " + c.Picture + ": the DDS file would replace the picture", 0),
              0u)
        << run.Err;
    EXPECT_EQ(test::ReadFile(dir / "w.dds"), before);
  }
  // The link itself survives and is not replaced by a file.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.dds"));

  // --output-dir writes there; a folder that does not exist is refused.
  std::filesystem::create_directory(dir / "out");
  const TConvertRun out = RunConvert({"--output-dir", dir / "out/", dir / "w.dds"});
  EXPECT_EQ(out.Code, 0) << out.Err;
  EXPECT_EQ(out.Out, "wrote " + (dir / "out/w.dds") + "\n");
  // Two pictures of one name into one folder: the first DDS file is kept.
  std::filesystem::create_directory(dir / "b");
  test::WriteBytes(dir / "b/w.bmp", test::MakeBmp24(4, 4, test::Gradient));
  // Both inputs map to out/w.dds, so the second is refused. The 16-texel width checked below shows
  // that the first picture's DDS was kept.
  const TConvertRun twice = RunConvert({"-o", dir / "out", dir / "w.bmp", dir / "b/w.bmp"});
  EXPECT_EQ(twice.Code, 1);
  EXPECT_EQ(twice.Out, "wrote " + (dir / "out/w.dds") + "\n");
  EXPECT_EQ(twice.Err, "error: " + (dir / "b/w.bmp") + ": " + (dir / "out/w.dds") +
                           " was written from another picture\n");
  const pixwell::TPictureResult kept = pixwell::ReadPictureFile(dir / "out/w.dds");
  EXPECT_EQ(kept.Picture.Width, 16u);
  const TConvertRun nowhere = RunConvert({"-o", dir / "nowhere", dir / "w.bmp"});
  EXPECT_EQ(nowhere.Code, 1);
  EXPECT_EQ(nowhere.Err, "error: " + (dir / "nowhere") + ": no such folder\n");
}

TEST(CliConvertTest, OnlyRegularFilesAreReadAsPictures) {
  test::TTempDir dir;
  test::WriteBytes(dir / "real.bmp", test::MakeBmp24(4, 4, test::Gradient));
  // The FIFO, the link to a device, the dangling link and the folder all carry picture names but
  // are not regular files, and each is reported as not found.
  ASSERT_EQ(::mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir / "zero.bmp");
  std::filesystem::create_symlink(dir / "gone.bmp", dir / "dangling.bmp");
  std::filesystem::create_directory(dir / "folder.bmp");
  std::filesystem::create_symlink(dir / "real.bmp", dir / "link.bmp");  // followed
  for (const char* name : {"fifo.bmp", "zero.bmp", "dangling.bmp", "folder.bmp"}) {
    const TConvertRun run = RunConvert({dir / name});
    EXPECT_EQ(run.Code, 1) << name;
    EXPECT_EQ(run.Err, "error: " + (dir / name) + ": file not found\n");
    // The readers below the command refuse them as well, without blocking on the FIFO.
    const pixwell::TPictureResult read = pixwell::ReadPictureFile(dir / name);
    EXPECT_EQ(read.Error, pixwell::peNoFile) << name << ": " << read.Reason;
  }
  // A link to a regular file is read, and the DDS file is named after the link.
  EXPECT_EQ(RunConvert({dir / "link.bmp"}).Code, 0);
  EXPECT_TRUE(std::filesystem::exists(dir / "link.dds"));
}

}  // namespace
}  // namespace karvel
