#pragma once
// A link label that reports presses of the left and right buttons and every mouse move over it.
#include <QLabel>

namespace qm {

class LinkLabel : public QLabel {
  Q_OBJECT
 public:
  LinkLabel(const QString& text, QWidget* parent);

 signals:
  void pressed();
  void rightPressed();
  void mouseMovedTo(int x, int y);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace qm
