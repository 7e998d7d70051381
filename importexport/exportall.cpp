/*
 * Exports every texture of a resource database into one folder and writes a batch import file that
 * names them. ExportAllTextures fixes up the folder, reads the index and makes the folder
 * (PrepareRun), and creates the texture device. ExportEach then walks the textures in index order:
 * each gets a unique picture name from TPictureNamer, is staged and written by ExportOne, and is
 * judged by BatchRefusals on whether the batch file can name it. WriteBatchFile serialises the
 * items marked InBatch through BatchXmlOf, and ExportAllSummary turns the items into the one
 * closing message. The texture operations report to a recorder, so failures for a texture become
 * that item's reason instead of shown messages.
 */
#include "importexport/exportall.h"

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <filesystem>
#include <map>
#include <memory>

#include "importexport/batchnames.h"
#include "importexport/batchxml.h"
#include "importexport/exportbmp.h"
#include "platform/casefold.h"
#include "platform/paths.h"
#include "platform/windows1252.h"
#include "texture/atomicfile.h"
#include "texture/bitmap.h"
#include "texture/payload.h"
#include "texture/pngwrite.h"
#include "texture/textureops.h"

namespace karvel {
namespace {

// Room left in a 255-byte file name for "_NNNNN", "_alpha" and ".bmp".
constexpr std::size_t kMaxStemBytes = 200;

// True for bytes that cannot stand in a picture file name; every byte below 0x20 also counts
// through the default branch.
bool IsRefusedByte(unsigned char c) {
  switch (c) {
    case '/':
    case '\\':
    case '<':
    case '>':
    case ':':
    case '"':
    case '|':
    case '?':
    case '*':
    case 0x7F:
    // Undefined in windows-1252: they would become C1 control characters.
    case 0x81:
    case 0x8D:
    case 0x8F:
    case 0x90:
    case 0x9D:
      return true;
    default:
      return c < 0x20;
  }
}

// Cuts UTF-8 text to at most max bytes without splitting a character.
std::string CutUtf8(std::string text, std::size_t max) {
  if (text.size() <= max) return text;
  // text[end] is the first byte cut off; when it is a continuation byte, its character began
  // earlier, so end backs up to that character's lead byte, which is dropped too. Example: max 200
  // with a two-byte character at bytes 199 and 200 gives end 199 and a 199-byte result.
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

// Only '/' counts as a separator; a path without one is returned whole.
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "Common.ibd" -> "Common": the batch import adds the game's extension itself.
std::string BaseNameOf(const std::string& path) {
  const std::string name = FileNameOf(path);
  // A leading dot is not taken for an extension: ".ibd" stays ".ibd" instead of becoming empty,
  // and "a.b.ibd" gives "a.b".
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// Lines are separated by "; "; no lines give "".
std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "; ") + line;
  return text;
}

}  // namespace

std::string PictureStemOf(std::string_view entryName) {
  std::string bytes(entryName);
  // Bytes are replaced while still windows-1252, where each character is one byte; conversion and
  // cutting come after all replacements.
  for (char& c : bytes) {
    if (IsRefusedByte(static_cast<unsigned char>(c))) c = '_';
  }
  // Only the leading run of spaces is replaced, because the loop stops at the first other byte: "
  // a b" becomes "__a b".
  for (char& c : bytes) {
    if (c != ' ') break;
    c = '_';
  }
  if (bytes.empty()) bytes = "_";
  // The cut counts UTF-8 bytes after conversion, since one windows-1252 byte can grow to three.
  return CutUtf8(Windows1252ToUtf8(bytes), kMaxStemBytes);
}

std::string TPictureNamer::Next(std::string_view entryName, const std::string& extension) {
  const std::string stem = PictureStemOf(entryName);
  std::string name = stem + "." + extension;
  // FTaken holds names after FoldCase, and every test folds the candidate the same way.
  auto taken = [this](const std::string& file) { return FTaken.contains(FoldCase(file)); };
  auto alphaTaken = [&](const std::string& alpha) {
    return taken(alpha) || (FAlphaExists && FAlphaExists(alpha));
  };
  // Tries the plain name first, then _2, _3 and so on, until neither the name nor its alpha name
  // is taken. Example: three entries named "Rock" give "Rock.bmp", "Rock_2.bmp" and "Rock_3.bmp".
  for (int n = 2; taken(name) || alphaTaken(AlphaFileName(name)); ++n) {
    name = stem + "_" + std::to_string(n) + "." + extension;
  }
  // Both names are reserved, so a later entry whose own picture name equals this alpha name moves
  // to a suffix.
  FTaken.insert(FoldCase(name));
  FTaken.insert(FoldCase(AlphaFileName(name)));
  return name;
}

bool IsXmlText(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Tab, line feed and carriage return are the only control bytes below 0x20 that pass.
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    if (c < 0x80) continue;
    // A well-formed multi-byte sequence, nothing more: libxml2 checks the rest.
    const int extra = c >= 0xC2 && c <= 0xDF   ? 1
                      : c >= 0xE0 && c <= 0xEF ? 2
                      : c >= 0xF0 && c <= 0xF4 ? 3
                                               : -1;
    // Lead bytes 0xC2 to 0xF4 set the length. 0x80 to 0xC1 (a stray continuation or an overlong
    // lead) and 0xF5 upward give -1. The size test refuses a sequence that the end cuts short: a
    // lone 0xC3 as the last byte leaves size - i = 1, which is not more than extra 1.
    if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra)) return false;
    for (int k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    // Skips the continuation bytes just checked; the loop's ++i then moves to the next character.
    i += static_cast<std::size_t>(extra);
  }
  return true;
}

