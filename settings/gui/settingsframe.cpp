/*
 * Builds the Settings page's controls inside the seven group boxes the window already holds,
 * finding each box by its exact title. Every control starts at a fixed position and then grows to
 * what the desktop font needs, and later controls are placed from the real edges of earlier ones.
 * Each change runs the same way: TakeValues copies the controls into the TSettingsPage, the page
 * operation runs, and PutValues copies the result back. PutValues blocks signals while it sets the
 * controls. BuildControls must run once before anything else, because every other method uses the
 * control pointers and the three tables it fills.
 */
#include "settings/gui/settingsframe.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <tuple>

namespace karvel {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Positions are those of the original layout; a control grows where the desktop's font
// needs more room than the original font did, and text controls take their text's width.
template <class T>
T* Place(T* control, const char* name, int x, int y, int w, int h) {
  // Labels and buttons take the width of their text, so a w of 0 is fine for them; other controls
  // keep w. The height is at least h: an edit asked for 21 whose hint is 24 gets 24.
  control->setObjectName(QString::fromLatin1(name));
  const QSize hint = control->sizeHint();
  const bool fitsText = qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control);
  control->setGeometry(x, y, fitsText ? hint.width() : w, std::max(h, hint.height()));
  return control;
}

QLabel* Text(QGroupBox* box, const char* text, int x, int y) {
  return Place(new QLabel(QString::fromUtf8(text), box), "", x, y, 0, 13);
}

// The first column right of a control, with a gap.
int RightOf(const QWidget* control, int gap = 4) { return control->geometry().right() + 1 + gap; }

// The width left in the box from x on.
int RoomFrom(const QGroupBox* box, int x) { return box->contentsRect().right() + 1 - 4 - x; }

// A caption wider than the room left in its box is broken at the last blank that lets
// it fit, so it takes two lines instead of being cut.
void WrapCaption(QAbstractButton* button, int room) {
  const QString caption = button->text();
  // Works from the end of the caption towards its start and stops as soon as the button fits. Each
  // try starts again from the unbroken caption, so only one break ever stands, and moving it left
  // shortens the first line. When no blank makes it fit, the break stays at the leftmost blank
  // tried.
  for (int i = static_cast<int>(caption.size()) - 1; i > 0 && button->sizeHint().width() > room;
       --i) {
    if (caption[i] != QLatin1Char(' ')) continue;
    QString wrapped = caption;
    wrapped[i] = QLatin1Char('\n');
    button->setText(wrapped);
  }
  // Place sized the button for one line; this gives it the height and width of the final caption.
  button->resize(button->sizeHint());
}

QLabel* WrappedText(QGroupBox* box, const char* text, int x, int y) {
  auto* label = new QLabel(QString::fromUtf8(text), box);
  label->setWordWrap(true);
  const int width = RoomFrom(box, x);
  // The height comes from the wrapped text at the width left in the box, so a long sentence takes
  // as many lines as it needs.
  label->setGeometry(x, y, width, label->heightForWidth(width));
  return label;
}

QCheckBox* Check(QGroupBox* box, const char* name, const char* caption, int x, int y) {
  auto* check = Place(new QCheckBox(QString::fromUtf8(caption), box), name, x, y, 0, 17);
  WrapCaption(check, RoomFrom(box, x));
  return check;
}

// Horizontal, a tick at every position below it.
QSlider* Slider(QGroupBox* box, const char* name, TSliderRange range, int value, int x, int y,
                int w) {
  auto* slider = new QSlider(Qt::Horizontal, box);
  slider->setRange(range.Min, range.Max);
  slider->setValue(value);
  slider->setTickPosition(QSlider::TicksBelow);
  slider->setTickInterval(1);
  // A page step of 1 makes a click on the groove move one position, the same as an arrow key.
  slider->setPageStep(1);
  return Place(slider, name, x, y, w, 24);
}

