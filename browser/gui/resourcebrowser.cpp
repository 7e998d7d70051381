// The Resources page's chooser and list: the form's handlers for them.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

#include "app/gui/busyscope.h"
#include "app/gui/mainform.h"
#include "app/gui/previewbox.h"
#include "browser/gui/resourcelistmodel.h"
#include "browser/resourcelist.h"
#include "platform/tick.h"
#include "platform/windows1252.h"
#include "resdb/database.h"

namespace karvel {

QVariant TResourceListModel::data(const QModelIndex& index, int role) const {
  // Rows carry no text of their own.
  if (role == Qt::DisplayRole && index.isValid() && index.row() < FCount) return QStringLiteral("*");
  return {};
}

void TResourceListModel::SetCount(int count) {
  // A full reset drops the view's rows and selection, so rows whose entries changed under a new
  // filter or database are never left selected.
  beginResetModel();
  FCount = count;
  endResetModel();
}

void TResourceRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  // All painting is left to the form, which finds the entry through the current filter.
  FForm->ResourceListDrawItem(*painter, index.row(), option.rect, selected);
}

QSize TResourceRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // Width 0 with uniform item sizes lets the view take every row as 16 pixels high without asking
  // each one.
  return {0, 16};
}

// Builds every control of the Resources page at fixed pixel positions, then widens what a larger
// font would cut. The order matters: buttons are grown before the status label is placed after
// "Convert to DDS", and the window is fitted last, once every child exists.
void TMainForm::BuildResourcesPage() {
  auto tip = [](QWidget* w, const char* hint) { w->setToolTip(QString::fromUtf8(hint)); };
  (new QLabel(QStringLiteral("Resources"), Resources))->move(3, 10);
  ResCombo = new QComboBox(Resources);
  ResCombo->setGeometry(63, 7, 199, 21);
  QPalette comboPalette = ResCombo->palette();
  comboPalette.setColor(QPalette::Base, QColor(0, 84, 227));  // an active caption's blue
  comboPalette.setColor(QPalette::Button, QColor(0, 84, 227));
  comboPalette.setColor(QPalette::ButtonText, Qt::white);
  comboPalette.setColor(QPalette::Text, Qt::white);
  ResCombo->setPalette(comboPalette);
  ResCombo->setContextMenuPolicy(Qt::CustomContextMenu);
  // "activated" fires only for the user's choice, so the setCurrentIndex calls in
  // FillResourceFileList and ResComboChange do not run ResComboChange again.
  connect(ResCombo, &QComboBox::activated, this, [this] { ResComboChange(); });

  HistoryBtn = new QToolButton(Resources);
  HistoryBtn->setGeometry(264, 7, 23, 22);
  HistoryBtn->setAutoRaise(true);
  HistoryBtn->setArrowType(Qt::DownArrow);
  tip(HistoryBtn, "Recently selected resource items.s");
  HistoryPopup = new QMenu(this);

  (new QLabel(QStringLiteral("Filter"), Resources))->move(300, 11);
  FilterCombo = new QComboBox(Resources);
  FilterCombo->setGeometry(335, 7, 114, 21);
  FilterCombo->addItems({QStringLiteral("Show All"), QStringLiteral("Textures")});
  tip(FilterCombo, "Applied resource filter.");
  // Unlike the chooser, this listens to every index change, so a filter set from code also
  // recounts the visible rows.
  connect(FilterCombo, &QComboBox::currentIndexChanged, this, [this] { FilterComboChange(); });

  Panel3 = new QFrame(Resources);
  Panel3->setGeometry(1, 34, 446, 395);
  Panel3->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  auto* headerModel = new QStandardItemModel(0, 2, this);
  headerModel->setHorizontalHeaderLabels({QStringLiteral("Resource name"), QStringLiteral("Type")});
  ResourceHeader = new QHeaderView(Qt::Horizontal, Panel3);
  ResourceHeader->setModel(headerModel);
  ResourceHeader->setGeometry(1, 1, 444, 17);
  ResourceHeader->setSectionsMovable(false);
  ResourceHeader->setStretchLastSection(false);
  ResourceHeader->resizeSection(0, 150);
  ResourceHeader->resizeSection(1, 100);
  connect(ResourceHeader, &QHeaderView::sectionResized, this,
          [this] { ResourceHeaderSectionTrack(); });

  // The model holds only a row count; the delegate asks the form to paint each row from
  // FResources, so names are never copied into the model.
  FListModel = new TResourceListModel(this);
  ResourceList = new QListView(Panel3);
  ResourceList->setGeometry(1, 18, 444, 376);
  ResourceList->setFrameShape(QFrame::NoFrame);
  ResourceList->setModel(FListModel);
  ResourceList->setItemDelegate(new TResourceRowDelegate(this, ResourceList));
  ResourceList->setUniformItemSizes(true);
  ResourceList->setSelectionMode(QAbstractItemView::SingleSelection);
  ResourceList->setContextMenuPolicy(Qt::CustomContextMenu);
  c = new QMenu(this);
  // Entry names are kept as windows-1252 bytes, so they are converted to UTF-8 before they reach
  // the clipboard.
  c->addAction(QStringLiteral("Copy Name to Clipboard"), this, [this] {
    if (TDXResource* entry = ResourceListDataObject(SelectedRow())) {
      QApplication::clipboard()->setText(QString::fromStdString(Windows1252ToUtf8(entry->Name)));
    }
  });
  connect(ResourceList, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { c->popup(ResourceList->viewport()->mapToGlobal(at)); });
  ResComboPopup = new QMenu(this);
  ResComboPopup->addAction(QStringLiteral("Copy Name to Clipboard"), this, [this] {
    QApplication::clipboard()->setText(ResCombo->currentText());
  });
  connect(ResCombo, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ResComboPopup->popup(ResCombo->mapToGlobal(at)); });

  PreviewPanel = new QFrame(Resources);
  PreviewPanel->setGeometry(456, 8, 261, 262);
  PreviewPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  auto* previewCaption =
      new QLabel(QStringLiteral("Please click a resource for preview"), PreviewPanel);
  previewCaption->setAlignment(Qt::AlignCenter);
  previewCaption->setGeometry(0, 0, 261, 262);
  ImagePreview = new TPreviewBox(this, PreviewPanel);
  ImagePreview->setGeometry(2, 3, 256, 256);

  ImportBtn = new QPushButton(QStringLiteral("Import BMP"), Resources);
  ImportBtn->setGeometry(456, 274, 89, 25);
  tip(ImportBtn, "Imports a BMP that you have edited.");
  AlphaBtn = new QToolButton(Resources);
  AlphaBtn->setText(QStringLiteral("A"));
  AlphaBtn->setGeometry(574, 274, 26, 25);
  AlphaBtn->setCheckable(true);
  AlphaBtn->setAutoRaise(true);
  tip(AlphaBtn, "Toggle / show alpha layer.");
  ExportBtn = new QPushButton(QStringLiteral("Export BMP"), Resources);
  ExportBtn->setGeometry(456, 304, 89, 25);
  tip(ExportBtn, "Exports a texture to BMP for editing.");

  auto* bevel = new QFrame(Resources);
  bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
  struct TInfoLine {
    const char* Caption;
    QLabel** Value;
    int Y;
  };
  const TInfoLine lines[] = {{"width:", &widthLbl, 279},
                             {"height:", &heightLbl, 295},
                             {"depth:", &depthLbl, 311},
                             {"alpha bits:", &alphaLbl, 327},
                             {"MIP levels:", &mipLbl, 344}};
  // Captions at x 614 and values at x 670, unless the font needs more room: then the
  // values move right of the widest caption and the frame grows to hold the widest value.
  const QFontMetrics metrics(Resources->font());
  // The floor of 56 keeps the values at x 670 (614 + 56) unless a caption plus 4 pixels of gap is
  // wider; for example, a 70-pixel "alpha bits:" gives 74 and moves the values to x 688.
  int captionWidth = 56;
  for (const TInfoLine& line : lines) {
    captionWidth = std::max(captionWidth, metrics.horizontalAdvance(line.Caption) + 4);
  }
  int valueWidth = 45;
  // These samples stand for the widest texts the value labels are sized for; the floor is 45
  // pixels.
  for (const char* value : {"unknown", "24 bits", "16384"}) {
    valueWidth = std::max(valueWidth, metrics.horizontalAdvance(QString::fromUtf8(value)) + 2);
  }
  const int valueX = 614 + captionWidth;
  for (const TInfoLine& line : lines) {
    (new QLabel(QString::fromUtf8(line.Caption), Resources))
        ->setGeometry(614, line.Y, captionWidth, 14);
    *line.Value = new QLabel(QStringLiteral("0"), Resources);
    (*line.Value)->setGeometry(valueX, line.Y, valueWidth, 14);
  }
  // With the default 670 and 45 the width is 670 + 45 + 2 - 604 = 113, exactly the minimum, so the
  // frame grows only when the font pushes the values right or widens them.
  bevel->setGeometry(604, 274, std::max(113, valueX + valueWidth + 2 - 604), 89);

  ImportBatchBtn = new QPushButton(QStringLiteral("Import Batch"), Resources);
  ImportBatchBtn->setGeometry(456, 402, 89, 25);
  tip(ImportBatchBtn, "Using a source XML file, inputs a batch of textures.");
  ConvertDDSBtn = new QPushButton(QStringLiteral("Convert to DDS"), Resources);
  ConvertDDSBtn->setGeometry(552, 402, 89, 25);
  tip(ConvertDDSBtn,
      "DDS convert: Opens a bitmap and saves DDS version to the same folder as source file.");
  connect(ConvertDDSBtn, &QPushButton::clicked, this, [this] { ConvertDDSBtnClick(); });
  // A button whose caption needs more room than the layout gives grows to the right.
  for (QPushButton* button : Resources->findChildren<QPushButton*>()) {
    const int need = button->fontMetrics().horizontalAdvance(button->text()) + 8;
    if (need > button->width()) button->resize(need, button->height());
  }
  WorkingLbl = new QLabel(QStringLiteral("Status: working..."), Resources);
  // At x 633 it would lie over the right end of "Convert to DDS": it starts after it.
  WorkingLbl->move(std::max(633, ConvertDDSBtn->geometry().right() + 7), 414);
  WorkingLbl->adjustSize();
  WorkingLbl->hide();
  FitWindowToResources();
}

