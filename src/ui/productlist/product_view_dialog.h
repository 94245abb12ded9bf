#pragma once
// A copied product as it will be exported, read-only: its title, price, stock, location and
// postage, its pictures, the SKU table, its properties and its description, all from the run
// directory. Nothing is fetched: the page has no scripts, and only files of the run directory load.
#include <QDialog>
#include <QTextBrowser>
#include <string>

#include "base/app_paths.h"
#include "product/product_record.h"

namespace qm {

// A text browser that loads pictures from files below one folder only; any other address (the
// network, another folder) gives nothing.
class LocalFileBrowser : public QTextBrowser {
  Q_OBJECT
 public:
  LocalFileBrowser(const std::string& rootFolder, QWidget* parent);
  QVariant loadResource(int type, const QUrl& url) override;

 private:
  std::string root_;  // canonical, ending in "/"
};

class ProductViewDialog : public QDialog {
  Q_OBJECT
 public:
  // `pictureFolder` holds the product's picture files (its group's folder).
  ProductViewDialog(const ProductRecord& record, const std::string& pictureFolder, const AppPaths& paths, QWidget* parent);

  LocalFileBrowser* browser() const { return browser_; }
  // The page shown, as HTML.
  static QString pageOf(const ProductRecord& record, const std::string& pictureFolder);

 private:
  LocalFileBrowser* browser_;
};

}  // namespace qm
