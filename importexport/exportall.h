// Export of every texture of a database into one folder: a colour and an alpha picture
// per texture (or one RGBA PNG), named after the entry, and a batch import file
// "<Database>.xml" that brings them all back unedited. Progress goes through the batch
// import's progress interface; one summary message at the end, none per texture.
#pragma once

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "importexport/batchimport.h"
#include "importexport/batchprogress.h"
#include "platform/messages.h"
#include "resdb/database.h"

namespace karvel {

// The file-name stem of an entry name (windows-1252 bytes) as UTF-8: control bytes, the
// five undefined windows-1252 bytes, '/', '\' and the characters Windows refuses in file
// names (< > : " | ? *) become '_', and so do leading spaces (the batch import trims
// the names it reads). Empty names give "_"; long ones are cut at a character boundary
// so that a suffix, "_alpha" and an extension still fit in a file name.
std::string PictureStemOf(std::string_view entryName);

// Picture names unique within one export folder, without regard to letter case, counting
// the alpha picture's name as well: the import derives it from the colour picture's name
// (AlphaFileName cuts at the first '.', so "A.B" and "A_alpha.B" would meet).
class TPictureNamer {
 public:
  // alphaExists: also treats an alpha name as taken when it answers true for it. PNG
  // pictures have no alpha picture of their own, and one left beside them would win on
  // import.
  explicit TPictureNamer(std::function<bool(const std::string&)> alphaExists = {})
      : FAlphaExists(std::move(alphaExists)) {}
  // "<stem>.<extension>", or "<stem>_N.<extension>" with the smallest N >= 2 that is free.
  // Both the name and its alpha name are taken from then on.
  std::string Next(std::string_view entryName, const std::string& extension);

 private:
  std::set<std::string> FTaken;  // folded names
  std::function<bool(const std::string&)> FAlphaExists;
};

// Whether text (UTF-8) can stand in an XML 1.0 document: no control characters but tab,
// line feed and carriage return.
bool IsXmlText(std::string_view text);

struct TExportAllOptions {
  std::string Database;  // the .ibd or .ibt file
  std::string Folder;    // made when it does not exist
  bool Png = false;      // one RGBA PNG per texture instead of the BMP pair
};

struct TExportAllItem {
  std::string Name;     // the entry's name as UTF-8
  std::string Picture;  // file name in the folder; "" when the texture was not written
  std::string Alpha;    // the alpha picture's file name; "" for PNG or when not written
  bool Written = false;
  bool InBatch = false;  // named in the batch file
  std::string Reason;    // why it was not written, or why the batch file leaves it out
};

struct TExportAllResult {
  bool Ran = false;  // the database was read and the folder made
  std::vector<TExportAllItem> Items;
  std::string BatchFile;     // its path; "" when it was not written
  std::string BatchProblem;  // why it was not written
  std::size_t WrittenCount() const;
  bool AllWritten() const { return Ran && WrittenCount() == Items.size(); }
};

// Called after each texture, for displays that list them.
using TExportAllItemSink = std::function<void(const TExportAllItem& item)>;

// The whole run. Textures are kinds 1 to 5, in file order. Every picture is replaced
// silently when it exists. The batch file names every written texture whose name XML can
// hold and that no earlier entry shares exactly (the import finds the first of such
// entries only). Problems before the first texture (database unreadable, folder not
// made) are shown as an error; afterwards only the one summary is shown, once the
// progress display (made by newProgress, none when null) is closed.
TExportAllResult ExportAllTextures(const TExportAllOptions& options,
                                   const TInfoHeaderFactory& newInfoHeader, IMessages& messages,
                                   const TProgressFactory& newProgress = {},
                                   const TExportAllItemSink& onItem = {});

// The batch import file naming the items marked InBatch, as UTF-8 text with its
// declaration; "" when it cannot be built.
std::string BatchXmlOf(const std::string& databaseName, const std::vector<TExportAllItem>& items);

// The summary the run ends with: its kind and text.
std::pair<TMsgKind, std::string> ExportAllSummary(const TExportAllOptions& options,
                                                  const TExportAllResult& result);

}  // namespace karvel
