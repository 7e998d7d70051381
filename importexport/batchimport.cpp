/*
 * Runs one batch import over a parsed XML document, with state kept in members for the length of a
 * run. ImportBatchFile parses the file and takes its folder, then ImportBatchDocument resets the
 * run state, opens the progress display and walks the "ibdfile" children of a "dximport" root. For
 * each of them, ImportDatabaseNode checks the database name and resolves its path, and
 * ImportResourceNode and ImportResourceInto find the entry, resolve the picture and hand both to
 * the import function. Stop sets FStopped, which ends the walk early, and Progress() falls back to
 * a display that shows nothing.
 */
#include "importexport/batchimport.h"

#include "app/iongame.h"
#include "importexport/batchnames.h"
#include "importexport/batchxml.h"
#include "platform/paths.h"
#include "texture/writeback.h"

namespace karvel {
namespace {

// Folds only 'A' to 'Z' by adding 32; any other byte, including non-ASCII, must match exactly.
bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Counts direct children only; a null node gives 0.
int CountChildrenNamed(const xmlNode* node, std::string_view name) {
  int count = 0;
  for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
    if (IsElementNamed(child, name)) ++count;
  }
  return count;
}

// "batch.xml" has no folder part: its pictures are beside it, in the current folder.
std::string FolderOf(const std::string& path) {
  // The folder keeps its trailing slash: "maps/batch.xml" gives "maps/".
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// Closes the progress display on every way out of a run.
struct TProgressCloser {
  // Holds a reference to the import's own member, so the destructor closes its display even on an
  // early return.
  std::unique_ptr<IBatchProgress>& Progress;
  ~TProgressCloser() { Progress.reset(); }
};

}  // namespace

// Captures ops by reference: ops must outlive every use of the returned function.
TTextureImport WriteBackImport(TTextureOps& ops) {
  return [&ops](const std::string& databaseFile, const std::string& pictureFile,
                const std::string& alphaPictureFile, const TDXResource& resource) {
    return WriteTextureBack(ops, databaseFile, pictureFile, alphaPictureFile, resource);
  };
}

TBatchGame BatchGameOf(const TIonGame& game) {
  // The one extension chooses both the database file suffix and the index record reader.
  const std::string extension = game.GetResourceExtension();
  return {game.GetPath(pkDatabaseFolder), extension, InfoHeaderFactoryForExtension(extension)};
}

std::string BatchParseErrorMessage(const std::string& reason) {
  return "Import file parse error: " + reason;
}

TBatchImport::TBatchImport(TBatchGame game, TTextureImport import, IMessages& messages,
                           TProgressFactory newProgress)
    : FGame(std::move(game)),
      FImport(std::move(import)),
      FMessages(messages),
      FNewProgress(std::move(newProgress)) {}

TBatchResult TBatchImport::ImportBatchFile(const std::string& path) {
  const TBatchXmlResult parsed = ReadBatchXmlFile(path);
  // On a parse failure no progress is opened, but the result still carries the batch file's
  // folder.
  if (!parsed.Document) {
    FMessages.Error(BatchParseErrorMessage(parsed.Error));
    TBatchResult result;
    result.Outcome = boParseError;
    result.BaseFolder = FolderOf(path);
    return result;
  }
  return ImportBatchDocument(parsed.Document.get(), FolderOf(path));
}

TBatchResult TBatchImport::ImportBatchDocument(xmlDoc* document, const std::string& baseFolder) {
  TBatchResult result;
  // Every field a run uses is reset here, so one import object can run several times.
  FBaseFolder = result.BaseFolder = baseFolder;
  FImportCount = 0;
  FStopped = false;
  const xmlNode* root = document ? xmlDocGetRootElement(document) : nullptr;
  // Set before the root check, so a missing root returns it here and a root of another name
  // returns it below.
  result.Outcome = boNoRoot;
  if (!root) return result;
  // The closer exists before the display is created, so every return below closes it.
  TProgressCloser closer{FProgress};
  FProgress = FNewProgress ? FNewProgress() : nullptr;
  // The count is taken and the display shown before the root's name is checked; for a root of
  // another name the closer closes it again.
  Progress().SetFileCount(CountDatabaseNodes(root));
  Progress().Show();
  if (!IsElementNamed(root, "dximport")) return result;
  bool allOk = true;
  // A failed database does not end the walk; only Stop does.
  for (const xmlNode* child = root->children; child && !FStopped; child = child->next) {
    if (IsElementNamed(child, "ibdfile") && !ImportDatabaseNode(child)) allOk = false;
  }
  // The display is closed before the summary message appears; the closer then finds nothing left
  // to close.
  FProgress.reset();
  result.ImportCount = FImportCount;
  // A stopped run reports the count so far, leaves AllImported false and shows no summary.
  if (FStopped) {
    result.Outcome = boStopped;
    return result;
  }
  result.Outcome = boDone;
  result.AllImported = allOk;
  if (allOk) {
    FMessages.Information("Success! All files (" + std::to_string(FImportCount) +
                          " total) were imported!");
  } else {
    FMessages.Warning("Not all files were imported successfully");
  }
  return result;
}

bool TBatchImport::ImportDatabaseNode(const xmlNode* element) {
  const std::optional<std::string> name = AttributeText(element, "name");
  if (!name) {
    Stop(element, "name");
    return false;
  }
  const std::string fileName = *name + "." + FGame.Extension;
  Progress().SetFileText(fileName);
  Progress().SetItemCount(CountResourceNodes(element));
  // A name with a folder part could reach any file the user may write.
  const bool plain = IsPlainBaseName(*name);
  // A refused name never opens any database; the path is left empty.
  const std::string databasePath =
      plain ? ResolveCaseInsensitive(FGame.DatabaseFolder + fileName) : std::string();
  const std::string refusal = "the database name \"" + *name + "\" is not a plain file name";
  bool ok = true;
  for (const xmlNode* child = element->children; child; child = child->next) {
    // A resource without a type stops the whole run; a type other than texture, in any case, is
    // skipped without counting as a failure.
    if (!IsElementNamed(child, "resource")) continue;
    const std::optional<std::string> type = AttributeText(child, "type");
    if (!type) {
      Stop(child, "type");
      return false;
    }
    if (!EqualsAsciiNoCase(*type, "texture")) continue;
    if (!plain) {
      // The refusal message is shown once per database, while ok is still true, but each texture
      // item is still marked failed in the progress.
      if (ok) FMessages.Error("Cannot import into " + fileName + ": " + refusal + ".");
      Progress().ItemDone(AttributeText(child, "name").value_or(""), false, refusal);
      ok = false;
      continue;
    }
    if (!ImportResourceNode(databasePath, child)) ok = false;
  }
  // One error for the database as a whole, besides any per-item messages.
  if (!ok) FMessages.Error("Some files failed to import in: " + fileName);
  return ok;
}

bool TBatchImport::ImportResourceNode(const std::string& databasePath, const xmlNode* element) {
  // A missing name attribute and an empty one are handled alike, with the default reason.
  const std::string name = AttributeText(element, "name").value_or("");
  std::string reason = "the resource has no name";
  bool ok = false;
  if (!name.empty()) {
    Progress().SetItemText(name);
    ok = ImportResourceInto(databasePath, name, element, reason);
  }
  // A success clears the reason, so the progress item gets an empty one.
  if (ok) {
    ++FImportCount;
    reason.clear();
  }
  Progress().ItemDone(name, ok, reason);
  return ok;
}

bool TBatchImport::ImportResourceInto(const std::string& databasePath, const std::string& name,
                                      const xmlNode* element, std::string& reason) {
  // Entry names are windows-1252 bytes; the XML gives UTF-8.
  const std::optional<std::string> entryName = Utf8ToWindows1252(name);
  std::unique_ptr<TDXResource> resource;
  // A name windows-1252 cannot write leaves resource null and so gets the same "no entry" reason.
  if (entryName)
    resource = FindBatchResource(databasePath, *entryName, FGame.NewInfoHeader, FMessages);
  if (!resource) {
    reason = "no entry of that name in " + databasePath;
    return false;
  }
  const TBatchImagePaths paths =
      ResolveBatchImage(FBaseFolder, ChildElementText(element, "imagename").value_or(""));
  // A refused image name shows a message; an empty one, below, only sets the reason.
  if (!paths.Problem.empty()) {
    FMessages.Error("Cannot import " + name + ": " + paths.Problem + ".");
    reason = paths.Problem;
    return false;
  }
  if (paths.Picture.empty()) {
    reason = "no image name";
    return false;
  }
  // Without an import function every item fails; the reason depends on whether the picture file
  // exists.
  if (!FImport || !FImport(databasePath, paths.Picture, paths.Alpha, *resource)) {
    reason = FileExists(paths.Picture) ? "the picture was not written into the database"
                                       : "picture not found: " + paths.Picture;
    return false;
  }
  return true;
}

void TBatchImport::Stop(const xmlNode* element, const char* attribute) {
  // "element" stands in when the node or its name is null.
  const std::string elementName =
      element && element->name ? reinterpret_cast<const char*>(element->name) : "element";
  FMessages.Error("Import file error: the \"" + elementName + "\" element on line " +
                  std::to_string(LineOf(element)) + " has no \"" + attribute +
                  "\" attribute; the import was stopped.");
  // The walk in ImportBatchDocument checks this flag, and ImportDatabaseNode returns right after
  // each call.
  FStopped = true;
}

int TBatchImport::CountDatabaseNodes(const xmlNode* node) {
  return CountChildrenNamed(node, "ibdfile");
}

int TBatchImport::CountResourceNodes(const xmlNode* node) {
  return CountChildrenNamed(node, "resource");
}

}  // namespace karvel
