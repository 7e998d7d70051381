/*
 * Draws the batch progress window at fixed sizes and mirrors a TProgressBars model into it: each
 * setter updates FBars first, then the label, then copies both bar positions into the widgets
 * through Mirror. The count setters also process pending events, so the window repaints while a
 * run holds the thread. TProgressFormDisplay owns one form and publishes it in ProgressForm for as
 * long as it exists.
 */
#include "importexport/gui/progressfrm.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace karvel {

// Set by TProgressFormDisplay's constructor and cleared by its destructor.
TProgressForm* ProgressForm = nullptr;

namespace {

QProgressBar* NewBar(QWidget* parent, int y) {
  auto* bar = new QProgressBar(parent);
  bar->setGeometry(11, y, 254, 14);
  bar->setRange(0, 100);
  bar->setTextVisible(false);
  return bar;
}

QLabel* NewLabel(QWidget* parent, int y, const char* name) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(12, y, 253, 13);
  label->setAlignment(Qt::AlignCenter);
  return label;
}

// Names of any length stay on one line inside the group box; the whole name is the tip.
void ShowText(QLabel* label, const std::string& text) {
  const QString full = QString::fromStdString(text);
  // ElideMiddle keeps the start and end of a long name and drops its middle.
  label->setText(label->fontMetrics().elidedText(full, Qt::ElideMiddle, label->width()));
  label->setToolTip(full);
}

}  // namespace

TProgressForm::TProgressForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("ProgressForm"));
  setFixedSize(292, 130);
  auto* group = new QGroupBox(QStringLiteral(" Progress "), this);
  group->setGeometry(8, 8, 278, 113);
  fileProgress = NewBar(group, 22);
  fileLbl = NewLabel(group, 40, "fileLbl");
  itemProgress = NewBar(group, 70);
  itemLbl = NewLabel(group, 88, "itemLbl");
  if (const QScreen* screen = this->screen()) {
    move(screen->geometry().center() - QPoint(width() / 2, height() / 2));
  }
  SetItemText("");
  SetFileText("");
  ResetFileProgress();
  ResetItemProgress();
}

void TProgressForm::ResetFileProgress() {
  FBars.ResetFileProgress();
  Mirror();
}

void TProgressForm::ResetItemProgress() {
  FBars.ResetItemProgress();
  Mirror();
}

void TProgressForm::SetFileCount(int count) {
  FBars.SetFileCount(count);
  Mirror();
  // Pending events run here, clicks included, which is why the handlers that start a run check
  // FBatchRunning and IsBusy first.
  QCoreApplication::processEvents();
}

void TProgressForm::SetItemCount(int count) {
  FBars.SetItemCount(count);
  Mirror();
  QCoreApplication::processEvents();
}

void TProgressForm::SetFileText(const std::string& text) {
  FBars.SetFileText(text);
  ShowText(fileLbl, text);
  Mirror();
}

void TProgressForm::SetItemText(const std::string& text) {
  FBars.SetItemText(text);
  ShowText(itemLbl, text);
  Mirror();
}

void TProgressForm::Mirror() {
  fileProgress->setValue(FBars.File().Position);
  itemProgress->setValue(FBars.Item().Position);
}

TProgressFormDisplay::TProgressFormDisplay() : FForm(std::make_unique<TProgressForm>()) {
  ProgressForm = FForm.get();
}

// Closed first, then freed by FForm; clearing ProgressForm leaves no pointer to the freed window.
TProgressFormDisplay::~TProgressFormDisplay() {
  FForm->close();
  ProgressForm = nullptr;
}

void TProgressFormDisplay::Show() { FForm->show(); }

}  // namespace karvel
