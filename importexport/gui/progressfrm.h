// The batch import's progress window: a bar and a label for the database files and one
// for the textures of the current file. Small, borderless, on top, centred.
#pragma once

#include <QWidget>
#include <memory>
#include <string>

#include "importexport/batchprogress.h"

class QLabel;
class QProgressBar;

namespace karvel {

class TProgressForm final : public QWidget {
  Q_OBJECT
 public:
  explicit TProgressForm(QWidget* parent = nullptr);

  void ResetFileProgress();
  void ResetItemProgress();
  // Sizes a bar (step 100 div count; 0 for none) and lets the window repaint.
  void SetFileCount(int count);
  void SetItemCount(int count);
  // A text other than the one shown advances the bar one step.
  void SetFileText(const std::string& text);
  void SetItemText(const std::string& text);
  const TProgressBars& Bars() const { return FBars; }

  QProgressBar* fileProgress = nullptr;
  QLabel* fileLbl = nullptr;
  QProgressBar* itemProgress = nullptr;
  QLabel* itemLbl = nullptr;

 private:
  void Mirror();
  TProgressBars FBars;
};

// The progress window while a batch runs; null otherwise.
extern TProgressForm* ProgressForm;

// The window as the batch run's display: created into ProgressForm, and on destruction
// (every way out of a run) closed, freed and ProgressForm cleared.
class TProgressFormDisplay final : public IBatchProgress {
 public:
  TProgressFormDisplay();
  ~TProgressFormDisplay() override;
  TProgressFormDisplay(const TProgressFormDisplay&) = delete;
  TProgressFormDisplay& operator=(const TProgressFormDisplay&) = delete;

  void SetFileCount(int count) override { FForm->SetFileCount(count); }
  void SetItemCount(int count) override { FForm->SetItemCount(count); }
  void SetFileText(const std::string& text) override { FForm->SetFileText(text); }
  void SetItemText(const std::string& text) override { FForm->SetItemText(text); }
  void Show() override;

 private:
  std::unique_ptr<TProgressForm> FForm;
};

}  // namespace karvel
