/*
 * Fills the product list and answers questions about its rows. A fill builds a complete new
 * ProductRows aside and swaps it in under workerLock_, while fillLock_ keeps a second fill out
 * from the query to the last notification. Most readers take the shared pointer from rows() and
 * work on that one fill without the lock, so a fill in between cannot change the row numbers under
 * them. Ticks are the exception: they are atomics written in place, visible to everyone holding
 * the same rows.
 */
#include "productlist/product_list.h"

#include <mutex>
#include <unordered_set>

#include "product/product_store.h"

namespace qm {
namespace {

std::shared_ptr<ProductRows> readRows(ProductCursor& cursor, const ProductFilter& filter) {
  std::vector<ProductRow> rows;
  RowData data;
  rows.reserve(cursor.rowCount());
  for (auto* column : {&data.categoryIds, &data.inputTexts, &data.itemIds, &data.numbers, &data.pictures})
    column->reserve(cursor.rowCount());
  // One pass appends to the rows and to every RowData column together, which keeps entry r of each
  // belonging to row r.
  for (; !cursor.atEnd(); cursor.next()) {
    rows.push_back({cursor.field(kListTitle), cursor.field(kListPrice), !cursor.field(kListAttributes).empty()});
    data.categoryIds.push_back(cursor.field(kListCategoryId));
    data.inputTexts.push_back(cursor.field(kListInputText));
    data.itemIds.push_back(cursor.field(kListItemId));
    data.numbers.push_back(cursor.field(kListNumber));
    data.pictures.push_back(cursor.field(kListPictures));
  }
  return std::make_shared<ProductRows>(std::move(rows), std::move(data), filter);
}

}  // namespace

// The flags are sized from rows_, already moved in because it is declared first, and start
// unticked. filled_ is true even for zero rows, which tells an empty group from a list not yet
// filled.
ProductRows::ProductRows(std::vector<ProductRow> rows, RowData data, ProductFilter filter)
    : rows_(std::move(rows)),
      data_(std::move(data)),
      filter_(std::move(filter)),
      checked_(std::make_unique<std::atomic<bool>[]>(rows_.size())),
      filled_(true) {}

// Matches by product number, since a sort or a deletion shifts the rows: a product ticked at row 0
// may come back at row 4. It only adds ticks.
void ProductRows::keepChecksOf(const ProductRows& earlier) {
  std::unordered_set<std::string> ticked;
  for (std::size_t r = 0; r < earlier.size(); ++r)
    if (earlier.checked(r)) ticked.insert(earlier.data_.numbers[r]);
  if (ticked.empty()) return;
  for (std::size_t r = 0; r < size(); ++r)
    if (ticked.count(data_.numbers[r])) setChecked(r, true);
}

void ProductList::setFillRunner(FillRunner runner) {
  // An empty function becomes a null pointer, which sends fill back to the calling thread.
  auto shared = runner ? std::make_shared<const FillRunner>(std::move(runner)) : nullptr;
  std::lock_guard guard(workerLock_);
  fillRunner_ = std::move(shared);
}

void ProductList::fill(const ProductFilter& filter) {
  std::shared_ptr<const FillRunner> runner;
  {
    std::lock_guard guard(workerLock_);
    runner = fillRunner_;
  }
  // Runs outside workerLock_, which fillNow takes itself; the shared copy keeps the runner alive
  // if it is replaced meanwhile. The work refers to the caller's `filter`, so a runner must finish
  // it before returning.
  if (runner)
    (*runner)([this, &filter] { fillNow(filter); });
  else
    fillNow(filter);
}

void ProductList::fillNow(const ProductFilter& filter) {
  std::lock_guard fillGuard(fillLock_);
  if (ProductListListener* listener = listener_.load()) listener->fillStarted();
  const ProductQuery query = productListQuery(filter.groupKey, filter.order);
  ProductCursor cursor = store_.query(query.sql, query.values);
  std::shared_ptr<ProductRows> rows =
      cursor.error().empty() ? readRows(cursor, filter) : std::make_shared<ProductRows>(std::vector<ProductRow>{}, RowData{}, filter);
  // Ticks are carried over before the swap, so no reader gets the new rows without them.
  if (const auto earlier = this->rows(); rows->sameGroupAs(*earlier)) rows->keepChecksOf(*earlier);
  replaceRows(std::move(rows));
  // Closed before the listener is told, so that its work does not run with this query still open.
  cursor.close();
  if (ProductListListener* listener = listener_.load()) listener->rowsReplaced();
}

void ProductList::replaceRows(std::shared_ptr<ProductRows> rows) {
  std::lock_guard guard(workerLock_);
  rows_ = std::move(rows);
}

std::shared_ptr<ProductRows> ProductList::rows() const {
  std::lock_guard guard(workerLock_);
  return rows_;
}

std::string ProductRows::titleCaption() const {
  return filled_ ? "宝贝标题[" + std::to_string(size()) + "]" : "宝贝名称";
}

std::string ProductList::titleColumnCaption() const { return rows()->titleCaption(); }

CheckedRows ProductList::checkedRows(bool wantRowNumbers) const {
  const auto current = rows();
  CheckedRows checked;
  for (std::size_t r = 0; r < current->size(); ++r) {
    if (!current->checked(r)) continue;
    checked.titles.push_back(current->row(r).title);
    // When row numbers are asked for, entry k of titles, rows and numbers is the same product;
    // otherwise the latter two stay empty.
    if (!wantRowNumbers) continue;
    checked.rows.push_back(r);
    checked.numbers.push_back(current->data().numbers[r]);
  }
  return checked;
}

void ProductList::setAllChecked(bool checked) {
  const auto current = rows();
  for (std::size_t r = 0; r < current->size(); ++r) current->setChecked(r, checked);
}

void ProductList::checkOnly(long long first, long long last) {
  const auto current = rows();
  // Signed, so that a range reaching below the list compares correctly: -3..1 on five rows checks
  // rows 0 and 1 and unchecks the rest.
  const auto size = static_cast<long long>(current->size());
  for (long long r = 0; r < size; ++r) current->setChecked(static_cast<std::size_t>(r), r >= first && r <= last);
}

bool ProductList::listsItemId(const std::string& itemId) const { return listedItem(itemId).has_value(); }

std::optional<ListedItem> ProductList::listedItem(const std::string& itemId) const {
  // The scan holds the lock throughout and returns copies, which stay valid after the next fill.
  std::lock_guard guard(workerLock_);
  const RowData& data = rows_->data();
  for (std::size_t r = 0; r < data.itemIds.size(); ++r)
    if (data.itemIds[r] == itemId) return ListedItem{data.pictures[r], rows_->row(r).title};
  return std::nullopt;
}

ProductOrder ProductList::orderOf(const std::string& groupKey) const {
  const auto current = rows();
  // A fill of all products has no group key and so equals no `groupKey`, not even an empty one.
  return current->filter().groupKey == groupKey ? current->filter().order : ProductOrder::Stored;
}

bool ProductList::sortByColumn(int column, const std::string& groupKey) {
  // Both columns share the direction: from the start, a click on price sorts ascending and a
  // following click on title sorts descending. A column that does not sort returns before the
  // flip.
  const bool descending = sortDescending_.load();
  ProductOrder order;
  if (column == 2)
    order = descending ? ProductOrder::PriceDescending : ProductOrder::PriceAscending;
  else if (column == 1)
    order = descending ? ProductOrder::TitleDescending : ProductOrder::TitleAscending;
  else
    return false;
  fill({groupKey, order});
  sortDescending_.store(!descending);
  return true;
}

}  // namespace qm
