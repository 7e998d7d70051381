// The preview box, its information lines and the alpha toggle: the form's handlers.
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QToolButton>
#include <cstring>

#include "app/gui/busyscope.h"
#include "app/gui/mainform.h"
#include "app/gui/previewbox.h"
#include "platform/paths.h"
#include "texture/bitmap.h"
#include "texture/payload.h"

namespace karvel {

// Trace lines of the payload reader; off unless QT_LOGGING_RULES switches them on.
Q_LOGGING_CATEGORY(lcTexture, "karvel.texture", QtWarningMsg)

namespace {

// The core bitmap as Qt draws it. Its fourth byte is alpha (colour view) or 0 (alpha
// view); both views are shown opaque, so it is set to 0xff as RGB32 wants it.
std::unique_ptr<QImage> ToImage(const TBitmap32& bitmap) {
  auto image = std::make_unique<QImage>(static_cast<int>(bitmap.Width()),
                                        static_cast<int>(bitmap.Height()), QImage::Format_RGB32);
  if (image->isNull()) return nullptr;
  for (std::uint32_t y = 0; y < bitmap.Height(); ++y) {
    auto* row = image->scanLine(static_cast<int>(y));
    std::memcpy(row, bitmap.ScanLine(y), bitmap.RowBytes());
    for (std::size_t x = 3; x < bitmap.RowBytes(); x += 4) row[x] = 0xff;
  }
  return image;
}

using TBuilder = int (*)(TTextureOps&, const std::string&, std::unique_ptr<TBitmap32>&,
                         TPreviewInfo*);

}  // namespace

void TMainForm::ConnectPreview() {
  SetTextureTraceSink([](const std::string& line) {
    qCDebug(lcTexture).noquote() << QString::fromStdString(line);
  });
  connect(AlphaBtn, &QToolButton::clicked, this, [this] { AlphaBtnClick(); });
}

namespace {

int ShowPreview(TMainForm& form, TBuilder build) {
  if (form.PreviewFile.empty() || !FileExists(form.PreviewFile) || !form.D3DDevice) return -1;
  form.PreviewBitmap.reset();
  std::unique_ptr<TBitmap32> bitmap;
  TPreviewInfo info;
  if (build(*form.D3DDevice, form.PreviewFile, bitmap, &info) != 1 || !bitmap) return -1;
  form.PreviewBitmap = ToImage(*bitmap);
  if (!form.PreviewBitmap) return -1;
  form.widthLbl->setText(QString::fromStdString(info.Width));
  form.heightLbl->setText(QString::fromStdString(info.Height));
  form.depthLbl->setText(QString::fromStdString(info.Depth));
  form.alphaLbl->setText(QString::fromStdString(info.AlphaBits));
  form.mipLbl->setText(QString::fromStdString(info.MipLevels));
  return 1;
}

}  // namespace

int TMainForm::ShowColourPreview() {
  FPreviewScaled.reset();
  return ShowPreview(*this, BuildColourBitmap);
}

int TMainForm::ShowAlphaPreview() {
  FPreviewScaled.reset();
  return ShowPreview(*this, BuildAlphaBitmap);
}

void TMainForm::PaintPreview(QPainter& painter, const QImage* bitmap) {
  const QRect box(0, 0, ImagePreview->width(), ImagePreview->height());
  painter.fillRect(box, Qt::black);
  if (!bitmap || bitmap->isNull()) return;
  if (bitmap->width() > box.width() || bitmap->height() > box.height()) {
    // Stretched over the whole box, aspect not kept; scaled once with an averaging
    // filter, since drawing a large picture scaled at each paint both costs and aliases.
    if (!FPreviewScaled || FPreviewScaled->size() != box.size() || bitmap != PreviewBitmap.get()) {
      FPreviewScaled = std::make_unique<QImage>(
          bitmap->scaled(box.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    painter.drawImage(box.topLeft(), *FPreviewScaled);
    return;
  }
  painter.drawImage(
      QPoint((box.width() - bitmap->width()) / 2, (box.height() - bitmap->height()) / 2), *bitmap);
}

void TMainForm::ImagePreviewPaint(QPainter& painter) {
  // Before the first preview nothing is drawn: the panel's caption shows through.
  if (PreviewBitmap) PaintPreview(painter, PreviewBitmap.get());
}

void TMainForm::AlphaBtnClick() {
  if (IsBusy()) {
    // Ignored while another operation runs; the button keeps showing the view on screen.
    AlphaBtn->setChecked(!AlphaBtn->isChecked());
    return;
  }
  if (SelectedRow() < 0) return;
  TBusyScope busy(*this);
  if (AlphaBtn->isChecked()) {
    ShowAlphaPreview();
  } else {
    ShowColourPreview();
  }
  ImagePreview->update();
}

bool TMainForm::ShowResource(const TDXResource& entry) {
  if (FShownDatabase == FCurrentDatabasePath && FShownOffset == entry.DataOffset && PreviewBitmap) {
    return true;
  }
  if (!IsTextureKind(entry.Kind) || !D3DDevice) return false;
  const std::int32_t offset = entry.DataOffset;
  if (!LoadPreviewTexture(*D3DDevice, FCurrentDatabasePath, offset, PreviewFile)) return false;
  FShownDatabase = FCurrentDatabasePath;
  FShownOffset = offset;
  const int shown = AlphaBtn->isChecked() ? ShowAlphaPreview() : ShowColourPreview();
  ImagePreview->update();
  return shown == 1;
}

}  // namespace karvel
