#pragma once
// "补全商品属性" of the list's menu: the first pass on the attribute worker, its progress on the
// busy panel 画板5.
#include <memory>

class QAction;

namespace qm {

class BusyPanelView;
struct ProcessState;

void connectFirstPass(QAction* action, std::shared_ptr<BusyPanelView> panel, ProcessState& state);

}  // namespace qm
