// The 256 x 256 preview box; the form paints into it.
#pragma once

#include <QWidget>

namespace karvel {

class TMainForm;

class TPreviewBox final : public QWidget {
  Q_OBJECT
 public:
  TPreviewBox(TMainForm* form, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TMainForm* FForm;
};

}  // namespace karvel
