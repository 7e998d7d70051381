/*
 * Checks the bitmap export and picture preview helpers with three independent tests.
 * SettingFolderOf cuts a file path down to its folder, keeping "/" for the root and an empty
 * string for a bare name. ExportBitmapPair, given a staged texture that cannot be read, must write
 * nothing and return one error for the colour file and one for the alpha file, without showing any
 * message. ReadPicturePreview must read several picture kinds and refuse, with a non-empty reason,
 * anything that is not a readable picture or is over a given size.
 */
#include "importexport/exportbmp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/tempdir.h"
#include "importexport/picturepreview.h"
#include "platform/messages.h"

namespace karvel {
namespace {

TEST(ExportBmp, SettingFolderKeepsNoTrailingSeparatorButTheRoot) {
  const std::pair<const char*, const char*> cases[] = {
      {"/art/wall.bmp", "/art"},
      {"/art/sub/wall.old.bmp", "/art/sub"},
      {"/wall.bmp", "/"},
      {"wall.bmp", ""},
  };
  // Each failing case is tagged with its input path, so one bad table row is easy to find.
  for (const auto& [file, folder] : cases) EXPECT_EQ(SettingFolderOf(file), folder) << file;
}

TEST(ExportBmp, AStagedTextureThatCannotBeReadWritesNothingAndNamesBothFiles) {
  test::TTempDir dir;
  TRecorderMessages messages;
  TTextureOps ops(messages);
  pixwell::HRESULT code = 0;
  // The export runs only after the device exists; ASSERT ends the test if creation fails.
  ASSERT_EQ(ops.CreateDevice(code), dsOk);
  const TExportResult result = ExportBitmapPair(ops, dir / "gone.tmp", dir / "wall.bmp");
  EXPECT_FALSE(result.WroteAnything());
  ASSERT_EQ(result.Errors.size(), 2u);
  // rfind(x, 0) == 0 is a prefix check: each error must begin with the path of the file it
  // concerns, colour file first.
  EXPECT_EQ(result.Errors[0].rfind(dir / "wall.bmp", 0), 0u);
  EXPECT_EQ(result.Errors[1].rfind(dir / "wall_alpha.bmp", 0), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir / "wall.bmp"));
  // Failures come back in the result only; the recorder must have shown the user nothing.
  EXPECT_TRUE(messages.Shown.empty());
}

TEST(PicturePreview, ReadsTheTopLevelOfEveryKindAndRefusesWhatIsNoPicture) {
  const std::string pictures = KARVEL_TEST_DATA "/pixwell/pictures/";
  struct TCase {
    std::string File;
    std::uint32_t Width, Height;
  };
  const TCase good[] = {
      {"im_dxt1.dds", 7, 5},       // compressed, decoded, odd sides
      {"im_dxt5_mips.dds", 8, 8},  // only level 0
      {"im_bmp3_24.bmp", 0, 0},    // 0: any size
      {"ref.png", 0, 0},
  };
  for (const TCase& c : good) {
    std::string reason;
    const auto bitmap = ReadPicturePreview(pictures + c.File, reason);
    ASSERT_TRUE(bitmap) << c.File << ": " << reason;
    // A zero in the table skips that side's check, so any size passes.
    if (c.Width) EXPECT_EQ(bitmap->Width(), c.Width) << c.File;
    if (c.Height) EXPECT_EQ(bitmap->Height(), c.Height) << c.File;
  }

  test::TTempDir dir;
  // A FIFO with a picture extension joins a missing file, a directory and a truncated bitmap as
  // inputs that must all be refused.
  ASSERT_EQ(mkfifo((dir / "fifo.bmp").c_str(), 0600), 0);
  const std::string bad[] = {dir / "missing.bmp", dir.Path(), dir / "fifo.bmp",
                             KARVEL_TEST_DATA "/pixwell/broken/invalid-bmp-truncated-rows.bmp"};
  for (const std::string& file : bad) {
    std::string reason;
    EXPECT_FALSE(ReadPicturePreview(file, reason)) << file;
    EXPECT_FALSE(reason.empty()) << file;
  }
  std::string reason;
  // The third argument sets a size limit; ref.png, which passed above with no limit, must now fail
  // with exactly this reason.
  EXPECT_FALSE(ReadPicturePreview(pictures + "ref.png", reason, 16));
  EXPECT_EQ(reason, "too large for a preview");
}

}  // namespace
}  // namespace karvel
