/*
 * Lays out a small fixed-size modal dialog with two text fields and hands their raw text to
 * advancedCheck, whose result decides whether the dialog closes.
 */
#include "ui/productlist/advanced_check_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/common/qt_widget_placement.h"
#include "productlist/advanced_check.h"

namespace qm {

AdvancedCheckDialog::AdvancedCheckDialog(ProductList& list, Desktop& desktop, QWidget* owner)
    : QDialog(owner), list_(list), desktop_(desktop) {
  setObjectName("高级勾选");
  setWindowTitle(QStringLiteral("高级勾选"));
  setModal(true);
  setFixedSize(370, 77);
  // A window is positioned in screen coordinates, so the offset of 50 is mapped from the owner;
  // without an owner it counts from the screen's origin.
  move(owner ? owner->mapToGlobal(QPoint(50, 50)) : QPoint(50, 50));
  placeNamed(new QLabel(QStringLiteral("开始项:"), this), "标签1", {9, 11, 40, 24});
  start_ = placeNamed(new QLineEdit(this), "编辑框1", {54, 13, 56, 20});
  placeNamed(new QLabel(QStringLiteral("结束项:"), this), "标签2", {122, 11, 40, 24});
  end_ = placeNamed(new QLineEdit(this), "编辑框2", {165, 13, 56, 20});
  auto* ok = placeNamed(new QPushButton(QStringLiteral("确定"), this), "按钮1", {234, 10, 55, 24});
  auto* cancel = placeNamed(new QPushButton(QStringLiteral("取消"), this), "按钮2", {302, 10, 55, 24});
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &AdvancedCheckDialog::confirm);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AdvancedCheckDialog::confirm() {
  // On false the dialog stays open with both entries as typed.
  if (advancedCheck(list_, desktop_, start_->text().toStdString(), end_->text().toStdString())) accept();
}

}  // namespace qm