// A label that follows a slider, right of it, wide enough for its widest text.
QLabel* SliderLabel(QGroupBox* box, const char* name, const QString& widest,
                    const QSlider* slider) {
  auto* label = new QLabel(widest, box);
  label->setObjectName(QString::fromLatin1(name));
  const QSize hint = label->sizeHint();
  // The label is as wide as its widest text, so it never needs resizing when its text changes. It
  // is centred on the slider's height: a 24-pixel slider and a 13-pixel label put the label 5
  // pixels lower.
  label->setGeometry(RightOf(slider), slider->y() + (slider->height() - hint.height()) / 2,
                     hint.width(), hint.height());
  return label;
}

QLineEdit* Edit(QGroupBox* box, const char* name, const char* text, int x, int y, int w) {
  return Place(new QLineEdit(QString::fromUtf8(text), box), name, x, y, w, 21);
}

// A label and a slider on one row, the slider's label after it; the slider takes the
// room that the texts leave.
QSlider* SliderRow(QGroupBox* box, const char* caption, const char* name, TSliderRange range,
                   int value, int x, int y, QLabel*& label, const char* labelName,
                   const char* widest) {
  // The caption sits 6 pixels lower than the slider so that it lines up with the slider's groove.
  QLabel* text = Text(box, caption, x, y + 6);
  const int left = std::max(RightOf(text, 6), x + 56);
  // A throwaway label measures the widest text before the slider exists, because the slider's
  // width depends on it.
  auto* probe = new QLabel(QString::fromLatin1(widest), box);
  const int labelWidth = probe->sizeHint().width();
  delete probe;
  // The 4 pixels match the default gap that RightOf leaves before the slider's label.
  QSlider* slider = Slider(box, name, range, value, left, y, RoomFrom(box, left) - labelWidth - 4);
  label = SliderLabel(box, labelName, QString::fromLatin1(widest), slider);
  return slider;
}

}  // namespace

TSettingsFrame::TSettingsFrame(std::unique_ptr<TDXUISettings>& ui,
                               std::unique_ptr<TDXDefaultSettings>& defaults,
                               std::unique_ptr<TDXUserSettings>& user, IMessages& messages,
                               QWidget* parent)
    : QWidget(parent), FPage(ui, defaults, user, messages) {
  setObjectName(QStringLiteral("SettingsFrame"));
  // Used to build the movement speed label's text, so it follows the desktop's number format.
  FPage.DecimalSeparator = QLocale::system().decimalPoint().toStdString();
}

QGroupBox* TSettingsFrame::Box(const char* title) const {
  // Only direct children are searched, and the title must match exactly, including its leading and
  // trailing blanks.
  for (QGroupBox* box : findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly)) {
    if (box->title() == QString::fromUtf8(title)) return box;
  }
  // The window builds all seven boxes; a missing one is a programming error.
  qFatal("Settings page: no group box \"%s\"", title);
}

