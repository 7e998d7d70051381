// The import dialog: a Qt file dialog (never the desktop's own, which cannot hold extra
// controls) with a picture preview at its right and, above it, the panel that names the
// target database and the resource the picture replaces. The panel is filled as the
// caller hands in the list, the target and the initial choice.
#pragma once

#include <QDialog>
#include <string>
#include <utility>
#include <vector>

#include "resdb/resource.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QWidget;

namespace karvel {

class TExportDialog final : public QDialog {
  Q_OBJECT
 public:
  using TResourceEntry = std::pair<std::string, TDXResource*>;  // name, entry

  explicit TExportDialog(QWidget* owner = nullptr);

  // The entries SubstCombo offers, in this order (a copy is kept; the entries stay the
  // caller's).
  void SetResourceList(std::vector<TResourceEntry> list);
  void SetTargetName(const std::string& name);  // the database, as the chooser names it
  // The entry chosen at the start, found by identity so that one of two entries with one
  // name can be the target; null: none is shown chosen until the user picks one.
  void SetSubstitute(const TDXResource* resource);
  void SetInitialFolder(const std::string& folder);

  std::string FileName() const;             // the chosen picture
  std::string GetSubstitute() const;        // the chosen entry's name, "" when none
  TDXResource* SubstituteResource() const;  // the chosen entry, null when none

  // The controls, for the window and for tests.
  QFileDialog* FileDialog = nullptr;
  QWidget* ExtraPanel = nullptr;
  QLabel* FileTransLbl = nullptr;
  QLabel* TargetLbl = nullptr;
  QLabel* SubstLbl = nullptr;
  QComboBox* SubstCombo = nullptr;
  QLabel* PreviewPane = nullptr;
  QLabel* PreviewInfo = nullptr;

  // File types: BMP first, then every other kind the texture library reads.
  static QStringList PictureFilters();

 private:
  void CreateExtraPanel();
  void FitFileViewColumns();
  void FillSubstCombo();
  void SubstComboChange(int index);
  void ShowPicture(const QString& file);

  std::string FTargetName;
  std::string FSubstitute;
  const TDXResource* FInitial = nullptr;
  TDXResource* FChosen = nullptr;
  std::vector<TResourceEntry> FResourceList;
  QString FShownPicture;
};

}  // namespace karvel
