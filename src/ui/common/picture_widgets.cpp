/*
 * Builds the window's buttons, clickable pictures and banner from style sheets and painter calls
 * instead of image files. Both styled button makers start from makeCommandButton, which sets the
 * caption and object name, and then add their own look.
 */
#include "ui/common/picture_widgets.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace qm {

QPushButton* makeCommandButton(const QString& name, const QString& caption, QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  return button;
}

namespace {

const char* const kPictureButtonStyle =
    "QPushButton { color: white; font-size: 15px; font-weight: bold; border: 1px solid #1d4f8c;"
    " border-radius: 6px; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5fa2e8, stop:1 #1f62b0); }"
    "QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #7cb8f2, stop:1 #2d74c6); }"
    "QPushButton:focus { border: 2px solid #ffd24a; }"
    "QPushButton:disabled { color: #1f3b60; background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
    " stop:0 #f5f9ff, stop:1 #cfe0f5); }";

// The %1 stands for the hover colour, which makeSmallButton fills in for each button.
const char* const kSmallButtonStyle =
    "QPushButton { color: white; font-size: 11px; font-weight: bold; padding: 0; border: 1px solid #d8e6f7;"
    " border-radius: 3px; background: #3a78c2; } QPushButton:hover { background: %1; }";
// Only a close button warns in red under the mouse; the others just lighten.
const char* const kCloseHover = "#e05a4f";
const char* const kOtherHover = "#5b95d8";

}  // namespace

QPushButton* makePictureButton(const QString& name, const QString& caption, QWidget* parent) {
  QPushButton* button = makeCommandButton(name, caption, parent);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(kPictureButtonStyle);
  return button;
}

QPushButton* makeSmallButton(const QString& name, const QString& glyph, QWidget* parent) {
  QPushButton* button = makeCommandButton(name, glyph, parent);
  // Without focus, a click on a window button leaves the keyboard where the user was typing.
  button->setFocusPolicy(Qt::NoFocus);
  // The glyph alone picks the colour: "×" gets #e05a4f, any other glyph #5b95d8.
  const bool closes = glyph == QStringLiteral("×");
  button->setStyleSheet(QString::fromUtf8(kSmallButtonStyle).arg(QString::fromUtf8(closes ? kCloseHover : kOtherHover)));
  return button;
}

// The signal goes out before QLabel handles the press, and other buttons only reach QLabel.
void ClickablePicture::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit pressed();
  QLabel::mousePressEvent(event);
}

QPixmap bannerPicture(QSize size) {
  // A new pixmap holds undefined pixels, so the gradient has to cover all of it before the text is
  // drawn.
  QPixmap picture(size);
  QPainter painter(&picture);
  QLinearGradient fill(0, 0, size.width(), size.height());
  fill.setColorAt(0, QColor("#ff8a3d"));
  fill.setColorAt(1, QColor("#e2512a"));
  painter.fillRect(picture.rect(), fill);
  painter.setPen(Qt::white);
  // This is a copy of the painter's font, so each change takes effect only through setFont.
  QFont font = painter.font();
  font.setPixelSize(15);
  font.setBold(true);
  painter.setFont(font);
  // The two boxes overlap but their centres differ: at a height of 60 this one spans 3 to 42 and
  // centres near 22, the next spans 24 to 60 and centres at 42.
  painter.drawText(picture.rect().adjusted(0, 3, 0, -18), Qt::AlignCenter, QStringLiteral("Quillmark 商品助手"));
  font.setPixelSize(11);
  font.setBold(false);
  painter.setFont(font);
  painter.drawText(picture.rect().adjusted(0, 24, 0, 0), Qt::AlignCenter, QStringLiteral("访问我们的网站"));
  return picture;
}

}  // namespace qm