void TMainForm::FitWindowToResources() {
  // The layout keeps 10 pixels right of its rightmost control; a wider font makes the
  // window grow to the right rather than cut a text.
  int right = 0;
  for (const QWidget* child : Resources->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    int edge = child->geometry().right() + 1;
    if (const auto* label = qobject_cast<const QLabel*>(child); label && !label->text().isEmpty()) {
      edge = std::max(edge, child->x() + label->fontMetrics().horizontalAdvance(label->text()));
    }
    right = std::max(right, edge);
  }
  // Labels created with move() alone may be narrower than their text, so their text width is
  // measured too; for example, a rightmost edge at 740 gives a window 750 wide, while anything up
  // to 717 keeps the 727 minimum.
  const int width = std::max(727, right + 10);
  // Returning early when nothing changed avoids moving the window back to the screen's centre.
  if (width == this->width()) return;
  // The height stays 500; only the width follows the controls, and the page control is stretched
  // to match.
  setFixedSize(width, 500);
  PageControl1->resize(width, PageControl1->height());
  CentreOnScreen(*this);
}

void TMainForm::FillResourceFileList() {
  const std::string folder = FGame->GetPath(pkDatabaseFolder);
  ResCombo->clear();
  for (const std::string& name : ListDatabaseNames(folder, FGame->GetResourceExtension())) {
    ResCombo->addItem(QString::fromStdString(name));
  }
  // No database is shown as chosen after a refill, so GetCurrentDatabasePath and
  // GetCurrentDatabaseName return empty until the user picks one.
  ResCombo->setCurrentIndex(-1);
}

