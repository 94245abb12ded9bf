#pragma once
// "补全商品属性": for every product in the list whose properties read "无属性", the category
// properties are asked from the item-data service by the item id the list keeps for the row, and
// written into 宝贝属性 in one transaction; the list then reloads. A product the service does not
// know keeps what it had.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquisition/item_answer.h"
#include "base/busy_panel.h"
#include "base/desktop.h"
#include "base/job_slot.h"
#include "base/shared_text.h"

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

// The property text of an item as the item fetch stores it ("props" and a closing ";"), and what
// the service answered: fate Fetched with properties; the answer's failure, or NotItemData for an
// item without properties, with empty text.
struct CollectedProperties {
  std::string properties;
  ItemOutcome outcome;
};
CollectedProperties collectItemProperties(const std::string& itemId, const ItemSource& source);

// How a pass ended: products completed, products the service could not complete and the first
// reason, and whether the update was written.
struct PropertyPassResult {
  int completed = 0;
  int failed = 0;
  ItemOutcome firstFailure;
  std::string updateFailure;  // the engine's error text when the update was refused
  std::vector<std::string> failures;  // "title: why" for each product the service could not complete
};
// The busy panel's face of the menu pass's counts: the row being read of all, then the update.
JobSlot::Face propertyPassProgressFace(std::shared_ptr<BusyPanel> panel);

// "补全商品属性完毕: 补全 N 件, 失败 M 件 (…)" for the seller.
std::string propertyPassMessage(const PropertyPassResult& result);
// The same counts on top, then one line for each product not completed.
Report propertyPassReport(const PropertyPassResult& result);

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
  ItemSource source;

  // The menu's pass: its first and last steps on `panel`, the rows read so far of all to `report`
  // before each row and once all are read. A stop request ends it before its next product, with
  // nothing written.
  PropertyPassResult runFirstPass(BusyPanel& panel, const ProgressReport& report,
                                  const std::function<bool()>& stopRequested = {}) const;
  // The account panel's pass: the account is checked first, and a refusal ends it with a
  // message. A stop request ends it before its next product, with nothing written. The result
  // is also appended to the panel's messages.
  PropertyPassResult runSecondPass(AccountPanel& panel, Desktop& desktop, const std::function<bool()>& accountAccepted,
                                   const std::function<bool()>& stopRequested) const;

 private:
  void collect(const ProductRows& rows, std::size_t row, std::vector<KeptProperties>& kept,
               PropertyPassResult& result) const;
  void update(const std::vector<KeptProperties>& kept, PropertyPassResult& result) const;
  void reloadList() const;
};

}  // namespace qm
