// The texture engine: textures hold a chain of levels in memory, each level a block of
// zeroed bytes with its own pitch. Nothing renders; the device only creates textures.
#include "pixwell/engine.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <stdexcept>
#include <vector>

namespace pixwell {

// Storage of one level. Pitch is bytes per row. Rows counts block rows for compressed formats and
// texel rows otherwise. Locked is set from LockRect until UnlockRect.
struct TLevelData {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint32_t Pitch = 0;
  std::uint32_t Rows = 0;
  bool Locked = false;
  std::vector<std::uint8_t> Bits;
};

bool IsCompressedFormat(std::uint32_t format) {
  return format == D3DFMT_DXT1 || format == D3DFMT_DXT2 || format == D3DFMT_DXT3 ||
         format == D3DFMT_DXT4 || format == D3DFMT_DXT5;
}

bool IsSupportedFormat(std::uint32_t format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8 || IsCompressedFormat(format);
}

// Counts levels down to 1x1 from the larger side. For 256 x 64, 256 halves eight times, giving 9
// levels; 1x1 gives 1.
std::uint32_t FullChainLevels(std::uint32_t width, std::uint32_t height) {
  std::uint32_t side = std::max(width, height);
  std::uint32_t levels = 1;
  while (side > 1) {
    side >>= 1;
    ++levels;
  }
  return levels;
}

namespace {

// Block bytes of a compressed format; kept here so the engine does not depend on the codec.
std::uint32_t FormatBlockBytes(std::uint32_t format) { return format == D3DFMT_DXT1 ? 8u : 16u; }

// For compressed formats a DXT1 level 10 wide has 3 blocks of 8 bytes, a pitch of 24, and 10 rows
// make 3 block rows. Other formats use 4 bytes a texel with no row padding. Bits starts zeroed.
void LayOutLevel(TLevelData& level, std::uint32_t format, std::uint32_t width,
                 std::uint32_t height) {
  level.Width = width;
  level.Height = height;
  if (IsCompressedFormat(format)) {
    level.Pitch = std::max(1u, (width + 3) / 4) * FormatBlockBytes(format);
    level.Rows = std::max(1u, (height + 3) / 4);
  } else {
    level.Pitch = width * 4;
    level.Rows = height;
  }
  // Sides are at most kMaxTextureSide, so pitch * rows fits easily in size_t.
  level.Bits.assign(static_cast<std::size_t>(level.Pitch) * level.Rows, 0);
}

}  // namespace

// ---- TUnknown ----

std::uint32_t TUnknown::AddRef() { return ++FRefCount; }

// The count is read into a local before any delete, so no member is touched after the object is
// gone.
std::uint32_t TUnknown::Release() {
  const std::uint32_t count = --FRefCount;
  if (count == 0) delete this;
  return count;
}

// ---- TSurface ----

TSurface::TSurface(TTexture* texture, std::uint32_t level) : FTexture(texture), FLevel(level) {
  // Each surface keeps its texture alive until the surface's destructor releases it.
  FTexture->AddRef();
}

TSurface::~TSurface() { FTexture->Release(); }

HRESULT TSurface::GetDesc(D3DSURFACE_DESC* desc) const {
  return FTexture->GetLevelDesc(FLevel, desc);
}

// Locking through a surface shares the texture's per-level lock state.
HRESULT TSurface::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, std::uint32_t flags) {
  return FTexture->LockRect(FLevel, locked, rect, flags);
}

HRESULT TSurface::UnlockRect() { return FTexture->UnlockRect(FLevel); }

// ---- TTexture ----

