// The game choice dialog, shown when detection finds both games or neither.
#pragma once

#include <QDialog>

class QRadioButton;

namespace karvel {

class TSelGameFrm final : public QDialog {
  Q_OBJECT
 public:
  explicit TSelGameFrm(QWidget* parent = nullptr);
  // 1 for Deus Ex 2, 2 for Thief 3: the selected radio button, however the dialog closed.
  int Answer() const;

  QRadioButton* DX2Combo;
  QRadioButton* T3Combo;

 private:
  void Button1Click();
};

}  // namespace karvel
