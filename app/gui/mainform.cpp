/*
 * Builds and runs the main window. The constructor takes the injected message and file-dialog
 * services, or makes Qt ones that it owns, and registers the messages as the process default. It
 * then lays out every control and establishes the game. A game is detected from the install paths
 * or else asked of the user; without one the window marks itself terminated and closes once the
 * event loop runs. The first show picks the page, creates the texture device and fills the
 * resource list, while an idle handler keeps the buttons' enabled state in step with the selection
 * and the page. Teardown runs once, from whichever of the close event and the destructor comes
 * first.
 */
#include "app/gui/mainform.h"

#include <QAbstractEventDispatcher>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "app/gui/previewbox.h"
#include "app/gui/qtservices.h"
#include "app/gui/selgameform.h"
#include "settings/gui/settingsframe.h"

namespace karvel {

TPreviewBox::TPreviewBox(TMainForm* form, QWidget* parent) : QWidget(parent), FForm(form) {}

void TPreviewBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The box keeps no drawing state of its own; what it shows is decided entirely by the form's
  // ImagePreviewPaint.
  FForm->ImagePreviewPaint(painter);
}

TMainForm::TMainForm(TMainFormServices services, QWidget* parent)
    : QWidget(parent), FServices(std::move(services)) {
  // An injected environment is made current before any game is built, because DetectGame and the
  // game choice both construct games from CurrentEnvironment.
  if (FServices.Environment) SetCurrentEnvironment(*FServices.Environment);
  FMessages = FServices.Messages;
  // A null service falls back to a Qt implementation parented to this window. The unique_ptr owns
  // it and the raw pointer is what the rest of the form uses, so injected and owned services look
  // the same from here on.
  if (!FMessages) {
    FOwnMessages = std::make_unique<TQtMessages>(this);
    FMessages = FOwnMessages.get();
  }
  FFileDialogs = FServices.FileDialogs;
  if (!FFileDialogs) {
    FOwnFileDialogs = std::make_unique<TQtFileDialogs>(this);
    FFileDialogs = FOwnFileDialogs.get();
  }
  // Code that asks for the default messages now reports through the same sink as the window; the
  // destructor resets it to null so nothing reaches a destroyed window.
  SetDefaultMessages(FMessages);
  BuildWindow();
  // BuildWindow must run first, because StartOrder uses ImagePreview, FilterCombo and
  // SettingsFrame.
  StartOrder();
}

TMainForm::~TMainForm() {
  FormDestroy();
  SetDefaultMessages(nullptr);
}

void TMainForm::StartOrder() {
  // The idle handler: runs whenever the event queue has emptied.
  if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
            &TMainForm::OnIdleRefresh);
  }
  FGame = DetectGame();
  if (!FGame) {
    int answer = 0;
    // The injected chooser is asked first, and the modal dialog only when none is given. Only the
    // answers 1 and 2 make a game; any other value, such as 0, leaves FGame null.
    if (FServices.ChooseGame) {
      answer = FServices.ChooseGame();
    } else {
      TSelGameFrm dialog;
      CentreOnScreen(dialog);
      dialog.exec();
      answer = dialog.Answer();  // the close box counts like "OK"
    }
    if (answer == 1) FGame = std::make_unique<TDX2Game>(CurrentEnvironment(), *FMessages);
    if (answer == 2) FGame = std::make_unique<TThief3Game>(CurrentEnvironment(), *FMessages);
  }
  if (!FGame) {
    FMessages->Error("Could not establish the correct gametype.");
    FTerminated = true;
    // The close is queued with a zero-delay timer because the constructor is still running; it
    // takes effect once the event loop starts. FTerminated stops showEvent from running FormShow
    // in the meantime.
    QTimer::singleShot(0, this, &QWidget::close);
    return;
  }
  ImagePreview->update();  // the panel's caption shows until a texture is previewed
  // Item 1 is selected and the combo is locked; its base colour is set to the button colour so the
  // locked field matches the surrounding controls.
  FilterCombo->setCurrentIndex(1);
  FilterCombo->setEnabled(false);
  QPalette palette = FilterCombo->palette();
  palette.setColor(QPalette::Base, palette.color(QPalette::Button));
  FilterCombo->setPalette(palette);
  // The models are handed back through the out-parameters and then shown; for a game whose
  // CreateSettings leaves them untouched they stay null.
  FGame->CreateSettings(FUISettings, FDefaultSettings, FUserSettings);
  ShowSettings();
}

