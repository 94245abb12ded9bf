#include "acquisition/attribute_completion.h"

#include "product/product_store.h"
#include "productlist/product_list.h"
#include "textutil/xml_doc.h"

namespace qm {

std::string collectItemProperties(const std::string& itemId, const Endpoints& endpoints,
                                  const std::function<std::string(const std::string& address)>& fetchPage) {
  const std::string address = endpoints.itemDataAddress(itemId);
  if (itemId.empty() || address.empty()) return {};
  XmlDoc doc;
  (void)doc.load(fetchPage(address), true);  // an answer that does not read leaves the document empty: no properties
  if (!doc.textAtPath("error_response/code").empty()) return {};
  const std::string properties = doc.textAtPath("item_get_response/item/props");
  return properties.empty() ? std::string() : properties + ";";
}

std::string updateProperties(ProductStore& store, const std::vector<KeptProperties>& kept) {
  ProductStore::Transaction transaction = store.begin();
  for (const KeptProperties& item : kept) {
    if (item.properties.empty()) continue;
    const std::string error =
        transaction.execute("update 商品数据 set 宝贝属性=? where 编号=?", {item.properties, item.number});
    if (!error.empty()) return error;  // the transaction rolls back as it goes
  }
  return transaction.commit();
}

KeptProperties AttributeCompletion::collect(const ProductRows& rows, std::size_t row) const {
  return {rows.data().numbers[row], collectItemProperties(rows.data().itemIds[row], endpoints, fetchPage)};
}

void AttributeCompletion::update(const std::vector<KeptProperties>& kept) const {
  // Neither pass has a failure message: a failed update leaves the rows reading "无属性", which
  // the reloaded list shows.
  (void)updateProperties(store, kept);
}

void AttributeCompletion::reloadList() const { list.fill({currentGroupKey.get(), ProductOrder::Stored}); }

void AttributeCompletion::runFirstPass(BusyPanel& panel) const {
  panel.showWithText("开始读取商品属性...");
  const std::shared_ptr<ProductRows> rows = list.rows();
  const std::size_t count = rows ? rows->size() : 0;
  std::vector<KeptProperties> kept;
  for (std::size_t r = 0; r < count; ++r) {
    panel.showWithText("正在读取" + std::to_string(r + 1) + "/" + std::to_string(count) + "的属性,请稍等....");
    if (rows->row(r).hasAttributes) continue;
    kept.push_back(collect(*rows, r));
  }
  panel.showWithText("商品属于下载完毕.开始更新属性");
  update(kept);
  panel.showWithText("更新商品属性完毕..");
  reloadList();
  panel.hideWithText("更新商品属性完毕..");
}

void AttributeCompletion::runSecondPass(AccountPanel& panel, Desktop& desktop, const std::function<bool()>& accountAccepted,
                                        const std::function<bool()>& stopRequested) const {
  if (!accountAccepted()) {
    desktop.showMessage({"您输入的用户与密码不正确，请重新输入！"});
    panel.setButtonCaption(kStartPropertyDownload);
    return;
  }
  if (stopRequested()) return;  // stopped while the sign-in was under way
  panel.appendMessage("开始下载商品属性...\r\n");
  const std::shared_ptr<ProductRows> rows = list.rows();
  const std::size_t count = rows ? rows->size() : 0;
  std::vector<KeptProperties> kept;
  for (std::size_t r = 0; r < count; ++r) {
    if (stopRequested()) return;
    if (rows->row(r).hasAttributes) continue;
    panel.appendMessage("开始下载第" + std::to_string(r + 1) + "件商品\r\n");
    kept.push_back(collect(*rows, r));
  }
  if (stopRequested()) return;
  panel.appendMessage("商品属于下载完毕.开始更新属性\r\n");
  update(kept);
  panel.appendMessage("更新商品属性完毕..\r\n");
  panel.setButtonCaption(kStartPropertyDownload);
  reloadList();
}

}  // namespace qm
