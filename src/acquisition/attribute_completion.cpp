/*
 * Fills in missing product properties in two stages: texts are first fetched row by row into
 * memory, then written together in one transaction, after which the list is filled again. Both
 * passes share these steps and differ in how they report and when they look for a stop. Because
 * nothing is written until the last row has been handled, a pass that stops early only has to drop
 * what it collected. A failed fetch is counted and the pass goes on, whereas a failed write leaves
 * its error text in the result, and that text then replaces the counts in the messages.
 */
#include "acquisition/attribute_completion.h"

#include "product/product_queries.h"
#include "acquisition/item_answer_fields.h"
#include "textutil/text_parts.h"
#include "productlist/product_list.h"

namespace qm {

// Pending is the fate that lets reading go on; any other fate from the fetch is returned as it is,
// with empty text. Callers can therefore tell success by non-empty properties alone.
CollectedProperties collectItemProperties(const std::string& itemId, const ItemSource& source) {
  if (itemId.empty()) return {{}, {ItemFate::NotItemAddress}};
  XmlDoc doc;
  std::string answer;
  CollectedProperties collected{{}, source.fetch(itemId, doc, answer)};
  if (collected.outcome.fate != ItemFate::Pending) return collected;
  const std::string properties = itemField(doc, "props");
  // Checked before the semicolon is added, since a lone ";" would pass for collected properties. A
  // props text of "20000:3275069" becomes "20000:3275069;".
  if (properties.empty()) {
    collected.outcome.fate = ItemFate::NotItemData;
    return collected;
  }
  collected.properties = properties + ";";
  collected.outcome.fate = ItemFate::Fetched;
  return collected;
}

namespace {

std::string propertyPassCounts(const PropertyPassResult& result) {
  if (!result.updateFailure.empty()) return "补全商品属性失败, 没有写入数据库: " + result.updateFailure;
  return "补全商品属性完毕: 补全 " + std::to_string(result.completed) + " 件, 失败 " + std::to_string(result.failed) + " 件";
}

}  // namespace

std::string propertyPassMessage(const PropertyPassResult& result) {
  std::string message = propertyPassCounts(result);
  // After a refused update the message already carries the database error, so the fetch failure is
  // left out.
  if (result.failed > 0 && result.updateFailure.empty())
    message += "\r\n第一个失败的原因: " + describeOutcome(result.firstFailure).detail;
  return message;
}

Report propertyPassReport(const PropertyPassResult& result) {
  const bool allWell = result.failed == 0 && result.updateFailure.empty();
  return {.counts = propertyPassCounts(result),
          .lines = result.updateFailure.empty() ? result.failures : std::vector<std::string>{},
          .icon = allWell ? MessageIcon::Information : MessageIcon::Warning};
}

std::string updateProperties(ProductStore& store, const std::vector<KeptProperties>& kept) {
  // All products go through this one transaction, so an error at the third also undoes the first
  // two. With nothing to write, an empty transaction is still committed.
  ProductStore::Transaction transaction = store.begin();
  for (const KeptProperties& item : kept) {
    if (item.properties.empty()) continue;
    const std::string error = updateProductProperties(transaction, item.number, item.properties);
    if (!error.empty()) return error;  // the transaction rolls back as it goes
  }
  return transaction.commit();
}

// The row must be below rows.size(), as it indexes the item ids, the numbers and the rows alike.
// It adds either one entry to kept or one failure to the result, never both.
void AttributeCompletion::collect(const ProductRows& rows, std::size_t row, std::vector<KeptProperties>& kept,
                                  PropertyPassResult& result) const {
  CollectedProperties collected = collectItemProperties(rows.data().itemIds[row], source);
  if (collected.properties.empty()) {
    // The old count is compared, so only the first failure's outcome is kept.
    if (result.failed++ == 0) result.firstFailure = collected.outcome;
    result.failures.push_back(rows.row(row).title + ": " + describeOutcome(collected.outcome).detail);
    return;
  }
  kept.push_back({rows.data().numbers[row], std::move(collected.properties)});
}

void AttributeCompletion::update(const std::vector<KeptProperties>& kept, PropertyPassResult& result) const {
  result.updateFailure = updateProperties(store, kept);
  // The size is the true count because collect keeps only non-empty texts, which updateProperties
  // does not skip. After a failed write completed stays 0.
  if (result.updateFailure.empty()) result.completed = static_cast<int>(kept.size());
}

// The group key is read at this moment, so the list shows the group that is current when the pass
// ends.
void AttributeCompletion::reloadList() const { list.fill({currentGroupKey.get(), ProductOrder::Stored}); }

JobSlot::Face propertyPassProgressFace(std::shared_ptr<BusyPanel> panel) {
  // Each row read is a request to the service: every count shows.
  return [panel = std::move(panel)](const JobProgress& progress) {
    // done counts from zero, so 0 of 5 shows as 1/5. An empty list reports 0 of 0 and goes
    // straight to the update text.
    if (progress.done >= progress.total)
      panel->showWithText("商品属于下载完毕.开始更新属性");
    else
      panel->showWithText("正在读取" + std::to_string(progress.done + 1) + "/" + std::to_string(progress.total) +
                          "的属性,请稍等....");
  };
}

PropertyPassResult AttributeCompletion::runFirstPass(BusyPanel& panel, const ProgressReport& report,
                                                     const std::function<bool()>& stopRequested) const {
  PropertyPassResult result;
  panel.showWithText("开始读取商品属性...");
  const std::shared_ptr<ProductRows> rows = list.rows();
  const std::size_t count = rows ? rows->size() : 0;
  std::vector<KeptProperties> kept;
  for (std::size_t r = 0; r < count; ++r) {
    // An empty stopRequested is allowed and means no stopping. The check falls between rows, so a
    // fetch under way finishes first.
    if (stopRequested && stopRequested()) {
      panel.hideWithText("更新商品属性完毕..");
      return {};
    }
    // Reported before the skip below, so rows that already have attributes count as read too.
    if (report) report({r, count, static_cast<std::size_t>(result.failed)});
    if (rows->row(r).hasAttributes) continue;
    collect(*rows, r, kept, result);
  }
  if (report) report({count, count, static_cast<std::size_t>(result.failed)});
  update(kept, result);
  panel.showWithText("更新商品属性完毕..");
  reloadList();
  panel.hideWithText("更新商品属性完毕..");
  return result;
}

PropertyPassResult AttributeCompletion::runSecondPass(AccountPanel& panel, Desktop& desktop,
                                                      const std::function<bool()>& accountAccepted,
                                                      const std::function<bool()>& stopRequested) const {
  PropertyPassResult result;
  if (!accountAccepted()) {
    (void)desktop.showMessage({"您输入的用户与密码不正确，请重新输入！"});
    panel.setButtonCaption(kStartPropertyDownload);
    return result;
  }
  // Unlike in the first pass, stopRequested is called without a test and must be set.
  if (stopRequested()) return result;  // stopped while the sign-in was under way
  panel.appendMessage("开始下载商品属性...\r\n");
  const std::shared_ptr<ProductRows> rows = list.rows();
  const std::size_t count = rows ? rows->size() : 0;
  std::vector<KeptProperties> kept;
  for (std::size_t r = 0; r < count; ++r) {
    if (stopRequested()) return {};
    if (rows->row(r).hasAttributes) continue;
    // The number is the row's place in the list, so skipped rows leave gaps: 1, then 3.
    panel.appendMessage("开始下载第" + std::to_string(r + 1) + "件商品\r\n");
    collect(*rows, r, kept, result);
  }
  // Catches a stop that came during the last fetch; past this point the update runs to its end.
  if (stopRequested()) return {};
  panel.appendMessage("商品属于下载完毕.开始更新属性\r\n");
  update(kept, result);
  panel.appendMessage("更新商品属性完毕..\r\n");
  panel.appendMessage(propertyPassMessage(result) + "\r\n");
  panel.setButtonCaption(kStartPropertyDownload);
  reloadList();
  return result;
}

}  // namespace qm