// Both games are built, and each reads its install path and reports an error when it finds none.
// Exactly one install found returns that game; both or neither returns null, so the user is asked.
// For example, with only Thief 3 installed haveThief is true and haveDx2 false, so thief is
// returned.
std::unique_ptr<TIonGame> TMainForm::DetectGame() {
  auto thief = std::make_unique<TThief3Game>(CurrentEnvironment(), *FMessages);
  auto dx2 = std::make_unique<TDX2Game>(CurrentEnvironment(), *FMessages);
  const bool haveThief = !thief->InstallPath.empty();
  const bool haveDx2 = !dx2->InstallPath.empty();
  if (haveThief && !haveDx2) return thief;
  if (haveDx2 && !haveThief) return dx2;
  return nullptr;
}

void TMainForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // showEvent runs on every show; FShown limits FormShow to the first one.
  if (!FShown && !FTerminated) {
    FShown = true;
    FormShow();
  }
}

void TMainForm::FormShow() {
  // A Thief 3 run hides tab 0, the Settings page, and opens on Resources.
  if (dynamic_cast<TThief3Game*>(FGame.get())) {
    PageControl1->setTabVisible(0, false);
    PageControl1->setCurrentWidget(Resources);
  } else {
    PageControl1->setCurrentWidget(Settings);
  }
  // When the device cannot be created the resource list is not filled, but the window stays open.
  if (CreateDevice() != dsOk) {
    FMessages->Error("Could not initialize DirectX");
    return;
  }
  FillResourceFileList();
}

void TMainForm::OnIdleRefresh() {
  // FInIdle stops a nested run of the handler. FDestroyed and a null HistoryBtn skip the handler
  // after teardown and before the controls exist.
  if (FInIdle || FDestroyed || !HistoryBtn) return;
  FInIdle = true;
  HistoryBtn->setEnabled(!HistoryPopup->actions().isEmpty());
  const bool selected = SelectedRow() >= 0;
  ImportBtn->setEnabled(selected);
  ExportBtn->setEnabled(selected);
  AlphaBtn->setEnabled(selected);
  const bool onSettings = PageControl1->currentWidget() == Settings;
  // Writing a page that shows no loaded models would turn every HUD element off.
  const bool canApply = onSettings && SettingsFrame->CanApply();
  ApplyChangesBtn->setEnabled(canApply);
  OptimalBtn->setEnabled(canApply);
  FInIdle = false;
}

void TMainForm::closeEvent(QCloseEvent* event) {
  FormDestroy();
  QWidget::closeEvent(event);
}

// Both closeEvent and the destructor call this, and FDestroyed turns the second call into a no-op.
// The history is saved before the resources are cleared and the three settings models are
// released.
void TMainForm::FormDestroy() {
  if (FDestroyed) return;
  FDestroyed = true;
  SaveHistory();
  if (FListModel) ClearResources();
  FUISettings.reset();
  FDefaultSettings.reset();
  FUserSettings.reset();
}

void TMainForm::Button5Click() { close(); }

void TMainForm::CentreOnScreen(QWidget& window) {
  if (const QScreen* screen = window.screen()) {
    const QRect area = screen->availableGeometry();
    // Centres the window in the available area of its screen. For the 727 x 500 main window in an
    // area centred at (960, 520), the top-left corner goes to (597, 270).
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
  }
}

int TMainForm::CreateDevice() {
  // Each call replaces any previous device. The HRESULT out-value is not passed on; the returned
  // status is what FormShow compares with dsOk.
  D3DDevice = std::make_unique<TTextureOps>(*FMessages);
  pixwell::HRESULT result = 0;
  return D3DDevice->CreateDevice(result);
}

// Layout: positions and sizes are those of the original dialog units, in pixels.

