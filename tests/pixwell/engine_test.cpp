// The texture engine: level chains, refusals, locks and reference counting.
#include "pixwell/engine.h"

#include <gtest/gtest.h>

#include <vector>

using namespace pixwell;

namespace {

// Creates textures through the device's CreateTexture directly, with usage 0 and the managed pool.
struct TEngineFixture : ::testing::Test {
  Ref<TDevice> Device{TDevice::Create()};
  Ref<TTexture> Make(std::uint32_t w, std::uint32_t h, std::uint32_t levels, std::uint32_t format) {
    Ref<TTexture> t;
    EXPECT_EQ(Device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, t.Put()), PW_OK);
    return t;
  }
};

struct TChainCase {
  std::uint32_t Width, Height;
  // Expected width and height of each level, level 0 first.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> Levels;
};

TEST_F(TEngineFixture, FullChainHalvesEachSideDownToOne) {
  // Each side halves, rounding down, and stops at 1. 100x60 gives 50x30, 25x15, 12x7, 6x3, 3x1 and
  // 1x1, seven levels in all. A side that is already 1 stays 1 while the other side halves.
  const std::vector<TChainCase> cases = {
      {256,
       128,
       {{256, 128}, {128, 64}, {64, 32}, {32, 16}, {16, 8}, {8, 4}, {4, 2}, {2, 1}, {1, 1}}},
      {1, 1, {{1, 1}}},
      {5, 3, {{5, 3}, {2, 1}, {1, 1}}},
      {1, 8, {{1, 8}, {1, 4}, {1, 2}, {1, 1}}},
      {100, 60, {{100, 60}, {50, 30}, {25, 15}, {12, 7}, {6, 3}, {3, 1}, {1, 1}}},
  };
  for (const TChainCase& c : cases) {
    // Both 0 and D3DX_DEFAULT ask for the whole chain.
    for (std::uint32_t asked : {0u, D3DX_DEFAULT}) {
      Ref<TTexture> t = Make(c.Width, c.Height, asked, D3DFMT_DXT1);
      ASSERT_TRUE(t);
      ASSERT_EQ(t->GetLevelCount(), c.Levels.size()) << c.Width << "x" << c.Height;
      // FullChainLevels must agree with the level count of the created chain.
      EXPECT_EQ(FullChainLevels(c.Width, c.Height), c.Levels.size());
      for (std::uint32_t k = 0; k < c.Levels.size(); ++k) {
        D3DSURFACE_DESC desc;
        ASSERT_EQ(t->GetLevelDesc(k, &desc), PW_OK);
        EXPECT_EQ(desc.Format, D3DFMT_DXT1);
        EXPECT_EQ(std::make_pair(desc.Width, desc.Height), c.Levels[k]) << "level " << k;
      }
    }
  }
  Ref<TTexture> two = Make(256, 128, 2, D3DFMT_A8R8G8B8);
  EXPECT_EQ(two->GetLevelCount(), 2u);
  D3DSURFACE_DESC desc;
  // Asking for two levels means level 2 does not exist.
  EXPECT_NE(two->GetLevelDesc(2, &desc), PW_OK);
}

TEST_F(TEngineFixture, RefusesBadSizesFormatsAndLevelCounts) {
  struct TBad {
    std::uint32_t W, H, Levels, Format;
  };
  // 256x128 has a nine-level chain, so ten levels are refused.
  const TBad cases[] = {
      {0, 4, 1, D3DFMT_A8R8G8B8},
      {4, 0, 1, D3DFMT_A8R8G8B8},
      {kMaxTextureSide + 1, 4, 1, D3DFMT_DXT1},
      {4, kMaxTextureSide + 1, 1, D3DFMT_DXT5},
      {4, 4, 1, 23},  // a Direct3D format Pixwell does not offer
      {4, 4, 1, D3DFMT_UNKNOWN},
      {256, 128, 10, D3DFMT_A8R8G8B8},  // one more than the chain
  };
  for (const TBad& c : cases) {
    // The sentinel shows that a refusal writes nullptr to the output.
    TTexture* t = reinterpret_cast<TTexture*>(1);
    EXPECT_EQ(Device->CreateTexture(c.W, c.H, c.Levels, 0, c.Format, D3DPOOL_MANAGED, &t),
              PW_E_INVALIDCALL)
        << c.W << "x" << c.H << " levels " << c.Levels << " format " << c.Format;
    EXPECT_EQ(t, nullptr);
  }
}

