#pragma once
// "补全商品属性" of the list's menu: the first pass on the attribute worker, its progress on the
// busy panel 画板5.
#include <memory>

class QAction;

namespace qm {

class BusyPanelView;
class Desktop;
struct ProcessState;

// The menu's pass on the attribute worker; it ends with a message saying what it completed.
void connectFirstPass(QAction* action, std::shared_ptr<BusyPanelView> panel, ProcessState& state, Desktop& desktop);

}  // namespace qm