TTexture::TTexture(std::uint32_t format, std::uint32_t width, std::uint32_t height,
                   std::uint32_t levels)
    : FFormat(format), FLevelCount(levels), FLevels(nullptr) {
  // Allocation failures leave through std::bad_alloc; the device catches it.
  std::vector<TLevelData> built(levels);
  // Each level halves the previous sides, rounding down but never below 1: 5x3, then 2x1, then
  // 1x1.
  for (std::uint32_t i = 0; i < levels; ++i) {
    LayOutLevel(built[i], format, width, height);
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
  // The levels are built in a local vector first, so a throw during layout leaves FLevels null.
  FLevels = new TLevelData[levels];
  std::move(built.begin(), built.end(), FLevels);
}

TTexture::~TTexture() { delete[] FLevels; }

std::uint32_t TTexture::GetLevelCount() const { return FLevelCount; }

// Only Format, Width and Height are written; the other fields of desc keep their values.
HRESULT TTexture::GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const {
  if (level >= FLevelCount || desc == nullptr) return PW_E_INVALIDCALL;
  desc->Format = FFormat;
  desc->Width = FLevels[level].Width;
  desc->Height = FLevels[level].Height;
  return PW_OK;
}

// *surface is cleared before the level check, so it is null on every failure.
HRESULT TTexture::GetSurfaceLevel(std::uint32_t level, TSurface** surface) {
  if (surface == nullptr) return PW_E_INVALIDCALL;
  *surface = nullptr;
  if (level >= FLevelCount) return PW_E_INVALIDCALL;
  try {
    *surface = new TSurface(this, level);
  } catch (const std::bad_alloc&) {
    return PW_E_OUTOFMEMORY;
  }
  return PW_OK;
}

// Only whole-level locks are offered: any rect is refused and flags are ignored. pBits points into
// the level's own storage, and a second lock fails until UnlockRect.
HRESULT TTexture::LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                           std::uint32_t /*flags*/) {
  if (level >= FLevelCount || locked == nullptr || rect != nullptr) return PW_E_INVALIDCALL;
  TLevelData& data = FLevels[level];
  if (data.Locked) return PW_E_INVALIDCALL;
  data.Locked = true;
  locked->Pitch = static_cast<std::int32_t>(data.Pitch);
  locked->pBits = data.Bits.data();
  return PW_OK;
}

// Unlocking a level that is not locked is an error.
HRESULT TTexture::UnlockRect(std::uint32_t level) {
  if (level >= FLevelCount || !FLevels[level].Locked) return PW_E_INVALIDCALL;
  FLevels[level].Locked = false;
  return PW_OK;
}

// Out-of-range levels give 0 or null here rather than an error code.
std::uint32_t TTexture::LevelPitch(std::uint32_t level) const {
  return level < FLevelCount ? FLevels[level].Pitch : 0;
}

std::uint32_t TTexture::LevelRows(std::uint32_t level) const {
  return level < FLevelCount ? FLevels[level].Rows : 0;
}

std::uint8_t* TTexture::LevelBits(std::uint32_t level) {
  return level < FLevelCount ? FLevels[level].Bits.data() : nullptr;
}

const std::uint8_t* TTexture::LevelBits(std::uint32_t level) const {
  return level < FLevelCount ? FLevels[level].Bits.data() : nullptr;
}

// ---- TDevice ----

TDevice* TDevice::Create() {
  // Allocation failure gives null rather than an exception.
  try {
    return new TDevice();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// Sides must be 1 to kMaxTextureSide. A level count of 0 or D3DX_DEFAULT means the full chain, and
// more levels than the chain holds are refused. Usage and pool are ignored.
HRESULT TDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                               std::uint32_t /*usage*/, std::uint32_t format,
                               std::uint32_t /*pool*/, TTexture** texture) {
  if (texture == nullptr) return PW_E_INVALIDCALL;
  *texture = nullptr;
  if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide)
    return PW_E_INVALIDCALL;
  if (!IsSupportedFormat(format)) return PW_E_INVALIDCALL;
  const std::uint32_t chain = FullChainLevels(width, height);
  if (levels == 0 || levels == D3DX_DEFAULT) levels = chain;
  if (levels > chain) return PW_E_INVALIDCALL;
  try {
    *texture = new TTexture(format, width, height, levels);
  } catch (const std::bad_alloc&) {
    return PW_E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    return PW_E_OUTOFMEMORY;
  }
  return PW_OK;
}

}  // namespace pixwell
