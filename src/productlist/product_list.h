#pragma once
// The list of the selected group's products: one row per product with a check box, and beside
// the rows the stored values the commands need (RowData), so that commands work on row numbers
// without reading the database again. Every fill replaces the rows as one unit.
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/ranked_mutex.h"
#include "product/product_queries.h"

namespace qm {

class ProductStore;

// Which products a fill shows: those filed under `groupKey` (all products when absent), in `order`.
struct ProductFilter {
  std::optional<std::string> groupKey;
  ProductOrder order = ProductOrder::Stored;
};

struct ProductRow {
  std::string title;       // 宝贝名称
  std::string price;       // 宝贝价格, as stored
  bool hasAttributes = false;  // 宝贝属性 not empty
};

// The stored values kept beside the rows: entry r belongs to row r.
struct RowData {
  std::vector<std::string> categoryIds;  // 宝贝类目
  std::vector<std::string> inputTexts;   // 属性文本
  std::vector<std::string> itemIds;      // 宝贝链接
  std::vector<std::string> numbers;      // 编号
  std::vector<std::string> pictures;     // 宝贝图片: a download finds there which pictures to look for
};

// What a download finds of an item already listed: the files its first copy stored are named by
// these, and a repair puts what is missing where that copy did.
struct ListedItem {
  std::string pictureField;  // 宝贝图片
  std::string title;         // 宝贝名称, as stored: it names the description media's folder
};

// The rows of one fill. Only the check boxes change afterwards, from any thread.
class ProductRows {
 public:
  ProductRows() = default;
  ProductRows(std::vector<ProductRow> rows, RowData data, ProductFilter filter = {});

  std::size_t size() const { return rows_.size(); }
  const ProductRow& row(std::size_t r) const { return rows_[r]; }
  const RowData& data() const { return data_; }
  bool filled() const { return filled_; }
  // What the fill selected: its group and its order.
  const ProductFilter& filter() const { return filter_; }
  // True when both fills list the same group (a sort, a refill after a delete or a download).
  bool sameGroupAs(const ProductRows& other) const { return filled_ && other.filled_ && filter_.groupKey == other.filter_.groupKey; }
  // Ticks the rows whose product is ticked in `earlier`: a refill of the same group keeps the
  // seller's choice.
  void keepChecksOf(const ProductRows& earlier);
  // Column 1's title: "宝贝名称" before the first fill, then "宝贝标题[N]".
  std::string titleCaption() const;
  bool checked(std::size_t r) const { return checked_[r].load(std::memory_order_relaxed); }
  void setChecked(std::size_t r, bool checked) { checked_[r].store(checked, std::memory_order_relaxed); }

 private:
  std::vector<ProductRow> rows_;
  RowData data_;
  ProductFilter filter_;
  std::unique_ptr<std::atomic<bool>[]> checked_;
  bool filled_ = false;
};

// The checked rows in row order: their titles and, when asked, their row numbers.
struct CheckedRows {
  std::vector<std::string> titles;
  std::vector<std::size_t> rows;
  std::vector<std::string> numbers;  // RowData numbers of the checked rows, when rows are asked
};

class ProductListListener {
 public:
  virtual ~ProductListListener() = default;
  // Called on the filling thread.
  virtual void fillStarted() {}
  virtual void rowsReplaced() {}
};

class ProductList {
 public:
  ProductList(ProductStore& store, RankedMutex& workerLock) : store_(store), workerLock_(workerLock) {}
  ProductList(const ProductList&) = delete;
  ProductList& operator=(const ProductList&) = delete;

  void setListener(ProductListListener* listener) { listener_.store(listener); }
  // How fill runs its work: the window runs it beside its event loop so that it stays
  // responsive; without a runner, fill works on the calling thread.
  using FillRunner = std::function<void(const std::function<void()>& work)>;
  void setFillRunner(FillRunner runner);

  // Replaces the rows and RowData by the products the filter selects. Any thread; two fills
  // never interleave. A query that fails leaves the list empty.
  void fill(const ProductFilter& filter);
  // The rows of the last fill, kept alive for as long as the caller holds them.
  std::shared_ptr<ProductRows> rows() const;

  // Column 1's title: "宝贝名称" before the first fill, then "宝贝标题[N]".
  std::string titleColumnCaption() const;
  CheckedRows checkedRows(bool wantRowNumbers) const;
  void setAllChecked(bool checked);
  // Unchecks every row, then checks the rows numbered first..last (from 0) that exist.
  void checkOnly(long long first, long long last);

  // The row the user highlighted, or -1; set by the view.
  int selectedRow() const { return selectedRow_.load(); }
  void setSelectedRow(int row) { selectedRow_.store(row); }

  // The item-id column, read by the download workers under WorkerLock.
  bool listsItemId(const std::string& itemId) const;
  // The first row with this item id, or nothing when no row has it.
  std::optional<ListedItem> listedItem(const std::string& itemId) const;

  // A click on the header of `column`: 1 sorts by title, 2 by price's number, in the shared
  // direction, which flips. Other columns do nothing. True when the list was refilled.
  bool sortByColumn(int column, const std::string& groupKey);
  bool sortDescending() const { return sortDescending_.load(); }
  // The order of the rows shown when they are of `groupKey`, else the stored order: a refill
  // after a delete keeps the seller's sort.
  ProductOrder orderOf(const std::string& groupKey) const;

 private:
  void fillNow(const ProductFilter& filter);
  void replaceRows(std::shared_ptr<ProductRows> rows);

  ProductStore& store_;
  RankedMutex& workerLock_;
  RankedMutex fillLock_{LockRank::ListFill};
  std::shared_ptr<ProductRows> rows_ = std::make_shared<ProductRows>();  // guarded by workerLock_
  std::atomic<ProductListListener*> listener_{nullptr};
  std::shared_ptr<const FillRunner> fillRunner_;  // guarded by workerLock_
  std::atomic<int> selectedRow_{-1};
  std::atomic<bool> sortDescending_{false};
};


}  // namespace qm
