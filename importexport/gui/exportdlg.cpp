/*
 * Builds the import dialog from an embedded, non-native Qt file dialog beside a preview column,
 * under a panel that names the target database and the substitute entry. The embedded dialog's
 * finished signal ends this dialog with the same result, and its current-file changes and typed
 * names feed ShowPicture, which remembers the last file it showed. SetResourceList and
 * SetSubstitute each refill the combo, so whichever runs last fixes the initial choice.
 * SubstComboChange keeps FSubstitute and FChosen in step with the combo's index and clears both
 * for -1 or any index outside the list.
 */
#include "importexport/gui/exportdlg.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSplitter>
#include <QTreeView>
#include <algorithm>
#include <cstring>

#include "browser/gui/displayname.h"
#include "importexport/picturepreview.h"

namespace karvel {

namespace {

// Side of the square preview pane and width of the size caption under it; ShowPicture scales
// pictures to this side less 4.
constexpr int kPreviewSide = 160;

}  // namespace

// The last entry accepts any file; a file the reader cannot handle then shows its reason under an
// empty pane.
QStringList TExportDialog::PictureFilters() {
  return {QStringLiteral("Bitmap Files (*.bmp)"),
          QStringLiteral("DirectDraw Surfaces (*.dds)"),
          QStringLiteral("PNG Pictures (*.png)"),
          QStringLiteral("Targa Pictures (*.tga)"),
          QStringLiteral("JPEG Pictures (*.jpg *.jpeg)"),
          QStringLiteral("All Pictures (*.bmp *.dds *.png *.tga *.jpg *.jpeg)"),
          QStringLiteral("All Files (*)")};
}

TExportDialog::TExportDialog(QWidget* owner) : QDialog(owner) {
  auto* outer = new QVBoxLayout(this);
  CreateExtraPanel();
  outer->addWidget(ExtraPanel);

  // Parented to this dialog, so Qt frees it along with the dialog.
  FileDialog = new QFileDialog(this);
  FileDialog->setWindowFlags(Qt::Widget);  // a part of this dialog, not a window
  FileDialog->setOption(QFileDialog::DontUseNativeDialog);
  FileDialog->setAcceptMode(QFileDialog::AcceptOpen);
  FileDialog->setFileMode(QFileDialog::AnyFile);  // a typed name need not exist
  FileDialog->setNameFilters(PictureFilters());
  FileDialog->setLabelText(QFileDialog::Accept, QStringLiteral("Import"));
  // Accepting or cancelling inside the embedded dialog finishes only that dialog; passing its
  // result to done closes this one too, with the Accepted or Rejected code that the caller's exec
  // compares.
  connect(FileDialog, &QDialog::finished, this, [this](int result) { done(result); });
  // The signal can repeat for one file; ShowPicture returns early for the file already shown, so
  // that file is not read again.
  connect(FileDialog, &QFileDialog::currentChanged, this,
          [this](const QString& file) { ShowPicture(file); });
  // A typed or programmatically chosen name does not change the view's current file.
  if (auto* edit = FileDialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    // A typed name is resolved against the folder shown; an empty text leaves the current preview
    // in place.
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      if (!text.isEmpty()) ShowPicture(FileDialog->directory().absoluteFilePath(text));
    });
  }

  FitFileViewColumns();

  auto* previewColumn = new QVBoxLayout;
  PreviewPane = new QLabel(this);
  PreviewPane->setFixedSize(kPreviewSide, kPreviewSide);
  PreviewPane->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  PreviewPane->setAlignment(Qt::AlignCenter);
  PreviewInfo = new QLabel(this);
  PreviewInfo->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  PreviewInfo->setWordWrap(true);
  PreviewInfo->setFixedWidth(kPreviewSide);
  previewColumn->addWidget(PreviewPane);
  previewColumn->addWidget(PreviewInfo);
  previewColumn->addStretch();

  auto* row = new QHBoxLayout;
  row->addWidget(FileDialog, 1);
  row->addLayout(previewColumn);
  outer->addLayout(row, 1);
  resize(880, 500);  // room for the file list's columns beside the preview
}