void TMainForm::ResComboChange() {
  if (IsBusy()) {
    // Ignored while another operation runs: the chooser goes back to the open database.
    ResCombo->setCurrentIndex(FCurrentDatabaseIndex);
    return;
  }
  const int index = ResCombo->currentIndex();
  if (index < 0) return;
  // Name and path are read from the chooser before ClearResources resets the current-database
  // fields.
  const std::string name = ResCombo->currentText().toStdString();
  const std::string path = GetCurrentDatabasePath();
  SaveHistory();
  {
    // One busy stretch for clearing and loading: a chooser change that the pumps let in
    // between would otherwise load a second database into the half-switched list.
    TBusyScope busy(*this);
    ClearResources();
    FCurrentDatabase = name;
    FCurrentDatabasePath = path;
    FCurrentDatabaseIndex = index;
    // The header factory comes from the game, so each game's index layout is read with its own
    // info header.
    LoadResourceIndex(
        path, [this] { return FGame->NewInfoHeader(); }, FResources, *FMessages);
    // The row count is taken through the filter, so a "Textures" filter shows fewer rows than
    // FResources holds.
    SetResourceCount(GetVisibleResourceCount());
  }
  LoadHistory(name);
}

void TMainForm::ClearResources() {
  SetResourceCount(0);
  FResources.clear();
  FCurrentDatabase.clear();
  FCurrentDatabasePath.clear();
  FCurrentDatabaseIndex = -1;
}