std::string BatchXmlOf(const std::string& databaseName, const std::vector<TExportAllItem>& items) {
  // Built as a tree and serialised by libxml2, which escapes every special character
  // (in attributes tab, line feed and carriage return too, so they read back as such).
  const TXmlDocument doc(xmlNewDoc(BAD_CAST "1.0"));
  // WriteBatchFile reads this empty text as "the batch file could not be built".
  if (!doc) return "";
  // The tree is dximport, holding one ibdfile named after the database, holding one resource per
  // batch item, each with its imagename.
  xmlNode* root = xmlNewDocNode(doc.get(), nullptr, BAD_CAST "dximport", nullptr);
  xmlDocSetRootElement(doc.get(), root);
  xmlNode* database = xmlNewChild(root, nullptr, BAD_CAST "ibdfile", nullptr);
  xmlNewProp(database, BAD_CAST "name", BAD_CAST databaseName.c_str());
  for (const TExportAllItem& item : items) {
    // Items that were not written, or were refused by BatchRefusals, have InBatch false and are
    // left out.
    if (!item.InBatch) continue;
    xmlNode* resource = xmlNewChild(database, nullptr, BAD_CAST "resource", nullptr);
    xmlNewProp(resource, BAD_CAST "type", BAD_CAST "texture");
    xmlNewProp(resource, BAD_CAST "name", BAD_CAST item.Name.c_str());
    // xmlNewChild would read '&' in the content as the start of an entity.
    xmlNode* image = xmlNewChild(resource, nullptr, BAD_CAST "imagename", nullptr);
    xmlAddChild(image, xmlNewDocText(doc.get(), BAD_CAST item.Picture.c_str()));
  }
  xmlChar* text = nullptr;
  int size = 0;
  // Format 1 asks libxml2 to indent. When dumping fails, text is null or size is 0, and the result
  // is "".
  xmlDocDumpFormatMemoryEnc(doc.get(), &text, &size, "UTF-8", 1);
  std::string out = text && size > 0 ? std::string(reinterpret_cast<const char*>(text),
                                                   static_cast<std::size_t>(size))
                                     : std::string();
  xmlFree(text);
  return out;
}

