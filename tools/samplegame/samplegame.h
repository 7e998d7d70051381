// The sample game generator: a small Deus Ex 2 and Thief 3 install inside a Wine-style
// prefix, and the pieces it is made of (synthetic pictures, texture payloads, database
// files), which tests use to build their own fixtures. Output is deterministic.
// Nothing here throws; failures come back as false with a reason in *error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace karvel::samplegame {

// A picture in A8R8G8B8: one word 0xAARRGGBB per texel, rows top to bottom.
struct TPicture {
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::vector<std::uint32_t> Texels;

  std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return Texels[y * Width + x]; }
};

enum TPattern { ptGradient, ptChecker, ptCircles, ptNoise, ptGlyphs, ptBricks };
enum TAlphaShape {
  asOpaque,  // 255 everywhere
  asRamp,    // 0 at the left edge to 255 at the right
  asCutout,  // 255 inside a disc, 0 outside: one-bit alpha
  asSoft,    // radial fall-off from the centre
  asInk,     // the pattern's own dark parts are opaque, the rest faint
};

// A picture with real structure, the same for the same arguments.
TPicture MakePicture(TPattern pattern, TAlphaShape alpha, std::uint32_t width, std::uint32_t height,
                     std::uint32_t seed);
// The next mip level: width and height shifted right by one, 2x2 box filter.
TPicture HalvePicture(const TPicture& picture);

// Texture payloads as the games lay them out: a 64-byte header (format code at 1, width
// at 17, height at 21), then every level of the walk (W >> k, H >> k both at least 1),
// each followed by a 32-byte gap.
inline constexpr std::size_t kPayloadHeaderSize = 64;
inline constexpr std::size_t kPayloadWidthAt = 17;
inline constexpr std::size_t kPayloadHeightAt = 21;
inline constexpr std::size_t kLevelGap = 32;

// Bytes of one level: max(b, (w / 4) * (h / 4) * b) for DXT (b = 8 for DXT1, else 16),
// w * h * 4 for A8R8G8B8 (code 21).
std::size_t PayloadLevelSize(std::uint32_t formatCode, std::uint32_t width, std::uint32_t height);
std::uint32_t PayloadLevelCount(std::uint32_t width, std::uint32_t height);

// formatCode: DXT1 to DXT5 (compressed level by level from the picture and its halvings)
// or 21 (the texels as they are). Empty for any other code or an empty picture.
std::vector<std::uint8_t> BuildTexturePayload(std::uint32_t formatCode, const TPicture& picture);
// A payload that is not a texture: one byte, the format code, then body.
std::vector<std::uint8_t> BuildOtherPayload(std::uint32_t formatCode, std::string_view body);

struct TSampleEntry {
  std::string Name;
  std::vector<std::uint8_t> Payload;
};

inline constexpr std::size_t kDX2HeaderSize = 304;
inline constexpr std::size_t kThief3HeaderSize = 308;

struct TDatabaseLayout {
  std::size_t HeaderSize = kDX2HeaderSize;
  // 0: payloads back to back after the index. Otherwise payload i starts at
  // first + i * PayloadStride and the file has holes between payloads.
  std::uint64_t PayloadStride = 0;
};

// A database's bytes: the 48-byte file header with the count at 24, the index (DataOffset
// at 4 and the name at 45 of each record, zero-terminated when it fits), the payloads
// back to back. A name longer than HeaderSize - 45 bytes is cut there.
std::vector<std::uint8_t> BuildDatabaseImage(std::size_t headerSize,
                                             const std::vector<TSampleEntry>& entries);
bool WriteDatabase(const std::string& path, const TDatabaseLayout& layout,
                   const std::vector<TSampleEntry>& entries, std::string* error);
bool WriteDatabase(const std::string& path, std::size_t headerSize,
                   const std::vector<TSampleEntry>& entries, std::string* error);
bool WriteFileBytes(const std::string& path, std::string_view bytes, std::string* error);

// The databases of the sample install, relative to the prefix, with their entries.
struct TSampleDatabase {
  std::string RelativePath;
  std::size_t HeaderSize = kDX2HeaderSize;
  std::vector<TSampleEntry> Entries;
};
std::vector<TSampleDatabase> SampleDatabases();

// Install folders inside the prefix, and the registry values that point at them.
inline constexpr std::string_view kDX2InstallDir = "drive_c/Games/Deus Ex Invisible War/";
inline constexpr std::string_view kThief3InstallDir = "drive_c/Games/Thief Deadly Shadows/";

// The login the prefix's user folder is named after: USER, else the password entry.
std::string CurrentLogin();

// Writes the whole prefix (system.reg, user.reg, dosdevices links, both installs, the
// INI files and User.ini in the login's Documents folder). Existing files of the same
// names are replaced; nothing else in the folder is touched.
bool WriteSampleGame(const std::string& prefixDir, const std::string& login, std::string* error);
bool WriteSampleGame(const std::string& prefixDir, std::string* error);

}  // namespace karvel::samplegame