void TMainForm::BuildWindow() {
  setWindowTitle(QStringLiteral("Karvel v1.42 - for Deus Ex 2 / Thief 3"));
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  // The height is 460 for the tab control plus 40 for the button panel below it.
  setFixedSize(727, 500);
  CentreOnScreen(*this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setGeometry(0, 0, 727, 460);
  PageControl1->setStyleSheet(QStringLiteral("QTabBar::tab { width: 100px; }"));
  Settings = new QWidget;
  Resources = new QWidget;
  PageControl1->addTab(Settings, QStringLiteral("Settings"));
  PageControl1->addTab(Resources, QStringLiteral("Resources"));
  BuildSettingsPage();
  BuildResourcesPage();
  BuildButtonPanel();
  ConnectSelection();
  ConnectPreview();
  ConnectImportExport();
  ConnectBatchImport();
  ConnectRestore();
  ConnectExportAll();
  // DragTimer runs DragTimerTimer every 50 ms for the whole life of the window.
  DragTimer = new QTimer(this);
  DragTimer->setInterval(50);
  connect(DragTimer, &QTimer::timeout, this, &TMainForm::DragTimerTimer);
  DragTimer->start();
}

void TMainForm::BuildButtonPanel() {
  ButtonPanel = new QWidget(this);
  // The width is read when the panel is built, after setFixedSize, so at that moment the panel
  // spans the full 727 pixels.
  ButtonPanel->setGeometry(0, 460, width(), 40);  // wider when the Resources page grew
  OptimalBtn = new QPushButton(QStringLiteral("Set Optimal"), ButtonPanel);
  OptimalBtn->setGeometry(4, 4, 105, 33);
  ApplyChangesBtn = new QPushButton(QStringLiteral("Apply Changes"), ButtonPanel);
  ApplyChangesBtn->setGeometry(512, 4, 105, 33);
  connect(OptimalBtn, &QPushButton::clicked, this, &TMainForm::OptimalBtnClick);
  connect(ApplyChangesBtn, &QPushButton::clicked, this, &TMainForm::ApplyChangesBtnClick);
  Button5 = new QPushButton(QStringLiteral("Exit"), ButtonPanel);
  Button5->setGeometry(624, 4, 99, 33);
  connect(Button5, &QPushButton::clicked, this, &TMainForm::Button5Click);
}

namespace {

// Draws the logo into a 171 x 67 pixmap: a rounded rectangle with a horizontal gradient from blue
// to red, and the name centred in 30-pixel bold white text. The corners outside the rectangle stay
// transparent.
QLabel* LogoPicture(QWidget* parent) {
  QPixmap logo(171, 67);
  logo.fill(Qt::transparent);
  QPainter painter(&logo);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 171, 0);
  gradient.setColorAt(0, QColor(30, 60, 110));
  gradient.setColorAt(1, QColor(120, 30, 30));
  painter.setBrush(gradient);
  painter.setPen(Qt::NoPen);
  painter.drawRoundedRect(QRectF(2, 8, 167, 51), 10, 10);
  QFont font = painter.font();
  font.setPixelSize(30);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRectF(0, 8, 171, 51), Qt::AlignCenter, QStringLiteral("Karvel"));
  painter.end();
  auto* label = new QLabel(parent);
  label->setPixmap(logo);
  label->setAttribute(Qt::WA_TranslucentBackground);
  return label;
}

}  // namespace

void TMainForm::BuildSettingsPage() {
  struct TBox {
    const char* Title;
    int X, Y, W, H;
  };
  // The Settings page's group boxes: each title with its position and size inside SettingsFrame.
  static constexpr TBox kBoxes[] = {
      {" Targetting ", 8, 8, 233, 73},       {" Interface / HUD", 8, 88, 233, 257},
      {" In Game Visuals ", 248, 8, 225, 153}, {" Graphic Engine ", 248, 168, 225, 177},
      {" Gameplay ", 480, 112, 233, 129},    {" Font ", 480, 248, 233, 97},
      {" Datalink ", 8, 352, 697, 73},
  };
  SettingsFrame = new TSettingsFrame(FUISettings, FDefaultSettings, FUserSettings, *FMessages,
                                     Settings);
  SettingsFrame->setGeometry(0, 0, 727, 436);
  for (const TBox& box : kBoxes) {
    // The boxes are children of SettingsFrame and are all created before BuildControls runs.
    auto* group = new QGroupBox(QString::fromUtf8(box.Title), SettingsFrame);
    group->setGeometry(box.X, box.Y, box.W, box.H);
  }
  SettingsFrame->BuildControls();
  LogoPicture(Settings)->setGeometry(540, 11, 171, 67);
  auto* link = new QLabel(
      QStringLiteral("<a href=\"mailto:karvel-modding@users.noreply.invalid\">Mail the author</a>"),
      Settings);
  // A click hands the link to the desktop's handler for it.
  link->setOpenExternalLinks(true);
  link->setGeometry(580, 82, 131, 16);
}

}  // namespace karvel
