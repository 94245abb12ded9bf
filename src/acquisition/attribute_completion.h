#pragma once
// "补全商品属性": for every product in the list whose properties read "无属性", the category
// properties are asked from the item-data service by the item id the list keeps for the row, and
// written into 宝贝属性 in one transaction; the list then reloads. A product the service does not
// know keeps what it had.
#include <functional>
#include <string>
#include <vector>

#include "base/busy_panel.h"
#include "base/desktop.h"
#include "base/shared_text.h"
#include "net/endpoints.h"

namespace qm {

class ProductList;
class ProductRows;
class ProductStore;

// 按钮7's captions: idle, and while the property download runs.
inline constexpr const char* kStartPropertyDownload = "开始下载";
inline constexpr const char* kStopPropertyDownload = "停止下载";

// A product number (编号) and the property text collected for it.
struct KeptProperties {
  std::string number;
  std::string properties;
};

// The property text of an item as the item fetch stores it ("props" and a closing ";"), or empty
// when the service answers with an error, without properties, or not at all.
std::string collectItemProperties(const std::string& itemId, const Endpoints& endpoints,
                                  const std::function<std::string(const std::string& address)>& fetchPage);

// Writes every non-empty text into 宝贝属性 of its product, all in one transaction; the others are
// left as they were. The engine's error text, empty on success.
[[nodiscard]] std::string updateProperties(ProductStore& store, const std::vector<KeptProperties>& kept);

// The account panel 画板3 as the second pass drives it; any thread may call it.
class AccountPanel {
 public:
  virtual ~AccountPanel() = default;
  virtual void appendMessage(const std::string& text) = 0;  // 编辑框5
  virtual void setButtonCaption(const std::string& caption) = 0;  // 按钮7
};

struct AttributeCompletion {
  ProductList& list;
  ProductStore& store;
  const SharedText& currentGroupKey;
  Endpoints endpoints;
  std::function<std::string(const std::string& address)> fetchPage;  // HttpRequest::fetchPageText

  // The menu's pass, with its progress on `panel`.
  void runFirstPass(BusyPanel& panel) const;
  // The account panel's pass: the account is checked first, and a refusal ends it with a
  // message. A stop request ends it before its next product, with nothing written.
  void runSecondPass(AccountPanel& panel, Desktop& desktop, const std::function<bool()>& accountAccepted,
                     const std::function<bool()>& stopRequested) const;

 private:
  KeptProperties collect(const ProductRows& rows, std::size_t row) const;
  void update(const std::vector<KeptProperties>& kept) const;
  void reloadList() const;
};

}  // namespace qm
