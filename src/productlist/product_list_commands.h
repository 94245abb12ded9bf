#pragma once
// The commands on the product list's rows: view an item page, copy item addresses, check rows,
// delete the selected product, the checked products or the duplicates among them. Every delete
// asks first and ends with a refill for the current group in the order it was shown.
#include <functional>
#include <string>
#include <vector>

#include "base/desktop.h"
#include "base/refusal_check.h"
#include "base/shared_text.h"
#include "net/endpoints.h"
#include "product/product_store.h"
#include "productlist/product_files.h"
#include "productlist/product_list.h"

namespace qm {

class ProductListCommands {
 public:
  // The pictures and media of deleted products are removed from the folders of `paths`.
  ProductListCommands(ProductList& list, ProductStore& store, Desktop& desktop, const Endpoints& endpoints,
                      const SharedText& currentGroupKey, const AppPaths& paths)
      : list_(list), store_(store), desktop_(desktop), endpoints_(endpoints), currentGroupKey_(currentGroupKey), paths_(paths) {}

  // "查看选定商品": the selected row's item page in the default browser.
  void viewSelectedItemPage();
  // "复制勾选商品连接": the checked rows' item addresses, one per line, on the clipboard.
  void copyCheckedItemAddresses();
  // "删除选定商品".
  void deleteSelectedProduct();
  // "删除勾选商品" / "删除已选商品": meant for a thread of its own.
  void deleteCheckedProducts();
  // "去重复勾选商品": of the checked rows sharing a title, all but the first are deleted.
  void deleteDuplicateCheckedProducts();
  // Refills the list with the current group's products, in the order shown.
  void refill();
  // While `busy` answers true (a download or an import writing pictures), deletes leave the
  // files: a product not stored yet may name the same picture as one deleted now.
  void keepFilesWhile(std::function<bool()> busy) { filesInUse_ = std::move(busy); }
  // No delete runs while `refusal` names a long job that reads or fills the products.
  void refuseDeletesWhen(RefusalCheck refusal) { deleteRefusal_ = std::move(refusal); }

 private:
  // Refuses while long work runs, else asks before `count` products go for good; Cancel is the
  // default, so Enter keeps them.
  [[nodiscard]] bool confirmDelete(std::size_t count);
  // Deletes the products numbered `numbers` in one transaction, then the files no stored product
  // still names. The error text, empty on success; a failed delete is rolled back.
  [[nodiscard]] std::string deleteByNumbers(const std::vector<std::string>& numbers);

  ProductList& list_;
  ProductStore& store_;
  Desktop& desktop_;
  const Endpoints& endpoints_;
  const SharedText& currentGroupKey_;
  const AppPaths& paths_;
  std::function<bool()> filesInUse_ = [] { return false; };
  RefusalCheck deleteRefusal_;
};

}  // namespace qm
