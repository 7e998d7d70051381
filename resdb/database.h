// Reading a resource database: its index of entries and each entry's payload format
// code. A database is never written here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/messages.h"
#include "resdb/infoheader.h"
#include "resdb/resource.h"

namespace karvel {

using TInfoHeaderFactory = std::function<std::unique_ptr<TIDBInfoHeader>()>;

// File layout: a 48-byte file header with the signed entry count at 24, then the index
// of fixed-size entry headers; each payload starts with 1 byte and the format code.
inline constexpr std::size_t kFileHeaderSize = 48;
inline constexpr std::size_t kEntryCountAt = 24;
inline constexpr std::size_t kFormatCodeAt = 1;
inline constexpr std::size_t kFormatCodeEnd = 5;  // bytes of a payload read to classify it

// The entry count of a file header; 0 for one shorter than kFileHeaderSize.
std::int32_t EntryCountOfHeader(std::span<const std::uint8_t> fileHeader);

// The byte-span forms of the file operations, on a whole file's image (tests, fuzzing).
// ParseResourceIndex appends and classifies the entries exactly as LoadResourceIndex
// does; the reader decides the record size. ClassifyFromBytes is DetectResourceKinds.
void ParseResourceIndex(std::span<const std::uint8_t> file, TIDBInfoHeader& reader,
                        TResourceList& resources);
void ClassifyFromBytes(std::span<const std::uint8_t> file, TResourceList& resources);

// "ibd" -> Deus Ex 2 headers, "ibt" -> Thief 3 headers (any case); none for other text.
TInfoHeaderFactory InfoHeaderFactoryForExtension(const std::string& extension);

// Appends one entry per index record, in file order, then classifies them. False, with
// the list unchanged, when the file does not exist (silently) or cannot be opened
// ("Error: PATH could not be opened for reading"); anything that is not a regular file
// cannot be opened. Reading stops at the first record that is not there in full; a
// negative count reads nothing. Both passes use one descriptor, so the kinds belong to
// the same file as the index. A null factory or reader reads no entries.
bool LoadResourceIndex(const std::string& path, const TInfoHeaderFactory& newInfoHeader,
                       TResourceList& resources, IMessages& messages);

// Sets Kind and FormatCode of every entry from the 5 bytes at its payload offset, one
// positioned read per entry. An entry whose code cannot be read (offset negative or past
// the end, payload shorter than 5 bytes) gets kind 0 with FormatCode kNoFormatCode.
// False when the file does not exist (silently) or cannot be opened (the load message).
bool DetectResourceKinds(const std::string& path, TResourceList& resources, IMessages& messages);

// The first entry, in file order, whose name equals name without regard to ASCII case,
// classified; null when none. A missing file or one that cannot be opened shows
// "Error: cannot open PATH for reading." and gives null.
std::unique_ptr<TDXResource> FindResource(const std::string& path, const std::string& name,
                                          const TInfoHeaderFactory& newInfoHeader,
                                          IMessages& messages);

}  // namespace karvel
