/*
 * Builds the fixed-size game choice dialog: two radio buttons with Deus Ex 2 preselected, a line
 * describing each, and an OK button that accepts. Answer reads only the radio state, so the result
 * does not depend on how the dialog was closed.
 */
#include "app/gui/selgameform.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <initializer_list>

namespace karvel {

TSelGameFrm::TSelGameFrm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Select game"));
  setFixedSize(255, 178);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* heading = new QLabel(QStringLiteral("Run Karvel for:"), this);
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPixelSize(15);
  heading->setFont(bold);
  heading->setGeometry(12, 8, 231, 20);

  DX2Combo = new QRadioButton(QStringLiteral("Deus Ex 2 : Invisible war"), this);
  DX2Combo->setGeometry(16, 38, 225, 17);
  DX2Combo->setChecked(true);
  auto* dx2Line = new QLabel(QStringLiteral("Game tweaker, texture im- and exporter."), this);
  dx2Line->setGeometry(34, 56, 215, 14);

  T3Combo = new QRadioButton(QStringLiteral("Thief 3 : Deadly shadows"), this);
  T3Combo->setGeometry(16, 80, 225, 17);
  auto* t3Line = new QLabel(QStringLiteral("Texture im- and exporter only."), this);
  t3Line->setGeometry(34, 98, 215, 14);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(90, 136, 75, 25);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &TSelGameFrm::Button1Click);

  // Where a font needs more room than the layout gives, the texts and the dialog widen.
  int right = width() - 6;
  for (QWidget* text :
       std::initializer_list<QWidget*>{heading, DX2Combo, dx2Line, T3Combo, t3Line}) {
    text->resize(std::max(text->width(), text->sizeHint().width()), text->height());
    right = std::max(right, text->geometry().right() + 1);
  }
  setFixedSize(right + 6, height());
}

void TSelGameFrm::Button1Click() { accept(); }

// The two buttons share a parent and are auto-exclusive, so exactly one is checked and the answer
// is never anything but 1 or 2.
int TSelGameFrm::Answer() const { return DX2Combo->isChecked() ? 1 : 2; }

}  // namespace karvel
