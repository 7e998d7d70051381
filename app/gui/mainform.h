// The main window: the hub that owns the run's state and receives every user action.
// Handlers are defined beside the subsystem that owns them (browser/gui, texture/gui ...)
// and call that subsystem's core code.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/iongame.h"
#include "browser/history.h"
#include "settings/models.h"
#include "texture/textureops.h"
#include "platform/environment.h"
#include "platform/filedialogs.h"
#include "platform/messages.h"
#include "resdb/resource.h"

class QComboBox;
class QFrame;
class QGroupBox;
class QHeaderView;
class QLabel;
class QListView;
class QMenu;
class QPainter;
class QPushButton;
class QRect;
class QTabWidget;
class QTimer;
class QToolButton;
class QImage;
class QAction;
class QPoint;

namespace karvel {

class TResourceListModel;
class TPreviewBox;
class TExportDialog;
class TSettingsFrame;

// What the window needs from outside; tests supply their own.
struct TMainFormServices {
  IMessages* Messages = nullptr;        // null: Qt message boxes
  IFileDialogs* FileDialogs = nullptr;  // null: Qt file dialogs
  // Asked when detection finds no single game: 1 Deus Ex 2, 2 Thief 3, 0 no answer.
  // Null: the game choice dialog.
  std::function<int()> ChooseGame;
  std::optional<TEnvironment> Environment;  // null: the process's
  // Runs the import dialog; true when the user confirmed a file. Null: shown modally.
  std::function<bool(TExportDialog&)> RunImportDialog;
};

class TMainForm final : public QWidget {
  Q_OBJECT
 public:
  explicit TMainForm(TMainFormServices services = {}, QWidget* parent = nullptr);
  ~TMainForm() override;

  // Shared state of the run.
  std::unique_ptr<TIonGame> FGame;
  TResourceList FResources;
  std::string FCurrentDatabase;
  // The open database's file as it was loaded: the preview and the import use it, not
  // the chooser's current text.
  std::string FCurrentDatabasePath;
  int FCurrentDatabaseIndex = -1;  // its chooser item, to put the chooser back
  THistory FHistory;               // what HistoryPopup shows
  // The entry whose texture PreviewFile holds: its database and payload offset.
  std::string FShownDatabase;
  std::int32_t FShownOffset = -1;
  bool FBusy = false;
  std::uint32_t FLastTrackTick = 0;
  std::unique_ptr<QImage> PreviewBitmap;
  // The texture device and the operations on it; the device exists once the window has
  // been shown.
  std::unique_ptr<TTextureOps> D3DDevice;
  std::string PreviewFile;
  std::unique_ptr<TDXUISettings> FUISettings;
  std::unique_ptr<TDXDefaultSettings> FDefaultSettings;
  std::unique_ptr<TDXUserSettings> FUserSettings;
  std::string FBatchBaseFolder;
  std::int32_t FBatchImportCount = 0;
  bool FTerminated = false;  // no game could be established

  // Controls.
  QTabWidget* PageControl1 = nullptr;
  QWidget* Settings = nullptr;
  QWidget* Resources = nullptr;
  QWidget* ButtonPanel = nullptr;
  QPushButton* OptimalBtn = nullptr;
  QPushButton* ApplyChangesBtn = nullptr;
  QPushButton* Button5 = nullptr;
  QComboBox* ResCombo = nullptr;
  QToolButton* HistoryBtn = nullptr;
  QComboBox* FilterCombo = nullptr;
  QFrame* Panel3 = nullptr;
  QHeaderView* ResourceHeader = nullptr;
  QListView* ResourceList = nullptr;
  QFrame* PreviewPanel = nullptr;
  TPreviewBox* ImagePreview = nullptr;
  QPushButton* ImportBtn = nullptr;
  QToolButton* AlphaBtn = nullptr;
  QPushButton* ExportBtn = nullptr;
  QLabel* widthLbl = nullptr;
  QLabel* heightLbl = nullptr;
  QLabel* depthLbl = nullptr;
  QLabel* alphaLbl = nullptr;
  QLabel* mipLbl = nullptr;
  QPushButton* ImportBatchBtn = nullptr;
  QPushButton* ConvertDDSBtn = nullptr;
  QLabel* WorkingLbl = nullptr;
  QTimer* DragTimer = nullptr;
  QMenu* HistoryPopup = nullptr;
  QMenu* ResComboPopup = nullptr;
  QMenu* c = nullptr;  // the list's context menu
  TSettingsFrame* SettingsFrame = nullptr;  // the Settings page's controls

