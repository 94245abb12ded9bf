#include "ui/common/link_label_widget.h"

#include <QMouseEvent>

namespace qm {

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  // Scoped to the label itself: an unscoped sheet also styles the label's tool tips, dark on dark.
  setStyleSheet("qm--LinkLabel { color: #0b4fa3; text-decoration: underline; background: transparent; }");
}

void LinkLabel::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit pressed();
  if (event->button() == Qt::RightButton) emit rightPressed();
  QLabel::mousePressEvent(event);
}

void LinkLabel::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  emit mouseMovedTo(at.x(), at.y());
  QLabel::mouseMoveEvent(event);
}

}  // namespace qm
