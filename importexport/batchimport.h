// Batch import from an XML file: per database file of the game, the textures to replace
// and the picture for each. Every texture goes through the same write-back as a single
// import. Progress and messages go through interfaces: the window shows its progress
// window and message boxes, karvel-cli prints lines.
//
//   <dximport>
//     <ibdfile name="MainMenu_GFXALL">
//       <resource type="texture" name="Logo"><imagename>menu\logo.bmp</imagename></resource>
//     </ibdfile>
//   </dximport>
#pragma once

#include <libxml/tree.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "importexport/batchprogress.h"
#include "platform/messages.h"
#include "resdb/database.h"
#include "resdb/resource.h"

namespace karvel {

class TIonGame;
class TTextureOps;

// One texture into one database entry; true when every level was written. It reports
// its own failures through its own messages.
using TTextureImport =
    std::function<bool(const std::string& databaseFile, const std::string& pictureFile,
                       const std::string& alphaPictureFile, const TDXResource& resource)>;

// The import every run uses outside tests: the write-back on the given operations.
TTextureImport WriteBackImport(TTextureOps& ops);

// What the run needs of the game.
struct TBatchGame {
  std::string DatabaseFolder;  // ends in '/'
  std::string Extension;       // "ibd" or "ibt"
  TInfoHeaderFactory NewInfoHeader;
};
TBatchGame BatchGameOf(const TIonGame& game);

enum TBatchOutcome {
  boDone,        // the databases were worked through; AllImported tells how it went
  boParseError,  // the file could not be read as XML (message shown)
  boNoRoot,      // no document element, or a root of another name: nothing done, silently
  boStopped,     // a required attribute was missing: error shown, run ended early
};

struct TBatchResult {
  TBatchOutcome Outcome = boDone;
  bool AllImported = false;
  std::int32_t ImportCount = 0;  // textures imported
  std::string BaseFolder;        // folder of the batch file, ending in '/'
};

// Creates the progress display when the run reaches the databases; destroying it closes
// it. Null, or a factory returning null: no progress is shown.
using TProgressFactory = std::function<std::unique_ptr<IBatchProgress>()>;

class TBatchImport {
 public:
  TBatchImport(TBatchGame game, TTextureImport import, IMessages& messages,
               TProgressFactory newProgress = {});

  // One complete run over the file at path, ending with one summary message
  // ("Success! All files (N total) were imported!" or "Not all files were imported
  // successfully") when the databases were worked through.
  TBatchResult ImportBatchFile(const std::string& path);
  // The same on a parsed document; baseFolder ends in '/'.
  TBatchResult ImportBatchDocument(xmlDoc* document, const std::string& baseFolder);

  // One "ibdfile" element: true when every texture item of it imported.
  bool ImportDatabaseNode(const xmlNode* element);
  // One "resource" element of type texture into databasePath: true when imported.
  bool ImportResourceNode(const std::string& databasePath, const xmlNode* element);

  static int CountDatabaseNodes(const xmlNode* node);
  static int CountResourceNodes(const xmlNode* node);

 private:
  // A missing required attribute: reported once, then every loop unwinds.
  void Stop(const xmlNode* element, const char* attribute);
  bool ImportResourceInto(const std::string& databasePath, const std::string& name,
                          const xmlNode* element, std::string& reason);

  TBatchGame FGame;
  TTextureImport FImport;
  IMessages& FMessages;
  TProgressFactory FNewProgress;
  std::unique_ptr<IBatchProgress> FProgress;
  TNullBatchProgress FNoProgress;
  std::string FBaseFolder;
  std::int32_t FImportCount = 0;
  bool FStopped = false;

  IBatchProgress& Progress() { return FProgress ? *FProgress : FNoProgress; }
};

// "Import file parse error: " + the reason.
std::string BatchParseErrorMessage(const std::string& reason);

}  // namespace karvel
