/*
 * Turns commands on the product list into calls on the store, the clipboard, the browser and
 * message boxes. The three delete commands differ in how they choose product numbers, then share
 * one path: confirmDelete, deleteByNumbers, and refill on success. A failed delete shows its error
 * text and skips the refill, so the list stays as it was.
 */
#include "productlist/product_list_commands.h"

#include <set>

#include "product/product_queries.h"

namespace qm {
namespace {

// Item ids of exactly this length make viewSelectedItemPage pass true to itemPage; other lengths
// pass false.
constexpr std::size_t kLongItemIdLength = 32;

}  // namespace

void ProductListCommands::refill() {
  // The key is read once, so the group filled and the order looked up belong together even if the
  // current group changes meanwhile.
  const std::string groupKey = currentGroupKey_.get();
  list_.fill({groupKey, list_.orderOf(groupKey)});
}

bool ProductListCommands::confirmDelete(std::size_t count) {
  // A download or an import may be storing what the seller deletes, an export reading it.
  if (const std::optional<std::string> refusal = refusalNow(deleteRefusal_)) {
    // A refusal ends here with its own text; the question below is not asked.
    desktop_.showMessage(Message{*refusal, "提示", MessageIcon::Warning});
    return false;
  }
  const Message question{.text = "确定删除选中的 " + std::to_string(count) + " 件商品吗?",
                         .title = "提示",
                         .icon = MessageIcon::Question,
                         .buttons = MessageButtons::OkCancel,
                         .defaultAnswer = MessageAnswer::Cancel};
  // Only Ok lets the delete go on; every other answer keeps the products.
  return desktop_.showMessage(question) == MessageAnswer::Ok;
}

void ProductListCommands::viewSelectedItemPage() {
  const int row = list_.selectedRow();
  const auto rows = list_.rows();
  // The sign is tested before the cast, since a negative row would become a huge index.
  if (row < 0 || static_cast<std::size_t>(row) >= rows->data().itemIds.size()) return;
  const std::string& itemId = rows->data().itemIds[static_cast<std::size_t>(row)];
  desktop_.openAddress(endpoints_.itemPage(itemId, itemId.size() == kLongItemIdLength));
}

void ProductListCommands::copyCheckedItemAddresses() {
  const CheckedRows checked = list_.checkedRows(true);
  const auto rows = list_.rows();
  std::string text;
  for (std::size_t row : checked.rows) text += endpoints_.itemPage(rows->data().itemIds[row], false) + "\r\n";
  desktop_.setClipboardText(text);
}

std::string ProductListCommands::deleteByNumbers(const std::vector<std::string>& numbers) {
  // The file names are gathered first, because the deleted products can no longer be asked for
  // them.
  const std::vector<ProductFiles> files = filesOfProducts(store_, numbers);
  std::string error = deleteProductsByNumber(store_, numbers);
  // Files go only after the store reported success; if filesInUse_ answers true, they stay and
  // nothing here removes them later.
  if (error.empty() && !filesInUse_()) removeFilesOfGoneProducts(store_, paths_, files);
  return error;
}

void ProductListCommands::deleteSelectedProduct() {
  const int row = list_.selectedRow();
  const auto rows = list_.rows();
  if (row < 0 || static_cast<std::size_t>(row) >= rows->size()) return;
  const std::string title = rows->row(static_cast<std::size_t>(row)).title;
  // A row without a title ends the command silently, before any question.
  if (title.empty() || !confirmDelete(1)) return;
  const std::string error = deleteByNumbers({rows->data().numbers[static_cast<std::size_t>(row)]});
  if (!error.empty()) {
    desktop_.showMessage(Message{"删除商品“" + title + "”失败！\r\n" + error, "提示", MessageIcon::Information});
    return;
  }
  refill();
}

void ProductListCommands::deleteCheckedProducts() {
  const CheckedRows checked = list_.checkedRows(true);
  if (checked.titles.empty()) {
    desktop_.showMessage(Message{"未选择到欲删除的商品，请在要删除的商品前面打上勾！", kMakerMessageTitle, MessageIcon::Warning});
    return;
  }
  if (!confirmDelete(checked.numbers.size())) return;
  const std::string error = deleteByNumbers(checked.numbers);
  if (!error.empty()) {
    desktop_.showMessage(Message{"删除数据出错!\r\n\r\n" + error, kDefaultMessageTitle, MessageIcon::None});
    return;
  }
  refill();
}

void ProductListCommands::deleteDuplicateCheckedProducts() {
  const CheckedRows checked = list_.checkedRows(true);
  // Titles are compared as exact text. With titles A, B, A, A and numbers 1, 2, 3, 4, the inserts
  // of the third and fourth fail, so 3 and 4 are deleted and 1 and 2 stay.
  std::set<std::string> seen;
  std::vector<std::string> duplicates;
  for (std::size_t i = 0; i < checked.titles.size(); ++i)
    if (!seen.insert(checked.titles[i]).second) duplicates.push_back(checked.numbers[i]);
  if (duplicates.empty() || !confirmDelete(duplicates.size())) return;
  const std::string error = deleteByNumbers(duplicates);
  if (!error.empty()) {
    desktop_.showMessage(Message{"删除数据出错!\r\n\r\n" + error, "提示", MessageIcon::Information});
    return;
  }
  refill();
}

}  // namespace qm
