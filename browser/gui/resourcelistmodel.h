// The virtual list: a row count and nothing per row; the form finds and draws each row.
#pragma once

#include <QAbstractListModel>
#include <QStyledItemDelegate>

namespace karvel {

class TMainForm;

class TResourceListModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    return parent.isValid() ? 0 : FCount;
  }
  QVariant data(const QModelIndex& index, int role) const override;
  void SetCount(int count);

 private:
  int FCount = 0;
};

class TResourceRowDelegate final : public QStyledItemDelegate {
  Q_OBJECT
 public:
  TResourceRowDelegate(TMainForm* form, QObject* parent)
      : QStyledItemDelegate(parent), FForm(form) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  TMainForm* FForm;
};

}  // namespace karvel
