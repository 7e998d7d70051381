// A batch run on a generated game with the real write-back: the pictures end up in the
// entries, each database is backed up once, and a wrong-sized picture changes nothing.
#include <gtest/gtest.h>

#include "app/iongame.h"
#include "common/tempdir.h"
#include "importexport/batchimport.h"
#include "pixwell/dxt.h"
#include "texture/testpictures.h"
#include "texture/textureops.h"
#include "tools/samplegame/samplegame.h"

namespace karvel {
namespace {

using Msg = std::pair<TMsgKind, std::string>;

// The first texel of an entry's level 0, decoded.
pixwell::dxt::TRgba FirstTexel(const std::string& database, const std::string& name,
                               std::uint32_t format) {
  // Lookup messages go to a recorder of their own, so they do not reach the test's.
  TRecorderMessages quiet;
  const auto entry = FindResource(database, name, InfoHeaderFactoryForExtension("ibd"), quiet);
  const std::vector<std::uint8_t> bytes = test::ReadBytes(database);
  pixwell::dxt::TRgba texels[16] = {};
  // A missing entry leaves all texels zero, which fails the colour checks.
  if (entry) pixwell::dxt::DecodeBlock(format, bytes.data() + entry->DataOffset + 64, texels);
  return texels[0];
}

TEST(BatchEndToEndTest, ImportsTheWorkedExampleIntoAGeneratedGame) {
  test::TTempDir dir;
  std::string error;
  ASSERT_TRUE(samplegame::WriteSampleGame(dir / "prefix", "modder", &error)) << error;
  TEnvironment env;
  env.WinePrefix = dir / "prefix";
  env.Home = dir / "home";
  env.User = "modder";
  env.XdgConfigHome = dir / "home/.config";
  env.XdgCacheHome = dir / "home/.cache";
  TRecorderMessages messages;
  const TDX2Game game(env, messages);
  TTextureOps ops(messages);
  pixwell::HRESULT code;
  // The texture device must exist before any import.
  ASSERT_EQ(ops.CreateDevice(code), dsOk);

  // Builds a picture generator that returns the same colour for every x and y.
  auto flat = [](test::TRgb colour) {
    return [colour](std::uint32_t, std::uint32_t) { return colour; };
  };
  test::WriteBytes(dir.MakeFolder("mods/Menu") + "/Fence.bmp",
                   test::MakeBmp24(32, 32, flat({200, 40, 40})));
  test::WriteBytes(dir / "mods/Menu/glow.bmp", test::MakeBmp24(16, 16, flat({40, 200, 40})));
  test::WriteBytes(dir / "mods/Menu/glow_alpha.bmp", test::MakeBmp24(16, 16, flat({68, 68, 68})));
  test::WriteBytes(dir / "mods/wrong.bmp", test::MakeBmp24(8, 8, flat({0, 0, 255})));
  // Names and paths differ in case from the entries and files, and use a backslash; the sound
  // entry is not counted, so two textures make the total.
  const std::string batch = dir.Write("mods/batch.xml", R"(<?xml version="1.0"?>
<dximport>
  <ibdfile name="common">
    <resource type="texture" name="textures.fences.chainlink"><imagename>menu\fence.bmp</imagename></resource>
    <resource type="texture" name="Textures.FX.Glow_Soft"><imagename>Menu\Glow.bmp</imagename></resource>
    <resource type="sound" name="Sounds.Ambient.Hum_Loop"><imagename>x.wav</imagename></resource>
  </ibdfile>
</dximport>)");
  const std::string common = game.GetPath(pkDatabaseFolder) + "Common.ibd";
  const std::vector<std::uint8_t> before = test::ReadBytes(common);

  TBatchImport run(BatchGameOf(game), WriteBackImport(ops), messages);
  const TBatchResult result = run.ImportBatchFile(batch);
  EXPECT_EQ(messages.Shown,
            (std::vector<Msg>{{mkInformation, "Success! All files (2 total) were imported!"}}));
  EXPECT_EQ(result.ImportCount, 2);
  const pixwell::dxt::TRgba fence =
      FirstTexel(common, "Textures.Fences.ChainLink", pixwell::D3DFMT_DXT1);
  // The tolerances are wider for red than for green, as DXT1 stores red in 5 bits and green in 6.
  EXPECT_NEAR(fence.r, 200, 8);
  EXPECT_NEAR(fence.g, 40, 4);
  const pixwell::dxt::TRgba glow =
      FirstTexel(common, "Textures.FX.Glow_Soft", pixwell::D3DFMT_DXT5);
  EXPECT_NEAR(glow.g, 200, 4);
  EXPECT_NEAR(glow.a, 68, 2);  // from the alpha picture found beside it
  // The backup holds the database as it was before this run.
  EXPECT_EQ(test::ReadBytes(common + ".bak"), before);

  // A picture of the wrong size: the write-back's message, then the batch's; no change.
  messages.Shown.clear();
  const std::vector<std::uint8_t> imported = test::ReadBytes(common);
  // The batch file is overwritten with a single entry pointing at the 8 by 8 picture.
  dir.Write("mods/batch.xml", R"(<dximport><ibdfile name="Common"><resource type="texture"
      name="Textures.Fences.ChainLink"><imagename>wrong.bmp</imagename></resource></ibdfile></dximport>)");
  run.ImportBatchFile(batch);
  // Three messages: the size complaint, the per-database error, then the batch warning.
  ASSERT_EQ(messages.Shown.size(), 3u);
  EXPECT_NE(messages.Shown[0].second.find("-EXACTLY-"), std::string::npos);
  EXPECT_EQ(messages.Shown[1], Msg(mkError, "Some files failed to import in: Common.ibd"));
  EXPECT_EQ(messages.Shown[2], Msg(mkWarning, "Not all files were imported successfully"));
  EXPECT_EQ(test::ReadBytes(common), imported);
  // The second run does not replace the backup; it still holds the first original.
  EXPECT_EQ(test::ReadBytes(common + ".bak"), before);
}

}  // namespace
}  // namespace karvel
