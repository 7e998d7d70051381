/*
 * Reads a resource database's index and classifies each entry by the format code at its payload.
 * LoadResourceIndex and FindResource first undo any interrupted import with RecoverJournal. They
 * then walk the fixed-size index records through a TIndexCursor and a reader made by the
 * extension's factory, turning each record into a TDXResource and classifying it with ClassifyAt
 * on the same descriptor. ParseResourceIndex and ClassifyFromBytes do the same work on an
 * in-memory image.
 */
#include "resdb/database.h"

#include <algorithm>
#include <iterator>

#include "resdb/dbfile.h"
#include "resdb/journal.h"
#include "resdb/lereader.h"

namespace karvel {

namespace {

std::unique_ptr<TIDBInfoHeader> NewReader(const TInfoHeaderFactory& newInfoHeader) {
  // An empty factory yields no reader, and callers then read no entries.
  return newInfoHeader ? newInfoHeader() : nullptr;
}

std::unique_ptr<TDXResource> ResourceOf(const TIDBInfoHeader& reader) {
  // Offsets of 2 GiB and more turn negative here and classify as unreadable.
  return std::make_unique<TDXResource>(reader.Name, static_cast<std::int32_t>(reader.DataOffset));
}

// The folding is ASCII only: bytes above 0x7F compare exactly.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b) {
  // The four-iterator std::equal gives false for different lengths.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

// False for a missing file (silently) and for one that cannot be opened (with the message).
bool OpenExisting(const std::string& path, TReadOnlyFile& file, IMessages& messages) {
  // A stat failure other than not-found counts as existing, so such a path goes on to Open and
  // gets the error message.
  if (!DatabaseExists(path)) return false;
  if (file.Open(path)) return true;
  messages.Error("Error: " + path + " could not be opened for reading");
  return false;
}

}  // namespace

std::int32_t EntryCountOfHeader(std::span<const std::uint8_t> fileHeader) {
  if (fileHeader.size() < kFileHeaderSize) return 0;
  // A negative count is passed through, and every loop that uses it then runs zero times.
  return TLEReader(fileHeader).I32(kEntryCountAt).value_or(0);
}

void ParseResourceIndex(std::span<const std::uint8_t> file, TIDBInfoHeader& reader,
                        TResourceList& resources) {
  const std::size_t size = reader.Size();
  const std::int32_t count = EntryCountOfHeader(file);
  TResourceList loaded;
  std::size_t pos = kFileHeaderSize;
  // Each pass needs a nonzero record size and the whole record inside the image. For example, with
  // count 3 and size 300, the records start at 48, 348 and 648, and the image must hold 948 bytes.
  for (std::int32_t i = 0; i < count && size > 0 && TLEReader(file).Has(pos, size); ++i) {
    // A record the reader rejects ends the index; earlier entries are kept.
    if (!reader.ReadFromBytes(file.subspan(pos, size))) break;
    loaded.push_back(ResourceOf(reader));
    pos += size;
  }
  ClassifyFromBytes(file, loaded);
  // Only the new entries are classified and then moved onto the end, so entries already in the
  // list are neither reclassified nor reordered.
  std::move(loaded.begin(), loaded.end(), std::back_inserter(resources));
}

void ClassifyFromBytes(std::span<const std::uint8_t> file, TResourceList& resources) {
  const TLEReader in(file);
  for (const auto& resource : resources) {
    const auto offset = static_cast<std::size_t>(resource->DataOffset);
    // Only a payload whose first kFormatCodeEnd bytes lie inside the image is classified, which is
    // why the U32 at offset + 1 is dereferenced without a further check.
    if (resource->DataOffset < 0 || !in.Has(offset, kFormatCodeEnd)) {
      MarkUnreadable(*resource);
      continue;
    }
    Classify(*resource, *in.U32(offset + kFormatCodeAt));
  }
}

TInfoHeaderFactory InfoHeaderFactoryForExtension(const std::string& extension) {
  if (EqualsIgnoringAsciiCase(extension, "ibd")) {
    return [] { return std::make_unique<TIDBDXInfoHeader>(); };
  }
  if (EqualsIgnoringAsciiCase(extension, "ibt")) {
    return [] { return std::make_unique<TIDBThiefInfoHeader>(); };
  }
  return {};
}

bool LoadResourceIndex(const std::string& path, const TInfoHeaderFactory& newInfoHeader,
                       TResourceList& resources, IMessages& messages) {
  RecoverJournal(path, messages);  // an interrupted import is undone before anything is read
  TReadOnlyFile file;
  if (!OpenExisting(path, file, messages)) return false;
  TResourceList loaded;
  // Without a reader the index is not walked, yet the file was opened, so true is returned with
  // nothing appended.
  if (const auto reader = NewReader(newInfoHeader)) {
    TIndexCursor cursor(file, *reader);
    while (cursor.Next()) loaded.push_back(ResourceOf(*reader));
  }
  // ReadAt reads by position, so it does not depend on where the index walk left the file offset.
  for (const auto& resource : loaded) ClassifyAt(file, *resource);
  std::move(loaded.begin(), loaded.end(), std::back_inserter(resources));
  return true;
}

bool DetectResourceKinds(const std::string& path, TResourceList& resources, IMessages& messages) {
  TReadOnlyFile file;
  if (!OpenExisting(path, file, messages)) return false;
  for (const auto& resource : resources) ClassifyAt(file, *resource);
  return true;
}

std::unique_ptr<TDXResource> FindResource(const std::string& path, const std::string& name,
                                          const TInfoHeaderFactory& newInfoHeader,
                                          IMessages& messages) {
  RecoverJournal(path, messages);
  TReadOnlyFile file;
  // Unlike LoadResourceIndex, this gives no silent case: a missing file gets the same error as one
  // that cannot be opened.
  if (!file.Open(path)) {
    messages.Error("Error: cannot open " + path + " for reading.");
    return nullptr;
  }
  const auto reader = NewReader(newInfoHeader);
  if (!reader) return nullptr;
  TIndexCursor cursor(file, *reader);
  while (cursor.Next()) {
    // Names are compared before an entry is built, so only the match is allocated and classified,
    // and the first match in file order wins.
    if (!EqualsIgnoringAsciiCase(reader->Name, name)) continue;
    auto found = ResourceOf(*reader);
    ClassifyAt(file, *found);
    return found;
  }
  return nullptr;
}

}  // namespace karvel
