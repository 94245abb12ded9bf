#pragma once
// Controls keep their design names as object names and sit where the window description puts them.
#include <QRect>
#include <QString>

namespace qm {

template <typename Widget>
Widget* placeNamed(Widget* widget, const char* name, QRect geometry) {
  widget->setObjectName(QString::fromUtf8(name));
  widget->setGeometry(geometry);
  return widget;
}

}  // namespace qm
