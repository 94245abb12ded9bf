/*
 * Shows the widget's own tooltip from its lower left corner for three seconds.
 */
#include "ui/common/tool_tip_now.h"

#include <QToolTip>
#include <QWidget>

namespace qm {

void showToolTipNow(QWidget* widget) {
  constexpr int kShownMs = 3000;
  QToolTip::showText(widget->mapToGlobal(QPoint(0, widget->height())), widget->toolTip(), widget, {}, kShownMs);
}

}  // namespace qm
