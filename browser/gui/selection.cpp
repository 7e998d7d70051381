// The Resources page's selection, history popup and their wiring: the form's handlers.
#include <QAction>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>

#include "app/gui/busyscope.h"
#include "app/gui/mainform.h"
#include "browser/gui/displayname.h"
#include "browser/history.h"
#include "browser/resourcelist.h"
#include "platform/paths.h"

namespace karvel {

namespace {

// Mouse and key releases of the list reach the form's handlers; the list itself has
// already moved its selection on the press.
class TListInputFilter final : public QObject {
 public:
  explicit TListInputFilter(TMainForm* form) : QObject(form), FForm(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease && watched == FForm->ResourceList->viewport()) {
      const auto* mouse = static_cast<QMouseEvent*>(event);
      FForm->ResourceListMouseUp(mouse->button(), mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyRelease && watched == FForm->ResourceList) {
      const auto* key = static_cast<QKeyEvent*>(event);
      FForm->ResourceListKeyUp(key->key(), key->isAutoRepeat());
    }
    return false;
  }

 private:
  TMainForm* FForm;
};

}  // namespace

void TMainForm::ConnectSelection() {
  auto* filter = new TListInputFilter(this);
  ResourceList->installEventFilter(filter);
  ResourceList->viewport()->installEventFilter(filter);
  connect(HistoryBtn, &QToolButton::clicked, this, [this] { HistoryBtnClick(); });
}

void TMainForm::SelectResource(TDXResource* entry) {
  if (IsBusy() || !entry) return;
  // A copy: the busy state lets events in, and the entry must not change under us.
  const TDXResource chosen = *entry;
  TBusyScope busy(*this);
  if (!IsTextureKind(chosen.Kind)) return;
  FShownOffset = -1;  // a selection always stages anew
  ShowResource(chosen);
}

void TMainForm::ResourceListMouseUp(Qt::MouseButton, const QPoint& position) {
  if (IsBusy()) return;
  const QModelIndex index = ResourceList->indexAt(position);
  if (!index.isValid()) return;
  SelectResource(ResourceListDataObject(index.row()));
}

void TMainForm::ResourceListKeyUp(int key, bool autoRepeat) {
  // Holding an arrow key sends a release with every repeat: only the last one previews.
  if (autoRepeat || (key != Qt::Key_Up && key != Qt::Key_Down)) return;
  SelectResource(GetSelectedResource());
}

TDXResource* TMainForm::GetSelectedResource() const {
  return ResourceListDataObject(SelectedRow());
}

void TMainForm::AddToHistory(const std::string& name) {
  if (FHistory.Add(name)) RebuildHistoryPopup();
}

void TMainForm::RebuildHistoryPopup() {
  HistoryPopup->clear();
  for (const std::string& name : FHistory.Names()) {
    QAction* item = HistoryPopup->addAction(DisplayName(HistoryCaption(name)));
    // The name itself travels with the item: the caption is for the eye only.
    item->setData(QByteArray::fromStdString(name));
    connect(item, &QAction::triggered, this, [this, item] { OnHistoryItemClicked(item); });
  }
}

void TMainForm::LoadHistory(const std::string& database) {
  FHistory = karvel::LoadHistory(TIniFile(FGame->GetPath(pkToolSettings)), database);
  RebuildHistoryPopup();
}

void TMainForm::SaveHistory() {
  if (FCurrentDatabase.empty() || !FGame) return;
  if (!FHistory.Empty()) EnsureToolFolder(CurrentEnvironment());  // a failure shows below
  TIniFile file(FGame->GetPath(pkToolSettings));
  // One message and no more: the switch or the shutdown that saves goes on.
  if (const TIniResult saved = karvel::SaveHistory(file, FCurrentDatabase, FHistory); !saved) {
    FMessages->Error(saved.Error);
  }
}

void TMainForm::HistoryBtnClick() {
  HistoryPopup->popup(HistoryBtn->mapToGlobal(QPoint(0, HistoryBtn->height())));
}

void TMainForm::OnHistoryItemClicked(QAction* item) {
  if (IsBusy() || !item) return;
  const std::string name = item->data().toByteArray().toStdString();
  if (name.empty()) return;
  const int row = ResourceListDataFind(name);
  if (row < 0) return;
  const QModelIndex index = ResourceList->model()->index(row, 0);
  ResourceList->setCurrentIndex(index);
  ResourceList->scrollTo(index);
  SelectResource(ResourceListDataObject(row));
}

}  // namespace karvel
