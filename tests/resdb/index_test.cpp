// The index reader over well-formed, edge-case and hostile files, for both games' record
// sizes. Every case runs through the file reader and the byte-span parser, which must
// agree.
#include <climits>
#include <functional>
#include <optional>
#include <sstream>

#include "pixwell/engine.h"
#include "resdb_test_support.h"
#include "tools/samplegame/samplegame.h"

namespace karvel::test {
namespace {

using samplegame::BuildDatabaseImage;
using samplegame::BuildOtherPayload;
using samplegame::TSampleEntry;
using TImage = std::vector<std::uint8_t>;

// This is the suite parameter: the extension that picks the reader, and the record size that
// reader must report.
struct TGame {
  const char* Extension;
  std::size_t HeaderSize;
};

// gtest prints the parameter through this, so failures name the game by its extension.
std::ostream& operator<<(std::ostream& out, const TGame& g) { return out << g.Extension; }

// The payload holds just the format code. Its 5-byte length is what makes the offsets size - 4 and
// size - 5 in the cases below behave differently.
TSampleEntry Coded(std::string name, std::uint32_t code) {
  return {std::move(name), BuildOtherPayload(code, "")};  // exactly 5 bytes
}

// Byte 24 of the 48-byte file header holds the entry count. Records then follow every h bytes, so
// with h = 304 record 1 starts at 352.
constexpr std::size_t kCountAt = 24;
std::size_t RecordAt(std::size_t h, std::size_t i) { return 48 + i * h; }

struct TExpect {
  TExpect(std::string name, int kind, std::uint32_t code = kNoFormatCode,
          std::optional<std::int32_t> offset = std::nullopt)
      : Name(std::move(name)), Kind(kind), Code(code), Offset(offset) {}
  std::string Name;
  int Kind;
  std::uint32_t Code;
  // An offset is given only where Mutate has rewritten it.
  std::optional<std::int32_t> Offset;  // none: where the generator put the payload
};

// Entries builds the entries for a record size. Mutate, which may be null, edits the built image.
// Expected gives the listing that both readers must produce.
struct TCase {
  const char* Title;
  std::function<std::vector<TSampleEntry>(std::size_t h)> Entries;
  std::function<void(TImage&, std::size_t h)> Mutate;
  std::function<std::vector<TExpect>(std::size_t h, const TImage&)> Expected;
};

std::vector<TSampleEntry> TwoEntries(std::size_t) {
  return {Coded("Textures.A", pixwell::D3DFMT_DXT1), Coded("Textures.B", pixwell::D3DFMT_DXT5)};
}

std::vector<TExpect> BothOf(std::size_t, const TImage&) {
  return {{"Textures.A", rkDXT1}, {"Textures.B", rkDXT5}};
}

// Negative counts are stored as their two's-complement bits.
void SetCount(TImage& image, std::int32_t count) {
  PutU32(image, kCountAt, static_cast<std::uint32_t>(count));
}

// With a count of INT32_MAX, reading stops at the end of the file. After two records only the 10
// payload bytes remain, which is less than one record, so both entries are still listed. An index
// cut short also cuts the payloads that follow it, which is why the surviving entry reads as
// rkUnknown.
const std::vector<TCase>& Cases() {
  static const std::vector<TCase> cases = {
      {"every format code",
       [](std::size_t) {
         return std::vector<TSampleEntry>{Coded("D1", pixwell::D3DFMT_DXT1),
                                          Coded("D2", pixwell::D3DFMT_DXT2),
                                          Coded("D3", pixwell::D3DFMT_DXT3),
                                          Coded("D4", pixwell::D3DFMT_DXT4),
                                          Coded("D5", pixwell::D3DFMT_DXT5),
                                          Coded("Raw", 21),
                                          Coded("Mlb", 1),
                                          Coded("Two", 2),
                                          Coded("Byte", 255),
                                          Coded("Zero", 0),
                                          Coded("X8R8G8B8", 22)};
       },
       nullptr,
       [](std::size_t, const TImage&) {
         return std::vector<TExpect>{{"D1", rkDXT1},
                                     {"D2", rkDXT2},
                                     {"D3", rkDXT3},
                                     {"D4", rkDXT4},
                                     {"D5", rkDXT5},
                                     {"Raw", rkRaw},
                                     {"Mlb", rkMLBReference},
                                     {"Two", rkUnknown, 2},
                                     {"Byte", rkUnknown, 255},
                                     {"Zero", rkUnknown, 0},
                                     {"X8R8G8B8", rkUnknown, 22}};
       }},
      {"count 0", TwoEntries, [](TImage& i, std::size_t) { SetCount(i, 0); },
       [](std::size_t, const TImage&) { return std::vector<TExpect>{}; }},
      {"count -1", TwoEntries, [](TImage& i, std::size_t) { SetCount(i, -1); },
       [](std::size_t, const TImage&) { return std::vector<TExpect>{}; }},
      {"count INT32_MIN", TwoEntries, [](TImage& i, std::size_t) { SetCount(i, INT32_MIN); },
       [](std::size_t, const TImage&) { return std::vector<TExpect>{}; }},
      {"count far past the end of the file", TwoEntries,
       [](TImage& i, std::size_t) { SetCount(i, INT32_MAX); }, BothOf},
      {"index cut inside the second record", TwoEntries,
       [](TImage& i, std::size_t h) { i.resize(RecordAt(h, 1) + h / 2); },
       [](std::size_t, const TImage&) {
         return std::vector<TExpect>{{"Textures.A", rkUnknown}};  // its payload is cut off too
       }},
      {"index one byte short", TwoEntries,
       [](TImage& i, std::size_t h) { i.resize(RecordAt(h, 2) - 1); },
       [](std::size_t, const TImage&) {
         return std::vector<TExpect>{{"Textures.A", rkUnknown}};
       }},
      {"file shorter than its header", TwoEntries, [](TImage& i, std::size_t) { i.resize(47); },
       [](std::size_t, const TImage&) { return std::vector<TExpect>{}; }},
      {"empty file", TwoEntries, [](TImage& i, std::size_t) { i.clear(); },
       [](std::size_t, const TImage&) { return std::vector<TExpect>{}; }},
      {"names: longest with a zero byte, record full, empty",
       [](std::size_t h) {
         // The name field runs from byte 45 to the end of the record, which is h - 45 bytes. With
         // h = 304, 258 N's plus a zero byte fill it exactly. 259 F's fill it with no terminator,
         // and the name must still read back whole.
         return std::vector<TSampleEntry>{Coded(std::string(h - 46, 'N'), pixwell::D3DFMT_DXT3),
                                          Coded(std::string(h - 45, 'F'), pixwell::D3DFMT_DXT3),
                                          Coded("", pixwell::D3DFMT_DXT3)};
       },
       nullptr,
       [](std::size_t h, const TImage&) {
         return std::vector<TExpect>{
             {std::string(h - 46, 'N'), rkDXT3}, {std::string(h - 45, 'F'), rkDXT3}, {"", rkDXT3}};
       }},
      {"payload offsets that cannot be read",
       [](std::size_t) {
         return std::vector<TSampleEntry>{Coded("AtEnd", 0),     Coded("Minus1", 0),
                                          Coded("Min", 0),       Coded("FourBytes", 0),
                                          Coded("FiveBytes", 0), Coded("Last", 2)};
       },
       [](TImage& i, std::size_t h) {
         // The offset field sits 4 bytes into each record.
         const auto size = static_cast<std::uint32_t>(i.size());
         PutU32(i, RecordAt(h, 0) + 4, size);
         // 0xFFFFFFFF and 0x80000000 read back as the signed offsets -1 and INT32_MIN.
         PutU32(i, RecordAt(h, 1) + 4, 0xFFFFFFFFu);
         PutU32(i, RecordAt(h, 2) + 4, 0x80000000u);
         // With 4 bytes left, the read falls one short of a 5-byte payload. Offset size - 5 lands
         // exactly on Last's payload, so FiveBytes reports Last's code 2.
         PutU32(i, RecordAt(h, 3) + 4, size - 4);
         PutU32(i, RecordAt(h, 4) + 4, size - 5);
       },
       [](std::size_t, const TImage& i) {
         const auto size = static_cast<std::int32_t>(i.size());
         return std::vector<TExpect>{{"AtEnd", rkUnknown, kNoFormatCode, size},
                                     {"Minus1", rkUnknown, kNoFormatCode, -1},
                                     {"Min", rkUnknown, kNoFormatCode, INT32_MIN},
                                     {"FourBytes", rkUnknown, kNoFormatCode, size - 4},
                                     {"FiveBytes", rkUnknown, 2, size - 5},
                                     {"Last", rkUnknown, 2}};
       }},
  };
  return cases;
}

// Where the generator puts payload i: after the index, back to back.
std::int32_t NaturalOffset(const std::vector<TSampleEntry>& entries, std::size_t h, std::size_t i) {
  std::size_t offset = 48 + entries.size() * h;
  for (std::size_t k = 0; k < i; ++k) offset += entries[k].Payload.size();
  return static_cast<std::int32_t>(offset);
}

// Expected rows are paired with entries by position, so a case's Expected must list a prefix of
// its entries in the same order.
std::vector<TListed> ExpectedListing(const TCase& c, const std::vector<TSampleEntry>& entries,
                                     std::size_t h, const TImage& image) {
  std::vector<TListed> out;
  const std::vector<TExpect> expected = c.Expected(h, image);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TExpect& e = expected[i];
    out.push_back({e.Name, e.Offset.value_or(NaturalOffset(entries, h, i)), e.Kind, e.Code});
  }
  return out;
}

class IndexTest : public ::testing::TestWithParam<TGame> {
 protected:
  std::unique_ptr<TIDBInfoHeader> NewReader() const {
    return InfoHeaderFactoryForExtension(GetParam().Extension)();
  }
  TTempDir FDir;
};

// Every case, hostile ones included, must load with true and no message. The same image is then
// parsed from memory, which must give an identical listing.
TEST_P(IndexTest, CasesListTheSameFromFileAndBytes) {
  const std::size_t h = GetParam().HeaderSize;
  ASSERT_EQ(NewReader()->Size(), h);
  for (const TCase& c : Cases()) {
    SCOPED_TRACE(c.Title);
    const std::vector<TSampleEntry> entries = c.Entries(h);
    TImage image = BuildDatabaseImage(h, entries);
    if (c.Mutate) c.Mutate(image, h);
    const std::vector<TListed> expected = ExpectedListing(c, entries, h, image);

    // One path is reused for every case, so WriteBytes must truncate, or a longer earlier image
    // would leave a tail behind.
    const std::string path = FDir / (std::string("case.") + GetParam().Extension);
    WriteBytes(path, image);
    TRecorderMessages messages;
    TResourceList fromFile;
    EXPECT_TRUE(LoadResourceIndex(path, InfoHeaderFactoryForExtension(GetParam().Extension),
                                  fromFile, messages));
    EXPECT_TRUE(messages.Shown.empty());
    EXPECT_EQ(Listing(fromFile), expected);

    TResourceList fromBytes;
    ParseResourceIndex(image, *NewReader(), fromBytes);
    EXPECT_EQ(Listing(fromBytes), expected);
  }
}

// More records than one read buffer holds, so records cross chunk boundaries; a cut deep
// in the index keeps every record before it.
TEST_P(IndexTest, LargeIndexReadsEveryRecordInOrder) {
  const std::size_t h = GetParam().HeaderSize;
  std::vector<TSampleEntry> entries;
  for (int i = 0; i < 2500; ++i) {
    // Odd entries carry code 21, which reads as rkRaw. Even entries carry DXT1.
    entries.push_back(
        Coded("Textures.Bulk." + std::to_string(i), i % 2 ? 21u : pixwell::D3DFMT_DXT1));
  }
  TImage image = BuildDatabaseImage(h, entries);
  const std::string path = FDir / "bulk";
  for (const std::size_t keep : {std::size_t{2500}, std::size_t{1777}}) {
    SCOPED_TRACE(keep);
    TImage cut = image;
    if (keep < entries.size()) cut.resize(RecordAt(h, keep) + 100);
    WriteBytes(path, cut);
    TRecorderMessages messages;
    TResourceList list;
    ASSERT_TRUE(LoadResourceIndex(path, InfoHeaderFactoryForExtension(GetParam().Extension), list,
                                  messages));
    ASSERT_EQ(list.size(), keep);
    for (std::size_t i = 0; i < keep; ++i) {
      ASSERT_EQ(list[i]->Name, entries[i].Name);
      ASSERT_EQ(list[i]->DataOffset, NaturalOffset(entries, h, i));
      // Payloads lie after the index, so a cut index leaves none of them readable.
      ASSERT_EQ(list[i]->Kind, keep < entries.size() ? rkUnknown : (i % 2 ? rkRaw : rkDXT1));
    }
  }
}

// The record is filled with 0xEE so that any field the reader takes from the wrong place shows up.
// The offset goes at byte 4, four header words at bytes 8 to 23, and a zero-terminated name at
// byte 45.
TEST_P(IndexTest, ReaderTakesFieldsFromTheRecordAndNeedsAllOfIt) {
  const std::size_t h = GetParam().HeaderSize;
  std::vector<std::uint8_t> record(h, 0xEE);
  PutU32(record, 4, 0x01020304u);
  for (std::uint32_t i = 0; i < 4; ++i) PutU32(record, 8 + 4 * i, 0xA0 + i);
  const std::string name = "Textures.Walls.Brick01";
  std::copy(name.begin(), name.end(), record.begin() + 45);
  record[45 + name.size()] = 0;

  const auto check = [&](const TIDBInfoHeader& r) {
    EXPECT_EQ(r.DataOffset, 0x01020304u);
    EXPECT_EQ(r.HeaderWords, (std::array<std::uint32_t, 4>{0xA0, 0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(r.Name, name);
  };
  auto fromBytes = NewReader();
  ASSERT_TRUE(fromBytes->ReadFromBytes(record));
  check(*fromBytes);
  // A span one byte shorter than a record must be refused.
  EXPECT_FALSE(NewReader()->ReadFromBytes(std::span(record).first(h - 1)));

  std::string text(record.begin(), record.end());
  // The appended "more" checks that the stream reader stops after one record instead of reading to
  // the end.
  std::istringstream whole(text + "more");
  auto fromStream = NewReader();
  ASSERT_TRUE(fromStream->ReadFromStream(whole));
  check(*fromStream);
  EXPECT_EQ(whole.tellg(), static_cast<std::streamoff>(h));  // exactly one record consumed
  std::istringstream shortStream(text.substr(0, h - 1));
  EXPECT_FALSE(NewReader()->ReadFromStream(shortStream));
}

INSTANTIATE_TEST_SUITE_P(BothGames, IndexTest,
                         ::testing::Values(TGame{"ibd", 304}, TGame{"ibt", 308}),
                         [](const ::testing::TestParamInfo<TGame>& p) {
                           return std::string(p.param.Extension);
                         });

// The extension is matched without regard to case. An unknown or empty extension gives an empty
// factory, which converts to false.
TEST(InfoHeaderFactory, ChoosesTheRecordSizeByExtension) {
  EXPECT_EQ(InfoHeaderFactoryForExtension("ibd")()->Size(), 304u);
  EXPECT_EQ(InfoHeaderFactoryForExtension("IBT")()->Size(), 308u);
  EXPECT_FALSE(InfoHeaderFactoryForExtension("dds"));
  EXPECT_FALSE(InfoHeaderFactoryForExtension(""));
}

}  // namespace
}  // namespace karvel::test