void TSettingsFrame::BuildControls() {
  BuildTargetting();
  BuildInterface();
  BuildVisuals();
  BuildEngine();
  BuildGameplay();
  BuildFont();
  BuildDatalink();
  // Each entry pairs a control with the page field it mirrors, so TakeValues and PutValues move
  // every simple value with one loop per kind. The radios are listed as buttons because only their
  // checked state is copied.
  FChecks = {
      {RecticleCheck, &TSettingsPage::RecticleCheck},
      {CompassCheck, &TSettingsPage::CompassCheck},
      {HealthCheck, &TSettingsPage::HealthCheck},
      {AmmoCheck, &TSettingsPage::AmmoCheck},
      {BioEnergyCheck, &TSettingsPage::BioEnergyCheck},
      {FrameCheck, &TSettingsPage::FrameCheck},
      {OverbrightCheck, &TSettingsPage::OverbrightCheck},
      {IntroMovieCheck, &TSettingsPage::IntroMovieCheck},
      {DetailTextureCheck, &TSettingsPage::DetailTextureCheck},
      {TrilinearCheck, &TSettingsPage::TrilinearCheck},
      {VolumetricCheck, &TSettingsPage::VolumetricCheck},
      {ManualRefreshCheck, &TSettingsPage::ManualRefreshCheck},
      {DirectToggleCheck, &TSettingsPage::DirectToggleCheck},
      {DLDefaultRadio, &TSettingsPage::DLDefaultRadio},
      {DLBottomRadio, &TSettingsPage::DLBottomRadio},
      {DLCustomRadio, &TSettingsPage::DLCustomRadio},
  };
  FSliders = {
      {HUDSizeTrack, &TSettingsPage::HUDSizeTrack},
      {CacheTrack, &TSettingsPage::CacheTrack},
      {SpeedBar, &TSettingsPage::SpeedBar},
      {BarkBar, &TSettingsPage::BarkBar},
  };
  FEdits = {
      {GammaEdit, &TSettingsPage::GammaEdit}, {TurretGammaEdit, &TSettingsPage::TurretGammaEdit},
      {HzEdit, &TSettingsPage::HzEdit},       {MouseLagEdit, &TSettingsPage::MouseLagEdit},
      {ScaleEdit, &TSettingsPage::ScaleEdit}, {LeadEdit, &TSettingsPage::LeadEdit},
      {DLXEdit, &TSettingsPage::DLXEdit},     {DLYEdit, &TSettingsPage::DLYEdit},
  };
  // The controls are filled before Connect, so this first filling can never reach a handler.
  PutValues();
  Connect();
}

void TSettingsFrame::BuildTargetting() {
  QGroupBox* box = Box(" Targetting ");
  RecticleCheck = Check(box, "RecticleCheck", "Show targeting reticle.", 16, 32);
}

void TSettingsFrame::BuildInterface() {
  QGroupBox* box = Box(" Interface / HUD");
  // The value given here is only a starting point; PutValues replaces it with the page's value.
  HUDSizeTrack = SliderRow(box, "HUD Size", "HUDSizeTrack", kHUDSizeRange, 61, 16, 24, HUDSizeLbl,
                           "HUDSizeLbl", "70");
  const QLabel* text = WrappedText(box, "The following will be displayed on the HUD.", 16, 60);
  // The checks start below the wrapped sentence, whatever its number of lines, but never above 92.
  int y = std::max(92, text->geometry().bottom() + 6);
  for (auto [check, name, caption] : {
           std::tuple{&CompassCheck, "CompassCheck", "Compass."},
           std::tuple{&HealthCheck, "HealthCheck", "Health bar."},
           std::tuple{&AmmoCheck, "AmmoCheck", "Ammo bar."},
           std::tuple{&BioEnergyCheck, "BioEnergyCheck", "Bio energy"},
           std::tuple{&FrameCheck, "FrameCheck", "Frame decorations."},
       }) {
    *check = Check(box, name, caption, 16, y);
    // Each check starts 4 pixels below the previous one's real bottom, so a caption that wrapped
    // pushes the rest down.
    y = (*check)->geometry().bottom() + 4;
  }
}

void TSettingsFrame::BuildVisuals() {
  QGroupBox* box = Box(" In Game Visuals ");
  OverbrightCheck = Check(box, "OverbrightCheck", "Overbright.", 12, 20);
  IntroMovieCheck = Check(box, "IntroMovieCheck", "Show startup movies", 12,
                          OverbrightCheck->geometry().bottom() + 2);
  CacheTrack = SliderRow(box, "Cache size (MB)", "CacheTrack", kCacheRange, 1, 12, 64, CacheSizeLbl,
                         "CacheSizeLbl", "64");
  Text(box, "Gamma setting", 12, 92);
  GammaEdit = Edit(box, "GammaEdit", "1.0", 12, 107, 60);
  Text(box, "Turret gamma", 116, 92);
  TurretGammaEdit = Edit(box, "TurretGammaEdit", "1.0", 116, 107, 60);
}

