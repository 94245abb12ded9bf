/*
 * Shows one product record as a read-only HTML page in a dialog. pageOf strings the page together
 * from fragments; stored fields are escaped on the way in, except the description, which goes in
 * as the HTML it is. The page only names its pictures: the text browser asks loadResource for
 * them, which checks that the file resolves below the run directory and decodes it at display
 * size. The thumbnail mark in a picture's address tells that method which of the two size limits
 * applies.
 */
#include "ui/productlist/product_view_dialog.h"

#include <QImageReader>
#include <QUrl>
#include <QVBoxLayout>
#include <filesystem>

#include "product/picture_names.h"
#include "product/sku_table.h"
#include "textutil/decimal.h"
#include "textutil/text_cleanup.h"

namespace qm {
namespace {

// Pictures are decoded at the size they are shown: a product of many large pictures opens at once.
constexpr int kThumbnailSide = 120;
// Limits the width alone: a long description picture keeps its proportions and may be much taller
// than this.
constexpr int kDescriptionWidth = 720;
const QString kThumbnailMark = QStringLiteral("thumbnail");

QString html(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

// `value` is inserted as HTML, so stored text has to be escaped before it is passed in.
QString row(const char* caption, const QString& value) {
  return QStringLiteral("<tr><th align=left>%1</th><td>%2</td></tr>").arg(QString::fromUtf8(caption), value);
}

QString postageOf(const ProductRecord& record) {
  // All four values go into one arg call, so a "%1" inside a stored value stays text and is not
  // filled by the next value.
  return QStringLiteral("平邮 %1, 快递 %2, EMS %3 (%4)")
      .arg(html(record[Slot::post_fee]), html(record[Slot::express_fee]), html(record[Slot::ems_fee]),
           html(freightPayerText(record[Slot::freight_payer])));
}

// A SKU's price with two decimals, as the product's own price is written ("59.000000" as "59.00").
std::string priceText(const std::string& stored) {
  // A SKU without a price keeps an empty cell instead of going through the number conversion.
  if (stored.empty()) return stored;
  return roundedDecimalText(leadingDecimal(stored), kDecimalScaleDigits, 2);
}

PropertyNaming namingOf(const ProductRecord& record) {
  return PropertyNaming(record[Slot::property_alias], record[Slot::property_names], record[Slot::input_text]);
}

// Folder and name are joined as they are, with no separator added, so `pictureFolder` has to bring
// its own trailing one.
QString picturesOf(const ProductRecord& record, const std::string& pictureFolder) {
  QString out;
  for (const std::string& name : pictureFileNames(record[Slot::picture])) {
    QUrl address = QUrl::fromLocalFile(QString::fromStdString(pictureFolder + name));
    // The fragment is not part of the file path, so the mark travels with the address without
    // changing which file is opened.
    address.setFragment(kThumbnailMark);
    out += QStringLiteral("<img src=\"%1\"> ").arg(address.toString(QUrl::FullyEncoded).toHtmlEscaped());
  }
  return out;
}

QString skuTableOf(const ProductRecord& record) {
  const std::vector<SkuRow> rows = namedSkuRows(record[Slot::skus], namingOf(record));
  if (rows.empty()) return QStringLiteral("<p>无销售属性</p>");
  QString out = QStringLiteral("<table border=1 cellspacing=0 cellpadding=3><tr><th>销售属性</th><th>价格</th><th>库存</th><th>商家编码</th></tr>");
  for (const SkuRow& sku : rows)
    out += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>")
               .arg(html(sku.properties), html(priceText(sku.price)), html(sku.stock), html(sku.outerId));
  return out + QStringLiteral("</table>");
}

// Below `root` once "..", links and the like are resolved; false for anything else.
bool insideFolder(const std::filesystem::path& path, const std::string& root) {
  // weakly_canonical also accepts a path whose last parts do not exist; a missing file passes here
  // and fails later, when the reader returns a null image.
  std::error_code error;
  const std::string canonical = std::filesystem::weakly_canonical(path, error).string();
  return !error && canonical.starts_with(root);
}

}  // namespace

LocalFileBrowser::LocalFileBrowser(const std::string& rootFolder, QWidget* parent) : QTextBrowser(parent) {
  std::error_code error;
  root_ = std::filesystem::weakly_canonical(rootFolder, error).string();
  // Without a resolved root there is nothing to compare paths with, and loadResource then answers
  // every request with an empty value.
  if (error) root_.clear();
  // The slash makes the prefix test stop at a folder boundary: "/data/run/" does not match
  // "/data/run2/a.jpg", which "/data/run" would.
  if (!root_.empty() && root_.back() != '/') root_ += '/';
  setOpenLinks(false);  // a click on a link goes nowhere
  setReadOnly(true);
}

QVariant LocalFileBrowser::loadResource(int type, const QUrl& url) {
  if (type != QTextDocument::ImageResource || !url.isLocalFile() || root_.empty()) return {};
  const QString file = url.toLocalFile();
  if (!insideFolder(file.toStdString(), root_)) return {};
  QImageReader reader(file);
  // The content decides the format, so a PNG saved under a .jpg name still decodes.
  reader.setDecideFormatFromContent(true);
  const QSize size = reader.size();
  const int side = url.fragment() == kThumbnailMark ? kThumbnailSide : kDescriptionWidth;
  // An 800x600 thumbnail becomes 120x90. A description picture of 1440x1000 becomes 720x500, since
  // only its width is bounded. Smaller pictures, and those whose size the reader can't tell
  // beforehand, are read at full size.
  if (size.isValid() && (size.width() > side || (url.fragment() == kThumbnailMark && size.height() > side)))
    reader.setScaledSize(url.fragment() == kThumbnailMark ? size.scaled(side, side, Qt::KeepAspectRatio)
                                                          : size.scaled(side, size.height(), Qt::KeepAspectRatio));
  const QImage image = reader.read();
  return image.isNull() ? QVariant() : QVariant(image);
}

QString ProductViewDialog::pageOf(const ProductRecord& record, const std::string& pictureFolder) {
  const QString location = html(record[Slot::location_state]) + QStringLiteral(" ") + html(record[Slot::location_city]);
  // Entities are decoded before escaping; the other way round, a title holding "&amp;" would show
  // the entity itself.
  QString page = QStringLiteral("<h3>%1</h3><table cellpadding=2>").arg(html(decodeEntities(record[Slot::title])));
  page += row("价格", html(record[Slot::price])) + row("库存", html(record[Slot::num])) + row("所在地", location) +
          row("运费", postageOf(record)) + row("商家编码", html(record[Slot::outer_id]));
  page += QStringLiteral("</table><h4>宝贝图片</h4><p>") + picturesOf(record, pictureFolder) + QStringLiteral("</p>");
  page += QStringLiteral("<h4>销售属性</h4>") + skuTableOf(record);
  page += QStringLiteral("<h4>宝贝属性</h4><p>") + html(namingOf(record).names(record[Slot::props], "; ")) + QStringLiteral("</p>");
  // The description as stored: its local pictures load from disk, nothing else does.
  page += QStringLiteral("<h4>宝贝描述</h4>") + QString::fromStdString(record[Slot::desc]);
  return page;
}

// `pictureFolder` has to lie below the run directory, which is the browser's root; otherwise the
// thumbnails are refused.
ProductViewDialog::ProductViewDialog(const ProductRecord& record, const std::string& pictureFolder, const AppPaths& paths,
                                     QWidget* parent)
    : QDialog(parent), browser_(new LocalFileBrowser(paths.runDirectory, this)) {
  setObjectName(QStringLiteral("商品详情"));
  setWindowTitle(QStringLiteral("商品详情 - ") + QString::fromStdString(decodeEntities(record[Slot::title])));
  resize(780, 560);
  browser_->setObjectName(QStringLiteral("商品详情内容"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(browser_);
  browser_->setHtml(pageOf(record, pictureFolder));
}

}  // namespace qm
