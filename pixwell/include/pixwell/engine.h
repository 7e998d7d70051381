// Pixwell's texture engine: the device that creates textures, textures with a chain of
// levels in one pixel format, level surfaces that can be described and locked, and
// reference counting. Nothing renders; the device is only a factory of textures.
#pragma once

#include <cstdint>
#include <utility>

#if defined(PIXWELL_BUILDING)
#define PIXWELL_API __attribute__((visibility("default")))
#else
#define PIXWELL_API
#endif

namespace pixwell {

using HRESULT = std::int32_t;

// Result codes. Zero is success; every caller treats any other value as failure.
inline constexpr HRESULT PW_OK = 0;
inline constexpr HRESULT PW_E_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);  // bad argument
inline constexpr HRESULT PW_E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT PW_E_NOTFOUND = static_cast<HRESULT>(0x88760866u);      // file missing
inline constexpr HRESULT PW_E_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);   // corrupt file
inline constexpr HRESULT PW_E_NOTSUPPORTED = static_cast<HRESULT>(0x88760B5Au);  // unknown format
inline constexpr HRESULT PW_E_WRITEFAULT = static_cast<HRESULT>(0x8007001Du);    // file not written
inline constexpr HRESULT PW_E_FAIL = static_cast<HRESULT>(0x80004005u);          // anything else

// Pixel formats, with the Direct3D 8 numbers.
inline constexpr std::uint32_t MakeFourCC(char a, char b, char c, char d) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}
inline constexpr std::uint32_t D3DFMT_UNKNOWN = 0;
inline constexpr std::uint32_t D3DFMT_A8R8G8B8 = 21;
inline constexpr std::uint32_t D3DFMT_X8R8G8B8 = 22;
inline constexpr std::uint32_t D3DFMT_DXT1 = MakeFourCC('D', 'X', 'T', '1');
inline constexpr std::uint32_t D3DFMT_DXT2 = MakeFourCC('D', 'X', 'T', '2');
inline constexpr std::uint32_t D3DFMT_DXT3 = MakeFourCC('D', 'X', 'T', '3');
inline constexpr std::uint32_t D3DFMT_DXT4 = MakeFourCC('D', 'X', 'T', '4');
inline constexpr std::uint32_t D3DFMT_DXT5 = MakeFourCC('D', 'X', 'T', '5');

inline constexpr std::uint32_t D3DPOOL_MANAGED = 1;
inline constexpr std::uint32_t D3DLOCK_READONLY = 0x10;
inline constexpr std::uint32_t D3DX_DEFAULT = 0xFFFFFFFFu;
inline constexpr std::uint32_t D3DX_FILTER_NONE = 1;
inline constexpr std::uint32_t D3DXIFF_DDS = 4;

// Largest side of a texture or picture that Pixwell accepts.
inline constexpr std::uint32_t kMaxTextureSide = 16384;

PIXWELL_API bool IsCompressedFormat(std::uint32_t format);
PIXWELL_API bool IsSupportedFormat(std::uint32_t format);  // 21, 22, DXT1 to DXT5

struct D3DSURFACE_DESC {
  std::uint32_t Format = D3DFMT_UNKNOWN;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
};

struct D3DLOCKED_RECT {
  std::int32_t Pitch = 0;  // bytes between rows; for DXT, between rows of 4x4 blocks
  void* pBits = nullptr;
};

struct RECT {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
};

// Base of the reference-counted objects. A new object starts with one reference.
class PIXWELL_API TUnknown {
 public:
  TUnknown(const TUnknown&) = delete;
  TUnknown& operator=(const TUnknown&) = delete;
  std::uint32_t AddRef();
  std::uint32_t Release();  // destroys the object when the count reaches 0

 protected:
  TUnknown() = default;
  virtual ~TUnknown() = default;

 private:
  std::uint32_t FRefCount = 1;
};

class TTexture;

// One level of a texture. Holds a reference to its texture.
class PIXWELL_API TSurface final : public TUnknown {
 public:
  HRESULT GetDesc(D3DSURFACE_DESC* desc) const;
  // Whole level only: rect must be null. Fails when the level is already locked.
  HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, std::uint32_t flags);
  HRESULT UnlockRect();
  TTexture* Texture() const { return FTexture; }
  std::uint32_t Level() const { return FLevel; }

 private:
  friend class TTexture;
  TSurface(TTexture* texture, std::uint32_t level);
  ~TSurface() override;
  TTexture* FTexture;
  std::uint32_t FLevel;
};

struct TLevelData;

class PIXWELL_API TTexture final : public TUnknown {
 public:
  std::uint32_t GetLevelCount() const;
  std::uint32_t GetFormat() const { return FFormat; }
  HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) const;
  HRESULT GetSurfaceLevel(std::uint32_t level, TSurface** surface);
  HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                   std::uint32_t flags);
  HRESULT UnlockRect(std::uint32_t level);

  // Bytes of one level and its pitch, as laid out in memory (no lock needed for
  // Pixwell's own readers and writers).
  std::uint32_t LevelPitch(std::uint32_t level) const;
  std::uint32_t LevelRows(std::uint32_t level) const;  // rows of texels, or of blocks for DXT
  std::uint8_t* LevelBits(std::uint32_t level);
  const std::uint8_t* LevelBits(std::uint32_t level) const;

 private:
  friend class TDevice;
  TTexture(std::uint32_t format, std::uint32_t width, std::uint32_t height, std::uint32_t levels);
  ~TTexture() override;
  std::uint32_t FFormat;
  std::uint32_t FLevelCount;
  TLevelData* FLevels;
};

// The factory of textures (stands where the Direct3D 8 device stood).
class PIXWELL_API TDevice final : public TUnknown {
 public:
  static TDevice* Create();  // new device with one reference
  // levels 0 or D3DX_DEFAULT: the full chain, floor(log2(max(w, h))) + 1 levels.
  // Fails with PW_E_INVALIDCALL for a zero or oversized side, an unknown format or
  // more levels than the full chain; PW_E_OUTOFMEMORY when the memory is not there.
  HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                        std::uint32_t usage, std::uint32_t format, std::uint32_t pool,
                        TTexture** texture);

 private:
  TDevice() = default;
  ~TDevice() override = default;
};

// Level count of the full chain for a texture of w x h.
PIXWELL_API std::uint32_t FullChainLevels(std::uint32_t width, std::uint32_t height);

// Owning handle: releases its reference on every path.
template <class T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* adopted) : FPtr(adopted) {}
  Ref(const Ref& other) : FPtr(other.FPtr) {
    if (FPtr) FPtr->AddRef();
  }
  Ref(Ref&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
  Ref& operator=(Ref other) noexcept {
    std::swap(FPtr, other.FPtr);
    return *this;
  }
  ~Ref() { Reset(); }
  void Reset() {
    if (FPtr) std::exchange(FPtr, nullptr)->Release();
  }
  // Hands the reference to the caller; the handle is empty afterwards.
  T* Detach() { return std::exchange(FPtr, nullptr); }
  T* Get() const { return FPtr; }
  T* operator->() const { return FPtr; }
  explicit operator bool() const { return FPtr != nullptr; }
  // For out-pointers: releases what is held and hands out the slot.
  T** Put() {
    Reset();
    return &FPtr;
  }

 private:
  T* FPtr = nullptr;
};

}  // namespace pixwell