namespace {

// The index read and the folder made; false after an error message.
bool PrepareRun(const TExportAllOptions& options, const TInfoHeaderFactory& newInfoHeader,
                IMessages& messages, TResourceList& entries) {
  // The index reader is silent about a missing file: the user must hear of it here.
  if (!FileExists(options.Database)) {
    messages.Error("Error: " + options.Database + " does not exist");
    return false;
  }
  if (!LoadResourceIndex(options.Database, newInfoHeader, entries, messages)) return false;
  std::error_code error;
  std::filesystem::create_directories(options.Folder, error);
  // The is_directory test catches a path that exists but is not a folder even when no error code
  // was set; the message then gives its own reason.
  if (error || !std::filesystem::is_directory(options.Folder)) {
    messages.Error("Cannot make the folder " + options.Folder + ": " +
                   (error ? error.message() : "a file of that name is in the way"));
    return false;
  }
  return true;
}

// The staged texture's pictures; false with reason.
bool WritePictures(TTextureOps& ops, const std::string& previewFile, const std::string& file,
                   bool png, std::string& reason) {
  // BMP needs both the colour and the alpha picture; the error texts of both are joined into
  // reason.
  if (!png) {
    const TExportResult pair = ExportBitmapPair(ops, previewFile, file);
    reason = JoinLines(pair.Errors);
    return pair.ColourWritten && pair.AlphaWritten;
  }
  std::unique_ptr<TBitmap32> bitmap;
  // PNG writes only the colour bitmap; BuildColourBitmap returns 1 on success.
  if (BuildColourBitmap(ops, previewFile, bitmap) != 1 || !bitmap) {
    reason = file + " was not written: the staged texture could not be read";
    return false;
  }
  return SavePngFile(*bitmap, file, reason);
}

// One texture: staged from the database, then its pictures written. The operations
// report to quiet, whose messages become the item's reason rather than boxes.
void ExportOne(TTextureOps& ops, TRecorderMessages& quiet, const TExportAllOptions& options,
               const TDXResource& entry, TExportAllItem& item) {
  // Cleared for each texture, so the reason below comes only from this texture's messages.
  quiet.Shown.clear();
  std::string previewFile;
  if (!LoadPreviewTexture(ops, options.Database, entry.DataOffset, previewFile)) {
    // The last recorded message's text becomes the reason; the generic text is used only when the
    // operations recorded nothing.
    item.Reason = quiet.Shown.empty() ? "the texture could not be read from the database"
                                      : quiet.Shown.back().second;
    return;
  }
  // Reason is assigned on success too (an empty join for BMP); ExportEach then overwrites it with
  // the batch refusal for written items.
  item.Written =
      WritePictures(ops, previewFile, options.Folder + item.Picture, options.Png, item.Reason);
}

// Why the batch file cannot name a texture; "" when it can. The import looks an entry up
// by its exact name first, so only the first entry of a name (of any kind) is reachable.
std::vector<std::string> BatchRefusals(const TResourceList& entries,
                                       const std::vector<const TDXResource*>& textures) {
  // emplace keeps an existing key, so each name maps to its first entry of any kind. Example: an
  // entry of another kind named "Wall" that comes before a texture "Wall" makes that texture
  // unreachable.
  std::map<std::string, const TDXResource*> first;
  for (const auto& entry : entries) first.emplace(entry->Name, entry.get());
  std::vector<std::string> refusals;
  for (const TDXResource* texture : textures) {
    if (texture->Name.empty()) {
      refusals.emplace_back("an entry without a name cannot be named in the batch file");
    } else if (first[texture->Name] != texture) {
      refusals.emplace_back("an earlier entry has the same name; the batch import finds that one");
    } else if (!IsXmlText(Windows1252ToUtf8(texture->Name))) {
      refusals.emplace_back("its name holds control characters, which XML cannot hold");
    } else {
      refusals.emplace_back();
    }
  }
  // One text per texture at the same index; an empty text means the batch file can name it.
  return refusals;
}

// Every texture of the index in file order, a progress step and an item each.
void ExportEach(TTextureOps& ops, TRecorderMessages& quiet, const TExportAllOptions& options,
                const TResourceList& entries, IBatchProgress& progress,
                const TExportAllItemSink& onItem, TExportAllResult& result) {
  std::vector<const TDXResource*> textures;
  for (const auto& entry : entries) {
    if (IsTextureKind(entry->Kind)) textures.push_back(entry.get());
  }
  const std::string extension = options.Png ? "png" : "bmp";
  // For BMP runs the callback answers false, since each BMP export writes its own alpha picture.
  TPictureNamer namer([&](const std::string& alpha) {
    return options.Png && FileExists(ResolveCaseInsensitive(options.Folder + alpha));
  });
  // With one database, the file bar gets a single step of 100 and fills on the file's text. Show
  // comes after the file bar is sized.
  progress.SetFileCount(1);
  progress.Show();
  progress.SetFileText(FileNameOf(options.Database));
  // The item bar's step is 100 div the texture count; zero textures give a step of 0.
  progress.SetItemCount(static_cast<int>(textures.size()));
  const std::vector<std::string> refusals = BatchRefusals(entries, textures);
  for (std::size_t i = 0; i < textures.size(); ++i) {
    TExportAllItem& item = result.Items.emplace_back();
    item.Name = Windows1252ToUtf8(textures[i]->Name);
    // The name is reserved before the export is tried, so a texture that fails still holds its
    // name and a later one with the same stem gets a suffix.
    item.Picture = namer.Next(textures[i]->Name, extension);
    progress.SetItemText(item.Name);
    ExportOne(ops, quiet, options, *textures[i], item);
    if (item.Written) {
      // The refusal text replaces whatever ExportOne left in Reason, so a written item's reason
      // only says why the batch file leaves it out. Unwritten items keep their export failure and
      // InBatch false.
      if (!options.Png) item.Alpha = AlphaFileName(item.Picture);
      item.InBatch = refusals[i].empty();
      item.Reason = refusals[i];
    } else {
      // The name is cleared from the item but stays taken in the namer.
      item.Picture.clear();
    }
    // A written item is reported with an empty reason, even when the batch file leaves it out.
    progress.ItemDone(item.Name, item.Written, item.Written ? "" : item.Reason);
    if (onItem) onItem(item);
  }
}

void WriteBatchFile(const TExportAllOptions& options, TExportAllResult& result) {
  const std::string databaseName = BaseNameOf(options.Database);
  // Example: Database "data/Common.ibd" with Folder "out/" gives "out/Common.xml".
  const std::string file = options.Folder + databaseName + ".xml";
  // The import refuses a name with a folder part ('\' is one on Windows).
  if (!IsXmlText(databaseName) || !IsPlainBaseName(databaseName)) {
    result.BatchProblem = "the batch import cannot name the database \"" + databaseName + "\"";
    return;
  }
  const std::string xml = BatchXmlOf(databaseName, result.Items);
  TAtomicFile out(file);
  out.Write(reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size());
  std::string reason;
  // An empty xml stops before Commit; when Commit fails, its text becomes the problem.
  if (xml.empty() || !out.Commit(true, reason)) {
    result.BatchProblem = xml.empty() ? "the batch file could not be built" : reason;
    return;
  }
  // Set only after a successful commit; ExportAllSummary reads an empty BatchFile as not written.
  result.BatchFile = file;
}

}  // namespace