// Qt's own file view cuts sizes, types and dates at their default widths, and its side
// bar cuts "Computer": give each its text's width, the name column takes the rest.
void TExportDialog::FitFileViewColumns() {
  // Looked up by Qt's internal object names; a widget that is not found is left at Qt's defaults.
  if (auto* tree = FileDialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
    QHeaderView* header = tree->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
      header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
  auto* sidebar = FileDialog->findChild<QWidget*>(QStringLiteral("sidebar"));
  auto* splitter = FileDialog->findChild<QSplitter*>(QStringLiteral("splitter"));
  if (sidebar && splitter && splitter->count() == 2) {
    // The side bar gets the text width of its widest fixed entry plus a margin, and is held at
    // least that wide.
    const int side = sidebar->fontMetrics().horizontalAdvance(QStringLiteral("Computer")) + 56;
    // Before the dialog is shown the splitter can be narrower than side, so the name column's
    // share is kept at 1 or more.
    splitter->setSizes({side, std::max(1, splitter->width() - side)});
    sidebar->setMinimumWidth(side);
  }
}

void TExportDialog::CreateExtraPanel() {
  ExtraPanel = new QWidget(this);
  FileTransLbl = new QLabel(QStringLiteral("Import in"), ExtraPanel);
  QFont bold = FileTransLbl->font();
  bold.setBold(true);
  FileTransLbl->setFont(bold);
  TargetLbl = new QLabel(ExtraPanel);
  SubstLbl = new QLabel(QStringLiteral("Substitute resource"), ExtraPanel);
  SubstCombo = new QComboBox(ExtraPanel);
  SubstCombo->setEditable(false);
  SubstCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Captions at x 54, the values at x 155 unless a caption needs more room.
  const int captions = std::max(FileTransLbl->sizeHint().width(), SubstLbl->sizeHint().width());
  // Captions 90 wide give 54 + 90 + 8 = 152, below 155, so the values stay at x 155; captions 110
  // wide move them to x 172.
  const int valueX = std::max(155, 54 + captions + 8);
  FileTransLbl->move(54, 8);
  TargetLbl->move(valueX, 8);
  SubstLbl->move(54, 30);
  SubstCombo->move(valueX, 27);
  ExtraPanel->setFixedHeight(55);
  ExtraPanel->setMinimumWidth(300);
  // activated, not currentIndexChanged: choosing the entry already shown is a choice too.
  connect(SubstCombo, &QComboBox::activated, this, [this](int index) { SubstComboChange(index); });
}

// The initial entry is found by pointer, not name; with FInitial null or absent from the list the
// index stays -1 and the combo shows nothing. SubstComboChange is called directly because
// setCurrentIndex does not emit activated.
void TExportDialog::FillSubstCombo() {
  SubstCombo->clear();
  for (const TResourceEntry& entry : FResourceList) SubstCombo->addItem(DisplayName(entry.first));
  int initial = -1;
  for (std::size_t i = 0; FInitial && i < FResourceList.size(); ++i) {
    if (FResourceList[i].second == FInitial) {
      initial = static_cast<int>(i);
      break;
    }
  }
  SubstCombo->setCurrentIndex(initial);
  SubstComboChange(initial);
  SubstCombo->adjustSize();
  // At least 145 wide; the panel's minimum width then grows to the combo's right edge plus 8, so a
  // long name is not cut off.
  SubstCombo->resize(std::max(SubstCombo->width(), 145), SubstCombo->height());
  ExtraPanel->setMinimumWidth(std::max(300, SubstCombo->geometry().right() + 8));
}

// FInitial from an earlier SetSubstitute is kept, so the two setters work in either order.
void TExportDialog::SetResourceList(std::vector<TResourceEntry> list) {
  FResourceList = std::move(list);
  FillSubstCombo();
}

void TExportDialog::SetTargetName(const std::string& name) {
  FTargetName = name;
  TargetLbl->setText(QString::fromStdString(name));
  TargetLbl->adjustSize();
}

void TExportDialog::SetSubstitute(const TDXResource* resource) {
  FInitial = resource;
  FillSubstCombo();
}

void TExportDialog::SetInitialFolder(const std::string& folder) {
  FileDialog->setDirectory(QString::fromStdString(folder));
}

void TExportDialog::SubstComboChange(int index) {
  if (index < 0 || index >= static_cast<int>(FResourceList.size())) {
    FSubstitute.clear();
    FChosen = nullptr;
    return;
  }
  FSubstitute = FResourceList[static_cast<std::size_t>(index)].first;
  FChosen = FResourceList[static_cast<std::size_t>(index)].second;
}

// The first selected path, or "" when none; with AnyFile mode the file need not exist.
std::string TExportDialog::FileName() const {
  const QStringList files = FileDialog->selectedFiles();
  return files.isEmpty() ? std::string() : files.front().toStdString();
}

std::string TExportDialog::GetSubstitute() const { return FSubstitute; }

// Points into the caller's entries and is valid only as long as they are.
TDXResource* TExportDialog::SubstituteResource() const { return FChosen; }

void TExportDialog::ShowPicture(const QString& file) {
  if (file == FShownPicture) return;
  FShownPicture = file;
  PreviewPane->clear();
  PreviewInfo->clear();
  if (file.isEmpty()) return;
  std::string reason;
  const std::unique_ptr<TBitmap32> bitmap = ReadPicturePreview(file.toStdString(), reason);
  if (!bitmap) {
    PreviewInfo->setText(QString::fromStdString(reason));
    return;
  }
  // ReadPicturePreview's bytes are blue, green, red, alpha per texel, the layout of Format_ARGB32
  // on little-endian machines. Rows are copied one at a time because the image and the bitmap each
  // have their own stride.
  QImage image(static_cast<int>(bitmap->Width()), static_cast<int>(bitmap->Height()),
               QImage::Format_ARGB32);
  for (std::uint32_t y = 0; y < bitmap->Height(); ++y) {
    std::memcpy(image.scanLine(static_cast<int>(y)), bitmap->ScanLine(y), bitmap->RowBytes());
  }
  // The 4 pixels are left for the sunken frame; with the aspect ratio kept, a 512 x 256 picture
  // becomes 156 x 78.
  const int inner = kPreviewSide - 4;
  PreviewPane->setPixmap(QPixmap::fromImage(
      image.scaled(inner, inner, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
  PreviewInfo->setText(QStringLiteral("%1 x %2").arg(bitmap->Width()).arg(bitmap->Height()));
}

}  // namespace karvel
