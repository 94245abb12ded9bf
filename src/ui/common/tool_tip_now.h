#pragma once
// A control that does nothing by design says why when clicked: its tooltip shows at once, under it.
class QWidget;

namespace qm {

void showToolTipNow(QWidget* widget);

}  // namespace qm