TExportAllResult ExportAllTextures(const TExportAllOptions& given,
                                   const TInfoHeaderFactory& newInfoHeader, IMessages& messages,
                                   const TProgressFactory& newProgress,
                                   const TExportAllItemSink& onItem) {
  TExportAllResult result;
  TExportAllOptions options = given;
  // Folder always ends in '/': "" becomes "./" and "out" becomes "out/", so file names are
  // appended directly.
  if (options.Folder.empty()) options.Folder = ".";
  if (options.Folder.back() != '/') options.Folder += '/';
  TResourceList entries;
  if (!PrepareRun(options, newInfoHeader, messages, entries)) return result;
  TRecorderMessages quiet;
  TTextureOps ops(quiet);
  pixwell::HRESULT code = pixwell::PW_OK;
  if (ops.CreateDevice(code) != dsOk) {
    messages.Error("Could not create the texture device, code: " + HexCode(code));
    return result;
  }
  // Ran is set only once the index is read, the folder made and the device created; the earlier
  // returns give a result with Ran false and no items.
  result.Ran = true;
  std::vector<const TDXResource*> textures;
  for (const auto& entry : entries) {
    if (IsTextureKind(entry->Kind)) textures.push_back(entry.get());
  }
  // When there is no factory, or the factory gives null, the null display takes the calls.
  std::unique_ptr<IBatchProgress> display = newProgress ? newProgress() : nullptr;
  TNullBatchProgress none;
  ExportEach(ops, quiet, options, entries, display ? *display : none, onItem, result);
  // No textures means no batch file; the summary then says nothing was exported.
  if (!result.Items.empty()) WriteBatchFile(options, result);
  // The display is destroyed before the summary is shown.
  display.reset();
  const auto [kind, text] = ExportAllSummary(options, result);
  messages.Show(kind, text);
  return result;
}

std::size_t TExportAllResult::WrittenCount() const {
  std::size_t count = 0;
  for (const TExportAllItem& item : Items) count += item.Written ? 1 : 0;
  return count;
}

std::pair<TMsgKind, std::string> ExportAllSummary(const TExportAllOptions& options,
                                                  const TExportAllResult& result) {
  const std::size_t total = result.Items.size();
  if (total == 0)
    return {mkInformation,
            FileNameOf(options.Database) + " holds no textures; nothing was exported."};
  const std::size_t written = result.WrittenCount();
  std::vector<std::string> lines;
  std::size_t outside = 0;
  // Reasons come from failed items and from written items that the batch file leaves out.
  for (const TExportAllItem& item : result.Items) {
    if (item.Written && !item.InBatch) ++outside;
    // Enough to act on; the rest are like them.
    if (!item.Reason.empty() && lines.size() < 10) lines.push_back(item.Name + ": " + item.Reason);
  }
  std::string text;
  // Example: with 5 textures, 4 written, and 1 of those refused by the batch file, the text is "4
  // of 5 textures were exported to out/." followed by "1 of them are not in the batch file.", with
  // the warning kind.
  const bool clean = written == total && outside == 0 && !result.BatchFile.empty();
  if (clean) {
    text = "Success! All " + std::to_string(total) + " textures were exported to " +
           options.Folder + ", with the batch file " + FileNameOf(result.BatchFile) + ".";
  } else {
    text = std::to_string(written) + " of " + std::to_string(total) +
           " textures were exported to " + options.Folder + ".";
    if (outside > 0) text += "\n" + std::to_string(outside) + " of them are not in the batch file.";
    if (result.BatchFile.empty())
      text += "\nThe batch file was not written: " + result.BatchProblem;
    for (const std::string& line : lines) text += "\n" + line;
  }
  return {clean ? mkInformation : mkWarning, text};
}

}  // namespace karvel
