#pragma once
// "高级勾选": the small modal window that checks a range of rows.
#include <QDialog>

#include "base/desktop.h"
#include "productlist/product_list.h"

class QLineEdit;

namespace qm {

class AdvancedCheckDialog : public QDialog {
  Q_OBJECT
 public:
  AdvancedCheckDialog(ProductList& list, Desktop& desktop, QWidget* owner);

 private:
  void confirm();

  ProductList& list_;
  Desktop& desktop_;
  QLineEdit* start_;
  QLineEdit* end_;
};

}  // namespace qm