std::string TMainForm::GetCurrentDatabasePath() const {
  if (ResCombo->currentIndex() < 0) return "";
  return DatabasePath(FGame->GetPath(pkDatabaseFolder), ResCombo->currentText().toStdString(),
                      FGame->GetResourceExtension());
}

std::string TMainForm::GetCurrentDatabaseName() const {
  return ResCombo->currentIndex() < 0 ? "" : ResCombo->currentText().toStdString();
}

int TMainForm::GetVisibleResourceCount() const {
  // The filter index follows the order of FilterCombo's items: 0 for "Show All", 1 for "Textures".
  return VisibleResourceCount(FResources, FilterCombo->currentIndex());
}

TDXResource* TMainForm::ResourceListDataObject(int index) const {
  // The index is a row of the filtered view, not a position in FResources.
  return VisibleResourceAt(FResources, FilterCombo->currentIndex(), index);
}

int TMainForm::ResourceListDataFind(const std::string& text) const {
  return FindVisibleResource(FResources, FilterCombo->currentIndex(), text);
}

void TMainForm::ResourceListDrawItem(QPainter& painter, int index, const QRect& rect,
                                     bool selected) {
  const TDXResource* entry = ResourceListDataObject(index);
  // A row beyond the filtered entries is left unpainted.
  if (!entry) return;
  const QPalette& palette = ResourceList->palette();
  const QBrush background = selected ? palette.highlight() : palette.base();
  painter.save();
  painter.setPen(selected ? palette.highlightedText().color() : palette.text().color());
  painter.fillRect(rect, background);
  QRect cell = rect;
  int x = rect.left();
  for (int column = 0; column < ResourceHeader->count(); ++column) {
    // Each column's text is drawn as far as the row's right end; the fill below then paints over
    // whatever ran past the column.
    const QString text = column == 0 ? QString::fromStdString(Windows1252ToUtf8(entry->Name))
                                     : QString::fromStdString(ResourceTypeText(*entry));
    painter.drawText(QRect(x, rect.top(), rect.right() - x, rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    x += ResourceHeader->sectionSize(column);
    // Cut each column's text 4 pixels before the next column starts.
    cell.setLeft(x - 4);
    painter.fillRect(cell, background);
  }
  painter.restore();
}

void TMainForm::FilterComboChange() { SetResourceCount(GetVisibleResourceCount()); }

void TMainForm::ResourceHeaderSectionTrack() {
  // The list is separate from its header, so nothing repaints it while the user drags;
  // the timer repaints it once after the drag.
  FLastTrackTick = GetTickCount32();
}

void TMainForm::DragTimerTimer() {
  // Unsigned subtraction gives the right span across the counter's wrap: last 4294967290 and now
  // 140 give 146.
  const std::uint32_t elapsed = GetTickCount32() - FLastTrackTick;  // wraps like the tick
  // The repaint runs only once the drag has paused for 100 to 200 ms. Setting the tick to 0
  // afterwards turns the next span into the whole current tick, which normally lies outside the
  // window, so one drag gives one repaint.
  if (elapsed > 100 && elapsed < 200) {
    FLastTrackTick = 0;
    ResourceList->viewport()->update();
  }
}

void TMainForm::SetBusy(bool value) {
  FBusy = value;
  WorkingLbl->setVisible(value);
  // Pumping events lets the status label show at once, but it also lets queued user input run
  // while the work is going on.
  QCoreApplication::processEvents();
}

void TMainForm::SetResourceCount(int count) {
  FListModel->SetCount(count);
  // The viewport is repainted explicitly, since the rows' looks depend on the form's data and not
  // on the model.
  ResourceList->viewport()->update();
}

int TMainForm::SelectedRow() const {
  const QModelIndexList rows = ResourceList->selectionModel()->selectedIndexes();
  // Single selection means the first selected index is the only one; -1 stands for no selection.
  return rows.isEmpty() ? -1 : rows.front().row();
}

}  // namespace karvel
