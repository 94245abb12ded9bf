#pragma once
// The window's skinned controls: picture buttons, the small window buttons and clickable pictures.
#include <QLabel>
#include <QPushButton>

namespace qm {

// A large button of the page switch, drawn as a picture with its caption.
QPushButton* makePictureButton(const QString& name, const QString& caption, QWidget* parent);
// A 17 x 17 window button showing one glyph.
QPushButton* makeSmallButton(const QString& name, const QString& glyph, QWidget* parent);
// A plain command button of the panels.
QPushButton* makeCommandButton(const QString& name, const QString& caption, QWidget* parent);

// A picture that reports presses of the left button.
class ClickablePicture : public QLabel {
  Q_OBJECT
 public:
  explicit ClickablePicture(QWidget* parent) : QLabel(parent) {}

 signals:
  void pressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// The banner below the group tree, drawn at its size.
QPixmap bannerPicture(QSize size);

}  // namespace qm