  // Start and stop.
  std::unique_ptr<TIonGame> DetectGame();
  void FormShow();
  void OnIdleRefresh();
  void FormDestroy();
  void Button5Click();

  // Resource browser.
  void FillResourceFileList();
  void ResComboChange();
  void ClearResources();
  std::string GetCurrentDatabasePath() const;
  std::string GetCurrentDatabaseName() const;
  int GetVisibleResourceCount() const;
  TDXResource* ResourceListDataObject(int index) const;
  int ResourceListDataFind(const std::string& text) const;
  void ResourceListDrawItem(QPainter& painter, int index, const QRect& rect, bool selected);
  void FilterComboChange();
  void ResourceHeaderSectionTrack();
  void DragTimerTimer();
  void SetBusy(bool value);
  bool IsBusy() const { return FBusy; }
  void SetResourceCount(int count);  // the list's row count, then a repaint
  int SelectedRow() const;
  void FitWindowToResources();  // grows the window where a font needs more room

  // Selection, history, clipboard.
  void ConnectSelection();
  void SelectResource(TDXResource* entry);
  void ResourceListMouseUp(Qt::MouseButton button, const QPoint& position);
  void ResourceListKeyUp(int key, bool autoRepeat);
  TDXResource* GetSelectedResource() const;
  void AddToHistory(const std::string& name);
  void LoadHistory(const std::string& database);
  void SaveHistory();
  void HistoryBtnClick();
  void OnHistoryItemClicked(QAction* item);
  void RebuildHistoryPopup();
  // "Restore Original Database..." on the list's context menu.
  void ConnectRestore();
  void RestoreDatabaseClick();
  QAction* RestoreDatabaseItem = nullptr;
  // "Export All Textures..." on the list's context menu.
  void ConnectExportAll();
  void ExportAllClick();
  QAction* ExportAllItem = nullptr;

  // Settings page.
  void ShowSettings();
  void OptimalBtnClick();
  void ApplyChangesBtnClick();

  // Texture operations.
  int CreateDevice();
  void ConvertDDSBtnClick();

  // Preview.
  void ConnectPreview();
  int ShowColourPreview();
  int ShowAlphaPreview();
  void PaintPreview(QPainter& painter, const QImage* bitmap);
  void ImagePreviewPaint(QPainter& painter);
  void AlphaBtnClick();
  // Stages and shows the entry unless PreviewFile already holds it. False when it
  // cannot be shown.
  bool ShowResource(const TDXResource& entry);

  // Export and import.
  void ConnectImportExport();
  void Button2Click();
  void ImportBtnClick();

  // Batch import.
  void ConnectBatchImport();
  void ImportBatchBtnClick();
  // One complete run; false when an error in the file stopped it early.
  bool ImportBatchFile(const std::string& path);
  TFileDialogOptions OpenBatchDialog;  // its filter and extension set by ConnectBatchImport
  bool FBatchRunning = false;

  IMessages& Messages() { return *FMessages; }
  static void CentreOnScreen(QWidget& window);
  IFileDialogs& FileDialogs() { return *FFileDialogs; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWindow();
  void BuildSettingsPage();
  void BuildResourcesPage();
  void BuildButtonPanel();
  void StartOrder();

  TMainFormServices FServices;
  std::unique_ptr<IMessages> FOwnMessages;
  std::unique_ptr<IFileDialogs> FOwnFileDialogs;
  IMessages* FMessages = nullptr;
  IFileDialogs* FFileDialogs = nullptr;
  TResourceListModel* FListModel = nullptr;
  bool FShown = false;
  bool FDestroyed = false;
  bool FInIdle = false;
  std::unique_ptr<QImage> FPreviewScaled;  // PreviewBitmap stretched over the box, made once
};

}  // namespace karvel