TEST_F(TEngineFixture, LockGivesThePitchOfTexelOrBlockRows) {
  struct TPitchCase {
    std::uint32_t W, H, Format;
    std::int32_t Pitch;
    std::uint32_t Rows;
  };
  // DXT1 blocks are 8 bytes and DXT3 and DXT5 blocks are 16, one block per 4x4 texels rounded up.
  // So 10x6 is 3 by 2 blocks, with pitch 24 or 48. 32-bit rows are 4 * width with no padding, so 5
  // wide gives 20.
  const TPitchCase cases[] = {
      {10, 6, D3DFMT_DXT1, 24, 2}, {10, 6, D3DFMT_DXT3, 48, 2},    {2, 2, D3DFMT_DXT5, 16, 1},
      {1, 1, D3DFMT_DXT1, 8, 1},   {5, 3, D3DFMT_A8R8G8B8, 20, 3}, {7, 1, D3DFMT_X8R8G8B8, 28, 1},
  };
  for (const TPitchCase& c : cases) {
    Ref<TTexture> t = Make(c.W, c.H, 1, c.Format);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(t->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), PW_OK);
    EXPECT_EQ(locked.Pitch, c.Pitch);
    EXPECT_EQ(t->LevelRows(0), c.Rows);
    // The lock returns the same storage that LevelBits exposes.
    EXPECT_EQ(locked.pBits, t->LevelBits(0));
    // A fresh level is zeroed all the way to its last byte.
    const auto* bits = static_cast<const std::uint8_t*>(locked.pBits);
    // Index pitch * rows - 1 is the level's last byte.
    EXPECT_EQ(bits[static_cast<std::size_t>(c.Pitch) * c.Rows - 1], 0);
    EXPECT_EQ(t->UnlockRect(0), PW_OK);
  }
}

TEST_F(TEngineFixture, LockRefusesPartsOfLevelsAndSecondLocks) {
  Ref<TTexture> t = Make(8, 8, D3DX_DEFAULT, D3DFMT_A8R8G8B8);
  Ref<TSurface> s;
  // Level 1 of the 8x8 chain is 4x4.
  ASSERT_EQ(t->GetSurfaceLevel(1, s.Put()), PW_OK);
  D3DLOCKED_RECT locked;
  const RECT part{0, 0, 2, 2};
  // Only whole levels lock, so a rectangle is refused.
  EXPECT_NE(s->LockRect(&locked, &part, 0), PW_OK);
  EXPECT_NE(s->UnlockRect(), PW_OK);  // nothing locked
  ASSERT_EQ(s->LockRect(&locked, nullptr, 0), PW_OK);
  // Locking the same level again through the texture is refused while the surface holds it.
  EXPECT_NE(t->LockRect(1, &locked, nullptr, 0), PW_OK);
  EXPECT_EQ(t->LockRect(0, &locked, nullptr, 0), PW_OK);  // other levels stay free
  EXPECT_EQ(s->UnlockRect(), PW_OK);
  EXPECT_EQ(t->UnlockRect(0), PW_OK);
  Ref<TSurface> none;
  // The 8x8 chain has levels 0 to 3. Level 4 fails and leaves the Ref empty.
  EXPECT_NE(t->GetSurfaceLevel(4, none.Put()), PW_OK);
  EXPECT_FALSE(none);
}

TEST_F(TEngineFixture, SurfaceKeepsItsTextureAlive) {
  TTexture* t = nullptr;
  ASSERT_EQ(Device->CreateTexture(4, 4, 0, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &t), PW_OK);
  TSurface* s = nullptr;
  // The 4x4 chain is 4x4, 2x2 and 1x1, so level 2 is 1 wide.
  ASSERT_EQ(t->GetSurfaceLevel(2, &s), PW_OK);
  EXPECT_EQ(t->AddRef(), 3u);  // creator, surface, this call
  EXPECT_EQ(t->Release(), 2u);
  EXPECT_EQ(t->Release(), 1u);  // the surface still holds it
  D3DSURFACE_DESC desc;
  ASSERT_EQ(s->GetDesc(&desc), PW_OK);
  EXPECT_EQ(desc.Width, 1u);
  EXPECT_EQ(s->Texture(), t);
  EXPECT_EQ(s->Release(), 0u);  // frees the surface and then the texture (ASan watches)
}

}  // namespace
