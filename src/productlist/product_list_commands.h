#pragma once
// The commands on the product list's rows: view an item page, copy item addresses, check rows,
// delete the selected product, the checked products or the duplicates among them. Every delete
// ends with a refill for the current group.
#include <string>
#include <vector>

#include "base/desktop.h"
#include "base/shared_text.h"
#include "net/endpoints.h"
#include "product/product_store.h"
#include "productlist/product_list.h"

namespace qm {

class ProductListCommands {
 public:
  ProductListCommands(ProductList& list, ProductStore& store, Desktop& desktop, const Endpoints& endpoints,
                      const SharedText& currentGroupKey)
      : list_(list), store_(store), desktop_(desktop), endpoints_(endpoints), currentGroupKey_(currentGroupKey) {}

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
  // Refills the list with the current group's products.
  void refill();

 private:
  // Deletes the products numbered `numbers` in one transaction. The error text, empty on success;
  // a failed delete is rolled back.
  [[nodiscard]] std::string deleteByNumbers(const std::vector<std::string>& numbers);

  ProductList& list_;
  ProductStore& store_;
  Desktop& desktop_;
  const Endpoints& endpoints_;
  const SharedText& currentGroupKey_;
};

}  // namespace qm