void TSettingsFrame::BuildEngine() {
  QGroupBox* box = Box(" Graphic Engine ");
  DetailTextureCheck = Check(box, "DetailTextureCheck", "Detail textures", 12, 20);
  TrilinearCheck = Check(box, "TrilinearCheck", "Trilinear filtering", 12, 41);
  VolumetricCheck = Check(box, "VolumetricCheck", "Volumetric lightning", 12, 62);
  ManualRefreshCheck = Check(box, "ManualRefreshCheck", "Manual refresh rate", 12, 84);
  const QLabel* lag = Text(box, "Mouse lag threshold", 12, 113);
  // The two number edits share a column right of the longer of their captions.
  const int column = std::max({144, RightOf(ManualRefreshCheck), RightOf(lag)});
  HzEdit = Edit(box, "HzEdit", "75", column, 83, 40);
  Text(box, "Hz", RightOf(HzEdit), 87);
  MouseLagEdit = Edit(box, "MouseLagEdit", "75", column, 109, 40);
  const QLabel* ani = Text(box, "Anisotropic filtering level", 12, 141);
  AniCombo = Place(new QComboBox(box), "AniCombo", std::max(156, RightOf(ani)), 136, 56, 21);
  for (const char* item : kAniItems) AniCombo->addItem(QString::fromLatin1(item));
  // The combo shows no choice until PutValues sets the page's index.
  AniCombo->setCurrentIndex(-1);
}

void TSettingsFrame::BuildGameplay() {
  QGroupBox* box = Box(" Gameplay ");
  DirectToggleCheck =
      Check(box, "DirectToggleCheck", "Direct inventory / biomodscreen toggle", 12, 20);
  // The slider rows move down when the toggle's caption wraps to two lines; the second row is
  // always 32 pixels below the first.
  const int y = std::max(48, DirectToggleCheck->geometry().bottom() + 4);
  SpeedBar = SliderRow(box, "Movement speed", "SpeedBar", kSpeedRange, 1, 12, y, SpeedLbl,
                       "SpeedLbl", "1.5");
  BarkBar =
      SliderRow(box, "AI Barks", "BarkBar", kBarkRange, 3, 12, y + 32, BarkLbl, "BarkLbl", "10 s.");
}

void TSettingsFrame::BuildFont() {
  QGroupBox* box = Box(" Font ");
  FontNameCombo = Place(new QComboBox(box), "FontNameCombo", 12, 20, 209, 21);
  Text(box, "Scale factor", 12, 50);
  ScaleEdit = Edit(box, "ScaleEdit", "", 12, 66, 60);
  Text(box, "Leading factor", 116, 50);
  LeadEdit = Edit(box, "LeadEdit", "", 116, 66, 60);
}

// The radios stand in one row: three of them one above the other do not fit the box's
// height in a desktop font.
void TSettingsFrame::BuildDatalink() {
  QGroupBox* box = Box(" Datalink ");
  DLDefaultRadio = Place(new QRadioButton(QStringLiteral("Default Position."), box),
                         "DLDefaultRadio", 16, 34, 0, 17);
  DLBottomRadio = Place(new QRadioButton(QStringLiteral("Bottom part of screen."), box),
                        "DLBottomRadio", RightOf(DLDefaultRadio, 24), 34, 0, 17);
  DLCustomRadio = Place(new QRadioButton(QStringLiteral("Custom position"), box), "DLCustomRadio",
                        RightOf(DLBottomRadio, 24), 34, 0, 17);
  // The group starts with one radio chosen; PutValues later checks the one the page holds.
  DLDefaultRadio->setChecked(true);
  DLXEdit = Edit(box, "DLXEdit", "", RightOf(DLCustomRadio, 16), 21, 50);
  // The Y edit sits in the X edit's column, 4 pixels below it.
  DLYEdit = Edit(box, "DLYEdit", "", DLXEdit->x(), DLXEdit->geometry().bottom() + 4, 50);
}

