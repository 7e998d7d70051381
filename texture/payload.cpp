/*
 * Turns a texture payload stored in a database entry into preview files. ReadPayload reads the
 * 64-byte header and the level chain, BuildTextureFromPayload fills a DXT texture level by level
 * along LevelWalk, and SaveStagingDds writes that texture and its A8R8G8B8 copy as DDS files named
 * per process. The reader and the loader share the size rules (LevelSize, LevelWalk, PayloadSize,
 * MipLevelCount), so the byte positions each computes agree. Staging names go into one
 * process-wide set that an atexit handler empties, and trace lines go through one optional sink
 * guarded by a mutex.
 */
#include "texture/payload.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <set>
#include <utility>

#include "pixwell/pixwell.h"
#include "platform/environment.h"
#include "platform/paths.h"
#include "resdb/dbfile.h"
#include "resdb/journal.h"
#include "resdb/lereader.h"
#include "texture/atomicfile.h"

namespace karvel {

using pixwell::Ref;
using pixwell::TSurface;
using pixwell::TTexture;

namespace {

// Added to a level's distance from level 0 in the trace lines: the figure the games'
// own tools print, kept so traces compare line for line.
constexpr std::uint64_t kTraceOffsetBase = 0x123840;
constexpr std::size_t kDdsHeaderEnd = 128;  // "DDS " and the 124-byte header
// Byte offsets of the flags word and the mip count, counted from the magic; ReadDdsMipCount reads
// them back from these same offsets.
constexpr std::size_t kDdsFlagsAt = 8;
constexpr std::size_t kDdsMipCountAt = 28;

// Function-local statics, so the mutex and the sink exist on first use, whatever order other
// files' statics are built in.
std::mutex& TraceMutex() {
  static std::mutex mutex;
  return mutex;
}

TTextureTraceSink& TraceSink() {
  static TTextureTraceSink sink;
  return sink;
}

bool TraceOn() {
  std::lock_guard lock(TraceMutex());
  return static_cast<bool>(TraceSink());
}

// Asks for the sink before formatting, so no text is built when nobody listens; snprintf cuts a
// line longer than 159 characters.
template <class... TArgs>
void Tracef(const char* format, TArgs... args) {
  if (!TraceOn()) return;
  char line[160];
  std::snprintf(line, sizeof line, format, args...);
  TextureTrace(line);
}

// Ceil of a side in 4x4 blocks, never below one block.
std::uint64_t BlocksOf(std::uint32_t side) { return std::max<std::uint64_t>(1, (side + 3) / 4); }

// The names handed out this run, removed when the program ends.
struct TStagingNames {
  std::mutex Mutex;
  std::set<std::string> Names;
};

TStagingNames& StagingNames() {
  static TStagingNames names;
  return names;
}

// A staging file of this process: per-process names, so two windows, or the window and
// karvel-cli, never share one.
std::string StagingName(const char* extension) {
  // An empty folder means the cache folder could not be made: the caller gets "" and nothing is
  // registered for removal.
  const std::string folder = EnsureCacheFolder(CurrentEnvironment());
  if (folder.empty()) return {};
  // Example: pid 4321 with ".dds" gives <folder>karvel-4321.dds. The same extension gives the same
  // name on every call, and the set keeps it once.
  const std::string name = folder + "karvel-" + std::to_string(::getpid()) + extension;
  TStagingNames& names = StagingNames();  // constructed before atexit: outlives the handler
  static std::once_flag registered;
  // The handler is registered on the first name only; later calls just add to the set.
  std::call_once(registered, [] { std::atexit(RemoveStagingFiles); });
  std::lock_guard lock(names.Mutex);
  names.Names.insert(name);
  return name;
}

// One message for the whole run: a preview on every arrow key would repeat it endlessly.
void ReportNoCacheFolder(IMessages& messages) {
  static std::once_flag reported;
  // Only the first call's messages object is used; later calls, even with another object, show
  // nothing.
  std::call_once(reported, [&] {
    // CacheFolder may itself be empty, and the text then names ~/.cache/karvel/ instead.
    const std::string folder = CacheFolder(CurrentEnvironment());
    messages.Error("Error: the cache folder " +
                   (folder.empty() ? std::string("~/.cache/karvel/") : folder) +
                   " could not be created; textures cannot be previewed");
  });
}

// The header and as much of the level chain as the file holds (at most PayloadSize).
bool ReadPayload(TReadOnlyFile& file, std::int64_t dataOffset, TPayloadHeader& header,
                 std::vector<std::uint8_t>& levels) {
  // A negative offset cannot be a file position, so it fails before any read.
  if (dataOffset < 0) return false;
  std::uint8_t bytes[kPayloadHeaderSize];
  const auto offset = static_cast<std::uint64_t>(dataOffset);
  if (file.ReadAt(offset, bytes) != kPayloadHeaderSize || !ReadPayloadHeader(bytes, header))
    return false;
  std::string reason;
  if (!CheckPayloadHeader(header, reason)) {
    TextureTrace("Payload refused: " + reason);
    return false;
  }
  // wanted is the whole chain with its gaps. For example, a 256 x 256 DXT1 header gives 43704
  // level bytes plus nine 32-byte gaps, 43992 in all.
  const std::uint64_t wanted =
      PayloadSize(BlockBytesOfCode(header.FormatCode), header.Width, header.Height);
  // Read in steps so that a header claiming far more than the file holds costs only
  // what is there; the levels past the end then load as zeros.
  constexpr std::size_t kStep = std::size_t{16} << 20;
  try {
    while (levels.size() < wanted) {
      const std::size_t have = levels.size();
      const std::size_t step =
          static_cast<std::size_t>(std::min<std::uint64_t>(kStep, wanted - have));
      // The buffer grows at most 16 MiB ahead of the data and is cut back to what ReadAt returned.
      // A file that ends early therefore leaves levels shorter than wanted, and the loop stops at
      // the first short read.
      levels.resize(have + step);
      const std::size_t got =
          file.ReadAt(offset + kPayloadHeaderSize + have, {levels.data() + have, step});
      levels.resize(have + got);
      if (got < step) break;
    }
  } catch (const std::bad_alloc&) {
    // Allocation failure shows only as false; LoadPreviewTexture adds no message for it.
    return false;
  }
  return true;
}

}  // namespace

namespace {

// Stores value little-endian, lowest byte first, whatever the host byte order.
void PutLE(std::uint8_t* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// "DDS " and the 124-byte header of a texture in a DXT format or A8R8G8B8, the layout
// every DDS reader (Pixwell's included) takes.
std::array<std::uint8_t, kDdsHeaderEnd> DdsHeader(std::uint32_t format, std::uint32_t width,
                                                  std::uint32_t height, std::uint32_t levels) {
  // h starts zeroed, so every field not set below (depth, reserved words, the second caps word)
  // stays 0.
  std::array<std::uint8_t, kDdsHeaderEnd> h{};
  const bool compressed = BlockBytesOfCode(format) != 0;
  // For DXT this is one row of blocks, e.g. 256 wide DXT1 gives 64 blocks x 8 = 512 bytes; for
  // A8R8G8B8 it is width x 4.
  const std::uint64_t rowBytes =
      compressed ? BlocksOf(width) * BlockBytesOfCode(format) : std::uint64_t{width} * 4;
  PutLE(&h[0], pixwell::MakeFourCC('D', 'D', 'S', ' '));
  PutLE(&h[4], 124);
  // caps, height, width, pixel format, mip count; linear size or pitch
  PutLE(&h[kDdsFlagsAt], 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000 | (compressed ? 0x80000 : 0x8));
  PutLE(&h[12], height);
  PutLE(&h[16], width);
  // Compressed files carry the size of the whole top level here (512 x 64 = 32768 for 256 x 256
  // DXT1); raw files carry the row pitch, to match the linear-size or pitch flag set above.
  PutLE(&h[20], static_cast<std::uint32_t>(compressed ? rowBytes * BlocksOf(height) : rowBytes));
  PutLE(&h[kDdsMipCountAt], levels);
  PutLE(&h[76], 32);  // pixel format size
  // A DXT texture writes its format value into the FourCC slot; the raw kind gives 32-bit masks
  // for red, green, blue and alpha instead.
  if (compressed) {
    PutLE(&h[80], 0x4);  // FourCC
    PutLE(&h[84], format);
  } else {
    PutLE(&h[80], 0x40 | 0x1);  // RGB with alpha
    PutLE(&h[88], 32);
    PutLE(&h[92], 0x00FF0000);
    PutLE(&h[96], 0x0000FF00);
    PutLE(&h[100], 0x000000FF);
    PutLE(&h[104], 0xFF000000);
  }
  PutLE(&h[108], 0x1000 | (levels > 1 ? 0x8 | 0x400000 : 0));  // texture; complex, mip map
  return h;
}

}  // namespace

// Staging files are private, per-process and rebuilt on every preview: the rename keeps
// them whole for readers, and an fsync (tens of milliseconds for a large texture) would
// buy nothing. The levels go out straight from the texture, so the picture is never
// copied whole on the way.
bool SaveStagingDds(pixwell::TTexture* texture, const std::string& file) {
  pixwell::D3DSURFACE_DESC top;
  // DdsHeader can describe only a DXT or A8R8G8B8 top level. Any other format, a null texture or
  // an empty name returns false before a file is opened.
  if (texture == nullptr || file.empty() || texture->GetLevelDesc(0, &top) != pixwell::PW_OK ||
      (BlockBytesOfCode(top.Format) == 0 && top.Format != pixwell::D3DFMT_A8R8G8B8))
    return false;
  TAtomicFile out(file);
  const auto header = DdsHeader(top.Format, top.Width, top.Height, texture->GetLevelCount());
  out.Write(header.data(), header.size());
  for (std::uint32_t k = 0; k < texture->GetLevelCount(); ++k) {
    pixwell::D3DSURFACE_DESC desc;
    texture->GetLevelDesc(k, &desc);
    const std::uint32_t block = BlockBytesOfCode(desc.Format);
    // The same row rule as DdsHeader, applied per level: a 2 x 2 DXT1 level still writes one
    // 8-byte block row.
    const std::size_t rowBytes = block != 0 ? BlocksOf(desc.Width) * block : desc.Width * 4u;
    const std::size_t rows = block != 0 ? BlocksOf(desc.Height) : desc.Height;
    const std::size_t pitch = texture->LevelPitch(k);
    // If a level's pitch or row count is smaller than what the file needs, the copy would read
    // past the locked memory; writing stops instead and false is returned before Commit.
    if (pitch < rowBytes || texture->LevelRows(k) < rows) return false;
    // Rows are written one at a time so that pitch padding in the texture's memory never reaches
    // the file.
    for (std::size_t y = 0; y < rows; ++y) out.Write(texture->LevelBits(k) + y * pitch, rowBytes);
  }
  std::string reason;
  if (out.Commit(false, reason)) return true;
  TextureTrace("Staging file not written: " + reason);
  return false;
}

bool ReadPayloadHeader(std::span<const std::uint8_t> bytes, TPayloadHeader& header) {
  // The length check lets the three optionals below be dereferenced: the last field ends at byte
  // 24 of 64.
  if (bytes.size() < kPayloadHeaderSize) return false;
  const TLEReader reader(bytes);
  header.FormatCode = *reader.U32(kPayloadFormatAt);
  header.Width = *reader.I32(kPayloadWidthAt);
  header.Height = *reader.I32(kPayloadHeightAt);
  return true;
}

int CompressionIndex(std::uint32_t formatCode) {
  // The position in this list is the index, 0 for DXT1 to 4 for DXT5; BlockBytesOfCode relies on
  // index 0 being the only 8-byte format.
  constexpr std::uint32_t kCodes[] = {pixwell::D3DFMT_DXT1, pixwell::D3DFMT_DXT2,
                                      pixwell::D3DFMT_DXT3, pixwell::D3DFMT_DXT4,
                                      pixwell::D3DFMT_DXT5};
  for (int i = 0; i < 5; ++i)
    if (kCodes[i] == formatCode) return i;
  return -1;
}

std::uint32_t CompressedFormatOfIndex(int index) {
  constexpr std::uint32_t kCodes[] = {pixwell::D3DFMT_DXT1, pixwell::D3DFMT_DXT2,
                                      pixwell::D3DFMT_DXT3, pixwell::D3DFMT_DXT4,
                                      pixwell::D3DFMT_DXT5};
  return index >= 0 && index < 5 ? kCodes[index] : pixwell::D3DFMT_UNKNOWN;
}

std::uint32_t BlockBytesOfCode(std::uint32_t formatCode) {
  const int index = CompressionIndex(formatCode);
  if (index < 0) return 0;
  // DXT1 blocks take 8 bytes; DXT2 to DXT5 take 16.
  return index == 0 ? 8 : 16;
}

bool CheckPayloadHeader(const TPayloadHeader& header, std::string& reason, bool allowRaw) {
  // Code 21 passes only when the caller asks for it. LoadPreviewTexture uses the default, so it
  // stages DXT only.
  if (CompressionIndex(header.FormatCode) < 0 &&
      !(allowRaw && header.FormatCode == kRawFormatCode)) {
    char text[64];
    // The longest message is 46 characters, well inside the 64-byte buffer.
    std::snprintf(text, sizeof text, "format code 0x%08X is not a texture format",
                  static_cast<unsigned>(header.FormatCode));
    reason = text;
    return false;
  }
  for (const auto& [what, side] : {std::pair{"width", header.Width}, {"height", header.Height}}) {
    // Example: a width of 20000 gives "width 20000 is outside 1 to 16384". Width is checked first,
    // so a header bad on both sides names only the width.
    if (side < 1 || side > kMaxPayloadSide) {
      reason = std::string(what) + " " + std::to_string(side) + " is outside 1 to " +
               std::to_string(kMaxPayloadSide);
      return false;
    }
  }
  return true;
}

std::uint64_t LevelSize(std::uint32_t blockBytes, std::int64_t width, std::int64_t height) {
  // Zero or negative sides give 0. LevelWalk never passes them, since it stops before a side
  // shifts to 0.
  if (width < 1 || height < 1) return 0;
  const auto w = static_cast<std::uint64_t>(width);
  const auto h = static_cast<std::uint64_t>(height);
  if (blockBytes == 0) return w * h * 4;
  // Sides are divided down, not rounded up: 6 x 6 DXT5 gives 1 x 1 x 16 = 16 bytes. A side under 4
  // gives 0 blocks, which the max lifts to one block.
  return std::max<std::uint64_t>(blockBytes, (w / 4) * (h / 4) * blockBytes);
}

std::vector<TPayloadLevel> LevelWalk(std::uint32_t blockBytes, std::int64_t width,
                                     std::int64_t height) {
  std::vector<TPayloadLevel> walk;
  std::uint64_t offset = 0;
  // Stops when either side shifts to 0, or after 63 levels, which keeps the shift in range for 64
  // bits. For example, 8 x 4 DXT1 gives three levels: 8 x 4 (16 bytes, offset 0), 4 x 2 (8 bytes,
  // offset 48) and 2 x 1 (8 bytes, offset 88).
  for (std::uint32_t k = 0; k < 63 && (width >> k) >= 1 && (height >> k) >= 1; ++k) {
    TPayloadLevel level;
    level.Index = k;
    // The sides come from 64-bit values, so they are clamped to fit the 32-bit fields.
    level.Width = static_cast<std::uint32_t>(std::min<std::int64_t>(width >> k, UINT32_MAX));
    level.Height = static_cast<std::uint32_t>(std::min<std::int64_t>(height >> k, UINT32_MAX));
    level.Offset = offset;
    level.Size = LevelSize(blockBytes, width >> k, height >> k);
    // Each offset skips the previous level and its 32-byte gap.
    offset += level.Size + kLevelGap;
    walk.push_back(level);
  }
  return walk;
}

int MipLevelCount(std::int64_t width, std::int64_t height) {
  // Uses the same stop rule as LevelWalk, so the count equals that walk's length.
  int count = 0;
  while (count < 63 && (width >> count) >= 1 && (height >> count) >= 1) ++count;
  return count;
}

std::uint64_t PayloadSize(std::uint32_t blockBytes, std::int64_t width, std::int64_t height) {
  // The 8 x 4 DXT1 walk above sums to 16 + 8 + 8 plus three gaps, 128 bytes.
  std::uint64_t size = 0;
  for (const TPayloadLevel& level : LevelWalk(blockBytes, width, height))
    size += level.Size + kLevelGap;
  return size;
}

void SetTextureTraceSink(TTextureTraceSink sink) {
  std::lock_guard lock(TraceMutex());
  TraceSink() = std::move(sink);
}

void TextureTrace(const std::string& line) {
  // The sink is copied under the lock and called after the lock is released. A sink may therefore
  // trace again or replace itself without blocking on the non-recursive mutex.
  TTextureTraceSink sink;
  {
    std::lock_guard lock(TraceMutex());
    sink = TraceSink();
  }
  if (sink) sink(line);
}

std::uint64_t LoadPayloadLevel(TTexture* texture, std::uint32_t level,
                               std::span<const std::uint8_t> data) {
  if (texture == nullptr) return 0;
  Ref<TSurface> surface;
  pixwell::D3DSURFACE_DESC desc;
  if (texture->GetSurfaceLevel(level, surface.Put()) != pixwell::PW_OK ||
      surface->GetDesc(&desc) != pixwell::PW_OK)
    return 0;
  const std::uint32_t block = BlockBytesOfCode(desc.Format);
  // Only DXT levels load here; any other format yields 0, which the caller treats as failure.
  if (block == 0) return 0;
  // size is what the level takes in the payload: the figure returned and added to the caller's
  // position.
  const std::uint64_t size = LevelSize(block, desc.Width, desc.Height);
  // Whole blocks, one block row a pitch: a level narrower or lower than 4 texels, or one
  // whose sides are not multiples of 4, holds fewer bytes than its block grid, and what
  // the payload lacks reads as zeros.
  const std::uint64_t pitch = BlocksOf(desc.Width) * block;
  const std::uint64_t grid = pitch * BlocksOf(desc.Height);
  const std::uint8_t* source = data.data();
  std::vector<std::uint8_t> padded;
  // Example: a 6 x 6 DXT5 level has size 16 but a 2 x 2 block grid of 64 bytes, so the 16 payload
  // bytes go into a zeroed 64-byte buffer. A level cut off by the end of the read gets only what
  // data holds, and an empty data gives all zeros.
  if (data.size() < grid || size < grid) {
    padded.assign(static_cast<std::size_t>(grid), 0);
    const std::size_t copied = static_cast<std::size_t>(std::min<std::uint64_t>(size, data.size()));
    if (copied > 0) std::copy_n(data.data(), copied, padded.begin());
    source = padded.data();
  }
  const pixwell::RECT rect{0, 0, static_cast<std::int32_t>(desc.Width),
                           static_cast<std::int32_t>(desc.Height)};
  if (BD3DXLoadSurfaceFromMemory(surface.Get(), nullptr, &rect, source, desc.Format,
                                 static_cast<std::uint32_t>(pitch), nullptr, &rect,
                                 pixwell::D3DX_FILTER_NONE, 0) != pixwell::PW_OK)
    return 0;
  return size;
}

bool BuildTextureFromPayload(TTextureOps& ops, Ref<TTexture>& texture, int compressionIndex,
                             std::span<const std::uint8_t> levels, std::int32_t width,
                             std::int32_t height) {
  const std::uint32_t format = CompressedFormatOfIndex(compressionIndex);
  // Cleared first, so a refused index or size leaves the reference empty.
  texture.Reset();
  if (format == pixwell::D3DFMT_UNKNOWN || width < 1 || height < 1 || width > kMaxPayloadSide ||
      height > kMaxPayloadSide)
    return false;
  // D3DX_DEFAULT is the level-count argument, and the walk below fills each level. A level the
  // texture cannot hand out makes LoadPayloadLevel return 0, and the build fails.
  if (BD3DXCreateTexture(ops.Device(), static_cast<std::uint32_t>(width),
                         static_cast<std::uint32_t>(height), pixwell::D3DX_DEFAULT, 0, format,
                         pixwell::D3DPOOL_MANAGED, texture.Put()) != pixwell::PW_OK)
    return false;
  Tracef("Mip map levels: %d", static_cast<int>(texture->GetLevelCount()));
  std::uint64_t position = 0;
  for (const TPayloadLevel& level : LevelWalk(BlockBytesOfCode(format), width, height)) {
    // The printed offset is the running position plus kTraceOffsetBase. It equals level.Offset
    // plus that base, because read below is the same LevelSize the walk used.
    Tracef("Mipmap %d offset: 0x%08" PRIx64 " (%d x %d)", static_cast<int>(level.Index),
           position + kTraceOffsetBase, static_cast<int>(level.Width),
           static_cast<int>(level.Height));
    // Once position passes the bytes read, the level gets an empty span and loads as zeros instead
    // of failing.
    const std::span<const std::uint8_t> data =
        position < levels.size() ? levels.subspan(static_cast<std::size_t>(position))
                                 : std::span<const std::uint8_t>{};
    const std::uint64_t read = LoadPayloadLevel(texture.Get(), level.Index, data);
    if (read == 0) return false;
    Tracef("bytes read: %" PRIu64, read);
    // Advances past the level and its 32-byte gap.
    position += read + kLevelGap;
  }
  return true;
}

// All three names share the cache folder and the per-process prefix; only the extension differs.
std::string PreviewTempFileName() { return StagingName(".tmp"); }

std::string StagingDdsFileName() { return StagingName(".dds"); }

std::string ImportCopyFileName() { return StagingName("-import.dds"); }

// Runs from the atexit handler and can also be called directly; clearing the set keeps a second
// call from removing files again. A name whose file was never written just makes std::remove fail,
// and that result is ignored.
void RemoveStagingFiles() {
  TStagingNames& names = StagingNames();
  std::lock_guard lock(names.Mutex);
  for (const std::string& name : names.Names) std::remove(name.c_str());
  names.Names.clear();
}

bool LoadPreviewTexture(TTextureOps& ops, const std::string& databaseFile, std::int64_t dataOffset,
                        std::string& previewFile) {
  // Both names are made before anything is read, so a missing cache folder is reported before the
  // database is touched.
  const std::string compressedFile = StagingDdsFileName();
  const std::string stagedFile = PreviewTempFileName();
  if (compressedFile.empty() || stagedFile.empty()) {
    ReportNoCacheFolder(ops.Messages());
    return false;
  }
  RecoverJournal(databaseFile, ops.Messages());  // a crashed import is undone before staging
  TReadOnlyFile file;
  if (!file.Open(databaseFile)) {
    ops.Messages().Error("Error: " + databaseFile + " could not be opened for reading");
    return false;
  }
  TPayloadHeader header;
  std::vector<std::uint8_t> levels;
  // ReadPayload failures return without a message; at most a trace line says why.
  if (!ReadPayload(file, dataOffset, header, levels)) return false;
  Ref<TTexture> compressed;
  // CompressionIndex can be passed straight in, because CheckPayloadHeader inside ReadPayload has
  // already refused non-DXT codes.
  if (!BuildTextureFromPayload(ops, compressed, CompressionIndex(header.FormatCode), levels,
                               header.Width, header.Height))
    return false;
  std::vector<std::uint8_t>().swap(levels);  // the texture holds them now
  // The compressed texture is written first; if that fails, previewFile is left as it was.
  if (!SaveStagingDds(compressed.Get(), compressedFile)) return false;
  Ref<TTexture> decoded;
  // The decoded texture gets the walk's level count (256 x 64 gives 7), and CopyTextureLevels
  // copies as many levels as the decoded texture has.
  const auto count = static_cast<std::uint32_t>(MipLevelCount(header.Width, header.Height));
  if (!ops.CreateArgbTexture(decoded, static_cast<std::uint32_t>(header.Width),
                             static_cast<std::uint32_t>(header.Height), count) ||
      !ops.CopyTextureLevels(decoded.Get(), compressed.Get()))
    return false;
  // Released as soon as its levels are copied, so only the decoded texture is held while the
  // preview file is written.
  compressed.Reset();
  if (!SaveStagingDds(decoded.Get(), stagedFile)) return false;
  // previewFile changes only here, after both files are committed.
  previewFile = stagedFile;
  return true;
}

int ReadDdsMipCount(std::span<const std::uint8_t> bytes) {
  const TLEReader reader(bytes);
  // The size test comes first, so the reader is never asked for the magic from a buffer shorter
  // than 128 bytes.
  if (bytes.size() < kDdsHeaderEnd || reader.U32(0) != pixwell::MakeFourCC('D', 'D', 'S', ' '))
    return -1;
  if ((*reader.U32(kDdsFlagsAt) & 1) == 0) return 0;
  const std::uint32_t count = *reader.U32(kDdsMipCountAt);
  // A count above INT_MAX cannot be returned as an int, so it gives -1 like a bad header.
  return count > INT_MAX ? -1 : static_cast<int>(count);
}

int ReadDdsMipCount(IMessages& messages, const std::string& fileName) {
  TReadOnlyFile file;
  if (!file.Open(fileName)) {
    messages.Error("Error: " + fileName + " could not be opened");
    return -1;
  }
  std::uint8_t header[kDdsHeaderEnd];
  // A file shorter than 128 bytes gives a short span, which the span form turns into -1.
  const std::size_t got = file.ReadAt(0, header);
  return ReadDdsMipCount(std::span<const std::uint8_t>(header, got));
}

}  // namespace karvel
