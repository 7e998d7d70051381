// The databases of the sample install: every resource kind, textures of square and
// oblong sizes down to 1x1, with names in the games' dotted style.
#include "pixwell/engine.h"
#include "tools/samplegame/samplegame.h"

namespace karvel::samplegame {

namespace {

using namespace std::string_view_literals;
using pixwell::D3DFMT_A8R8G8B8;
using pixwell::D3DFMT_DXT1;
using pixwell::D3DFMT_DXT2;
using pixwell::D3DFMT_DXT3;
using pixwell::D3DFMT_DXT4;
using pixwell::D3DFMT_DXT5;

constexpr std::uint32_t kUnknownSoundCode = 2;
constexpr std::uint32_t kUnknownScriptCode = 255;

// Folds each byte of the name into the hash with an xor and a multiply, so a given name always
// yields the same seed and the same picture on every run.
std::uint32_t SeedOf(const std::string& name) {
  std::uint32_t h = 2166136261u;
  for (const char c : name) h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
  return h;
}

TSampleEntry Texture(std::string name, std::uint32_t code, TPattern pattern, TAlphaShape alpha,
                     std::uint32_t width, std::uint32_t height) {
  // The seed comes from the name, so each entry gets its own noise and glyph layout; the two
  // Seattle names that differ only in case therefore also get different pictures.
  const TPicture picture = MakePicture(pattern, alpha, width, height, SeedOf(name));
  return {std::move(name), BuildTexturePayload(code, picture)};
}

TSampleEntry Other(std::string name, std::uint32_t code, std::string_view body) {
  return {std::move(name), BuildOtherPayload(code, body)};
}

// An MLB reference names the mesh library entry it stands for.
TSampleEntry MlbReference(std::string name, std::string_view target) {
  // The body is "MLB", a zero byte, the target, and a closing zero byte; for
  // "Meshes.Props.Crate01.mlb" that is 3 + 1 + 24 + 1 = 29 bytes, and BuildOtherPayload makes a
  // 34-byte payload of it.
  std::string body = "MLB";
  // The zero is pushed as a char because appending a "\0" literal would add nothing.
  body.push_back('\0');
  body.append(target);
  body.push_back('\0');
  return Other(std::move(name), 1, body);
}

std::vector<TSampleEntry> DX2Common() {
  // Together these cover all five DXT codes and A8R8G8B8, square sizes from 256 down to 1x1, and
  // both 2:1 oblongs. The sound body needs the sv suffix: as a plain char pointer it would stop at
  // its first zero byte, and the payload would lose everything after it.
  return {
      Texture("Textures.Walls.Brick01", D3DFMT_DXT1, ptBricks, asOpaque, 256, 256),
      Texture("Textures.Signs.Neon_Cafe", D3DFMT_DXT5, ptGlyphs, asInk, 128, 64),
      Texture("Textures.Glass.Window_Frosted", D3DFMT_DXT3, ptGradient, asRamp, 64, 128),
      Texture("Textures.Fences.ChainLink", D3DFMT_DXT1, ptChecker, asCutout, 32, 32),
      Texture("Textures.FX.Glow_Soft", D3DFMT_DXT5, ptCircles, asSoft, 16, 16),
      Texture("Textures.FX.Smoke_Puff", D3DFMT_DXT2, ptNoise, asSoft, 32, 32),
      Texture("Textures.FX.Plasma_Ring", D3DFMT_DXT4, ptCircles, asRamp, 64, 64),
      Texture("Textures.UI.Cursor_Dot", D3DFMT_DXT3, ptCircles, asCutout, 4, 4),
      Texture("Textures.UI.Blank", D3DFMT_DXT1, ptGradient, asOpaque, 1, 1),
      Texture("Textures.Terrain.Sand_Raw", D3DFMT_A8R8G8B8, ptNoise, asOpaque, 64, 64),
      MlbReference("Meshes.Props.Crate01", "Meshes.Props.Crate01.mlb"),
      Other("Sounds.Ambient.Hum_Loop", kUnknownSoundCode, "RIFF\x24\x08\0\0WAVEfmt "sv),
      Other("Scripts.Events.Intro_Trigger", kUnknownScriptCode, "OnEnter=PlayIntro"),
  };
}

// The 256x64 floor tile is a 4:1 oblong, so its last levels are 4x1, 2x1 and 1x1, where DXT levels
// come out smaller than their block grid.
std::vector<TSampleEntry> DX2Training() {
  return {
      Texture("Textures.Floors.Tile_Checker", D3DFMT_DXT1, ptChecker, asOpaque, 256, 64),
      Texture("Textures.Decals.Scorch_Mark", D3DFMT_DXT5, ptNoise, asSoft, 64, 64),
      Texture("Textures.Doors.Metal_Panel", D3DFMT_DXT3, ptGradient, asCutout, 128, 128),
      Texture("Textures.Lights.Panel_Raw", D3DFMT_A8R8G8B8, ptCircles, asSoft, 16, 16),
      MlbReference("Meshes.Props.Chair_Office", "Meshes.Props.Chair_Office.mlb"),
      Texture("Textures.UI.Arrow_Small", D3DFMT_DXT5, ptGradient, asCutout, 8, 8),
  };
}

// Two names that differ only in letter case: the list shows both, a lookup by name
// finds the first.
std::vector<TSampleEntry> DX2Seattle() {
  // The lowercase copy is DXT5 at 32x64, so the two entries also differ in format and size.
  return {
      Texture("Textures.Posters.Wanted_Notice", D3DFMT_DXT1, ptGlyphs, asOpaque, 64, 128),
      Texture("textures.posters.wanted_notice", D3DFMT_DXT5, ptGlyphs, asInk, 32, 64),
      Texture("Textures.Sky.Overcast", D3DFMT_DXT1, ptNoise, asOpaque, 128, 64),
      Other("Sounds.Rain.Loop01", kUnknownSoundCode, "RIFF"),
  };
}

// Among these, Textures.Misc.Pixel is a 1x1 DXT5 texture whose only level is one 16-byte block.
std::vector<TSampleEntry> Thief3Common() {
  return {
      Texture("Textures.Stone.Castle_Wall", D3DFMT_DXT1, ptBricks, asOpaque, 256, 256),
      Texture("Textures.Banners.Guild_Crest", D3DFMT_DXT3, ptGlyphs, asInk, 64, 128),
      Texture("Textures.Windows.Stained_Glass", D3DFMT_DXT5, ptCircles, asRamp, 128, 64),
      Texture("Textures.Grates.Iron", D3DFMT_DXT1, ptChecker, asCutout, 32, 32),
      Texture("Textures.Candles.Flame", D3DFMT_DXT4, ptCircles, asSoft, 16, 16),
      Texture("Textures.Loot.Coin", D3DFMT_DXT2, ptGradient, asCutout, 4, 4),
      Texture("Textures.Misc.Pixel", D3DFMT_DXT5, ptNoise, asSoft, 1, 1),
      Texture("Textures.Maps.Parchment_Raw", D3DFMT_A8R8G8B8, ptGlyphs, asOpaque, 32, 32),
      MlbReference("Meshes.Furniture.Table_Oak", "Meshes.Furniture.Table_Oak.mlb"),
      Other("Sounds.Guards.Alert01", kUnknownSoundCode, "RIFF"),
      Other("Conversations.Guards.Intro", kUnknownScriptCode, "Line01"),
  };
}

// This database has no sound or script entries.
std::vector<TSampleEntry> Thief3Docks() {
  return {
      Texture("Textures.Wood.Pier_Planks", D3DFMT_DXT1, ptNoise, asOpaque, 128, 128),
      Texture("Textures.Water.Surface", D3DFMT_DXT5, ptCircles, asRamp, 64, 64),
      Texture("Textures.Rope.Coil", D3DFMT_DXT3, ptChecker, asCutout, 16, 16),
      MlbReference("Meshes.Docks.Crate_Small", "Meshes.Docks.Crate_Small.mlb"),
  };
}

}  // namespace

std::vector<TSampleDatabase> SampleDatabases() {
  // Both folders are copied into strings so that + can join them; the resulting paths stay
  // relative to the prefix. DX2 files use .ibd with a 304-byte header, and Thief 3 files use .ibt
  // with a 308-byte header.
  const std::string dx2(kDX2InstallDir), t3(kThief3InstallDir);
  return {
      {dx2 + "Content/DX2/Maps/Common.ibd", kDX2HeaderSize, DX2Common()},
      {dx2 + "Content/DX2/Maps/Training.ibd", kDX2HeaderSize, DX2Training()},
      {dx2 + "Content/DX2/Maps/Seattle.ibd", kDX2HeaderSize, DX2Seattle()},
      {t3 + "Content/T3/Maps/Common.ibt", kThief3HeaderSize, Thief3Common()},
      {t3 + "Content/T3/Maps/Docks.ibt", kThief3HeaderSize, Thief3Docks()},
  };
}

}  // namespace karvel::samplegame