void TSettingsFrame::Connect() {
  // These only refresh the labels; the slider values reach the page through TakeValues.
  connect(HUDSizeTrack, &QSlider::valueChanged, this, &TSettingsFrame::HUDSizeTrackChange);
  connect(CacheTrack, &QSlider::valueChanged, this, &TSettingsFrame::CacheTrackChange);
  connect(BarkBar, &QSlider::valueChanged, this, &TSettingsFrame::BarkBarChange);
  connect(SpeedBar, &QSlider::valueChanged, this, &TSettingsFrame::SpeedBarChange);
  connect(ManualRefreshCheck, &QCheckBox::toggled, this, &TSettingsFrame::ManualRefreshCheckClick);
  for (QRadioButton* radio : {DLDefaultRadio, DLBottomRadio, DLCustomRadio}) {
    // toggled fires for the radio that loses the check and for the one that gains it; only the
    // gaining one runs the handler, so one click makes one DatalinkGroupChange.
    connect(radio, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) DatalinkGroupChange();
    });
  }
  connect(FontNameCombo, &QComboBox::currentIndexChanged, this,
          &TSettingsFrame::FontNameComboChange);
  // editingFinished fires on Return and when the edit loses the focus.
  connect(ScaleEdit, &QLineEdit::editingFinished, this, &TSettingsFrame::ScaleEditExit);
  connect(LeadEdit, &QLineEdit::editingFinished, this, &TSettingsFrame::LeadEditExit);
}

void TSettingsFrame::TakeValues() {
  for (const auto& [control, value] : FChecks) FPage.*value = control->isChecked();
  for (const auto& [control, value] : FSliders) FPage.*value = control->value();
  for (const auto& [control, value] : FEdits) FPage.*value = control->text().toStdString();
  // The index is -1 when the combo shows no choice.
  FPage.AniCombo = AniCombo->currentIndex();
  FPage.FontNameCombo = FontNameCombo->currentIndex();
}

// Signals are blocked while the controls are set: the page already holds the result of
// the handlers, and a slider set from a model is not the user choosing a speed.
void TSettingsFrame::PutValues() {
  for (const auto& [control, value] : FChecks) {
    const QSignalBlocker block(control);
    // A radio is only ever checked here, never unchecked: checking the one the page holds clears
    // the others in its box, and unchecking the checked radio of an exclusive group has no effect
    // in Qt.
    if (FPage.*value || !qobject_cast<QRadioButton*>(control)) control->setChecked(FPage.*value);
  }
  for (const auto& [control, value] : FSliders) {
    const QSignalBlocker block(control);
    control->setValue(FPage.*value);  // clamped to the range by the slider
  }
  for (const auto& [control, value] : FEdits) {
    // An edit whose text already matches is left alone, so it keeps its cursor and selection.
    if (control->text() != Q(FPage.*value)) control->setText(Q(FPage.*value));
  }
  {
    const QSignalBlocker block(AniCombo);
    AniCombo->setCurrentIndex(FPage.AniCombo);
  }
  {
    const QSignalBlocker block(FontNameCombo);
    QStringList names;
    for (const std::string& name : FPage.FontNames) names << Q(name);
    QStringList items;
    for (int i = 0; i < FontNameCombo->count(); ++i) items << FontNameCombo->itemText(i);
    // The list is rebuilt only when the page's names differ, then the page's index is set either
    // way; an index of -1 shows no font.
    if (items != names) {
      FontNameCombo->clear();
      FontNameCombo->addItems(names);
    }
    FontNameCombo->setCurrentIndex(FPage.FontNameCombo);
  }
  // Signals were blocked above, so the labels and the Hz edit's state are brought up to date here
  // by hand.
  HUDSizeTrackChange();
  CacheTrackChange();
  BarkBarChange();
  // The speed label is set directly instead of through SpeedBarChange, which would mark the slider
  // as moved by the user.
  SpeedLbl->setText(Q(SpeedLabelText(SpeedBar->value(), FPage.DecimalSeparator)));
  ManualRefreshCheckClick();
  SetEditEnabled(DLXEdit, FPage.DLEditsEnabled(), true);
  SetEditEnabled(DLYEdit, FPage.DLEditsEnabled(), true);
}

void TSettingsFrame::ShowSettings() {
  FPage.ShowSettings();
  PutValues();
}

