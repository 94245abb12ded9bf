#pragma once
// "补全商品属性" of the list's menu: the first pass on the attribute worker, its progress on the
// busy panel 画板5.
class QMenu;
class QWidget;

namespace qm {

struct ProcessState;

// `page` holds 画板5 and its label 标签8.
void connectAttributeCompletion(QMenu* menu, QWidget* page, ProcessState& state);

}  // namespace qm
