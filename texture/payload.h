// The texture payload inside a database entry and the two staging files built from it.
//
// A payload is a 64-byte header (format code at 1, width at 17, height at 21, all
// little-endian) followed by the levels of the level walk, each followed by a 32-byte
// gap. The walk covers W >> k x H >> k for k = 0, 1, ... while both sides are >= 1.
// A DXT level of w x h takes max(b, (w / 4) * (h / 4) * b) bytes (b = 8 for DXT1, 16 for
// the others); a raw A8R8G8B8 level takes w * h * 4. All sizes are 64-bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "pixwell/engine.h"
#include "platform/messages.h"
#include "texture/textureops.h"

namespace karvel {

inline constexpr std::size_t kPayloadHeaderSize = 64;
inline constexpr std::size_t kPayloadFormatAt = 1;
inline constexpr std::size_t kPayloadWidthAt = 17;
inline constexpr std::size_t kPayloadHeightAt = 21;
inline constexpr std::uint64_t kLevelGap = 32;
inline constexpr std::int32_t kMaxPayloadSide = 16384;
inline constexpr std::uint32_t kRawFormatCode = 21;  // A8R8G8B8

struct TPayloadHeader {
  std::uint32_t FormatCode = 0;
  std::int32_t Width = 0;
  std::int32_t Height = 0;
};

// Reads the three fields of a payload header. False when fewer than 64 bytes are given.
bool ReadPayloadHeader(std::span<const std::uint8_t> bytes, TPayloadHeader& header);

// Compression index 0..4 for "DXT1".."DXT5"; -1 for any other code.
int CompressionIndex(std::uint32_t formatCode);
// The DXT format of a compression index (0..4); D3DFMT_UNKNOWN otherwise.
std::uint32_t CompressedFormatOfIndex(int index);
// Block bytes of a DXT code (8 or 16); 0 for any other code.
std::uint32_t BlockBytesOfCode(std::uint32_t formatCode);

// A header that can be staged: a DXT1..DXT5 code and 1 <= width, height <= 16384.
// With allowRaw, code 21 (the raw 32-bit kind) passes as well. On refusal, reason says
// why in words ("width 0 is outside 1 to 16384", ...).
bool CheckPayloadHeader(const TPayloadHeader& header, std::string& reason, bool allowRaw = false);

// The level-size rule for a block size b (8 or 16); b == 0 means the raw 32-bit format.
std::uint64_t LevelSize(std::uint32_t blockBytes, std::int64_t width, std::int64_t height);

// The levels of the walk with their byte positions, counted from the first byte of
// level 0 (payload offset + 64). Empty when a side is below 1.
struct TPayloadLevel {
  std::uint32_t Index = 0;
  std::uint32_t Width = 0;
  std::uint32_t Height = 0;
  std::uint64_t Offset = 0;  // from the first byte of level 0
  std::uint64_t Size = 0;    // level data without its gap
};
std::vector<TPayloadLevel> LevelWalk(std::uint32_t blockBytes, std::int64_t width,
                                     std::int64_t height);

// The number of levels in the walk (256 x 256: 9; 256 x 64: 7); 0 for a side below 1.
int MipLevelCount(std::int64_t width, std::int64_t height);
// Sum over the walk of (level size + 32); 0 for a side below 1.
std::uint64_t PayloadSize(std::uint32_t blockBytes, std::int64_t width, std::int64_t height);

// Trace lines of the payload reader ("Mip map levels: %d", "Mipmap %d offset: ...",
// "bytes read: %d"). The core has no logging of its own: the window routes them to the
// logging category karvel.texture by setting a sink; with none set they go nowhere.
using TTextureTraceSink = std::function<void(const std::string& line)>;
void SetTextureTraceSink(TTextureTraceSink sink);
void TextureTrace(const std::string& line);

// Fills one level of a DXT texture from payload bytes. data runs from the level's first
// byte to the end of what was read; the level's ceil(w/4) x ceil(h/4) blocks are copied
// from as many of the level-size rule's bytes as data holds into a zeroed buffer, so
// nothing is read past data. Returns the bytes the level takes in the payload (the
// level-size rule), 0 on failure.
std::uint64_t LoadPayloadLevel(pixwell::TTexture* texture, std::uint32_t level,
                               std::span<const std::uint8_t> data);

// A DXT texture of width x height with the full chain (compression index 0..4), every
// level of the walk filled from levels (the bytes from the first byte of level 0).
// False (no message) when the texture cannot be made or a level cannot be filled.
bool BuildTextureFromPayload(TTextureOps& ops, pixwell::Ref<pixwell::TTexture>& texture,
                             int compressionIndex, std::span<const std::uint8_t> levels,
                             std::int32_t width, std::int32_t height);

// The staging files of this process in the private cache folder: "karvel-<pid>.tmp" (the
// preview file) and "karvel-<pid>.dds" (the compressed texture as stored). "" when the
// cache folder cannot be made. Both are removed when the program ends (and by
// RemoveStagingFiles).
std::string PreviewTempFileName();
std::string StagingDdsFileName();
void RemoveStagingFiles();
// The copy of the last imported texture, "karvel-<pid>-import.dds" in the same folder
// (kept for looking at what an import wrote; nothing reads it). "" as above.
std::string ImportCopyFileName();
// Writes a texture as a staging DDS file: a new file renamed over the old one, without
// fsync (private files, rebuilt on demand). False when it cannot be written.
bool SaveStagingDds(pixwell::TTexture* texture, const std::string& file);

// Stages the DXT entry whose payload starts at dataOffset: reads the header and the
// level chain (a payload cut short by the end of the file reads as zeros), writes the
// compressed texture and its A8R8G8B8 decode (MipLevelCount levels) to the staging
// files, each through a new file renamed over the old, and sets previewFile. False when
// anything fails; messages (through ops.Messages()): "Error: FILE could not be opened
// for reading" for a database that cannot be opened, and one message in the whole run
// when the cache folder cannot be made (every preview fails then; one box is enough). A header that
// fails CheckPayloadHeader fails before anything is allocated or written. previewFile is unchanged
// on failure.
bool LoadPreviewTexture(TTextureOps& ops, const std::string& databaseFile, std::int64_t dataOffset,
                        std::string& previewFile);

// The DDS header's mip count: bytes 24..27 of the 124-byte header when its flags word has
// bit 0 set, else 0; -1 unless "DDS " and all 128 bytes are there. The file form shows
// "Error: FILE could not be opened" when the file cannot be opened, and gives -1.
int ReadDdsMipCount(std::span<const std::uint8_t> bytes);
int ReadDdsMipCount(IMessages& messages, const std::string& fileName);

}  // namespace karvel