void TSettingsFrame::SetEditEnabled(QLineEdit* edit, bool enabled, bool windowColour) {
  edit->setEnabled(enabled);
  // An enabled edit gets the palette's Base colour or plain white, depending on windowColour; a
  // disabled one gets the Button colour.
  const QPalette standard = QApplication::palette(edit);
  const QColor background =
      enabled
          ? (windowColour ? standard.color(QPalette::Active, QPalette::Base) : QColor(Qt::white))
          : standard.color(QPalette::Active, QPalette::Button);
  QPalette palette = edit->palette();
  // The colour is set for all three groups, so it holds when the window is inactive and when the
  // edit is disabled.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Base, background);
  }
  edit->setPalette(palette);
}

void TSettingsFrame::HUDSizeTrackChange() {
  HUDSizeLbl->setText(Q(HUDSizeLabelText(HUDSizeTrack->value())));
}

void TSettingsFrame::CacheTrackChange() {
  CacheSizeLbl->setText(Q(CacheSizeLabelText(CacheTrack->value())));
}

void TSettingsFrame::BarkBarChange() { BarkLbl->setText(Q(BarkLabelText(BarkBar->value()))); }

void TSettingsFrame::SpeedBarChange() {
  FPage.SpeedBarMoved = true;  // only the user moves it: PutValues blocks the signal
  SpeedLbl->setText(Q(SpeedLabelText(SpeedBar->value(), FPage.DecimalSeparator)));
}

void TSettingsFrame::ManualRefreshCheckClick() {
  // The Hz edit is usable only while the check is on, and shows white when it is.
  SetEditEnabled(HzEdit, ManualRefreshCheck->isChecked(), false);
}

void TSettingsFrame::DatalinkGroupChange() {
  // The whole page is copied first because the page's operation may read any value, and PutValues
  // shows all it changed.
  TakeValues();
  FPage.DatalinkGroupChange();
  PutValues();
}

void TSettingsFrame::FontNameComboChange() {
  TakeValues();
  FPage.FontNameComboChange();
  PutValues();
}

void TSettingsFrame::ScaleEditExit() {
  // Leaving the edit may show a message box, which takes the focus and fires editingFinished
  // again; the flag drops that second call. Only this edit's text goes to the page, and PutValues
  // is not run afterwards.
  if (FInFontExit) return;
  FInFontExit = true;
  FPage.ScaleEdit = ScaleEdit->text().toStdString();
  FPage.ScaleEditExit();
  FInFontExit = false;
}

void TSettingsFrame::LeadEditExit() {
  if (FInFontExit) return;
  FInFontExit = true;
  FPage.LeadEdit = LeadEdit->text().toStdString();
  FPage.LeadEditExit();
  FInFontExit = false;
}

void TSettingsFrame::OptimalBtnClick() {
  TakeValues();
  FPage.OptimalBtnClick();
  PutValues();
}

void TSettingsFrame::ApplyChangesBtnClick() {
  TakeValues();
  FInFontExit = true;  // the message boxes below take the focus from the font edits
  FPage.ApplyChangesBtnClick();
  FInFontExit = false;
  PutValues();
  // The page names the first value it refused; that edit gets the focus with its text selected, so
  // it can be typed over at once. When the page names none, nothing moves.
  if (QLineEdit* edit = EditFor(FPage.InvalidEdit)) {
    edit->setFocus();
    edit->selectAll();
  }
}

QLineEdit* TSettingsFrame::EditFor(TSettingsEdit edit) const {
  switch (edit) {
    case seDLXEdit:
      return DLXEdit;
    case seDLYEdit:
      return DLYEdit;
    case seHzEdit:
      return HzEdit;
    case seMouseLagEdit:
      return MouseLagEdit;
    case seGammaEdit:
      return GammaEdit;
    case seTurretGammaEdit:
      return TurretGammaEdit;
    case seScaleEdit:
      return ScaleEdit;
    case seLeadEdit:
      return LeadEdit;
    case seNone:
      break;
  }
  // Reached for seNone and for any value the switch does not list.
  return nullptr;
}

}  // namespace karvel
