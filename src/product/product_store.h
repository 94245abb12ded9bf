#pragma once
// The product database: one SQLite connection to Ydata.db shared by every thread, the table
// 商品数据 (product_table.h), and the operations the program runs on it. Every value reaches a statement as a bound parameter.
#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/desktop.h"
#include "base/ranked_mutex.h"
#include "product/product_table.h"
#include "product/sqlite_statement.h"

namespace qm {

// Rows of a query, read whole when the query ran, so that the store's lock is not held while the
// caller walks them.
class ProductCursor {
 public:
  ProductCursor() = default;
  ProductCursor(std::vector<std::vector<std::string>> rows, std::string error)
      : rows_(std::move(rows)), error_(std::move(error)) {}

  bool atEnd() const { return position_ >= rows_.size(); }
  // The current row's field by its 0-based position; null reads as empty text, and so does a
  // field past the row's end or a cursor at its end.
  std::string field(std::size_t ordinal) const;
  // The same field moved out of the cursor, which then holds it as empty text.
  std::string takeField(std::size_t ordinal);
  void next() {
    if (!atEnd()) ++position_;
  }
  std::size_t rowCount() const { return rows_.size(); }
  void close() {
    rows_.clear();
    position_ = 0;
  }
  // The engine's error text when the query failed; empty otherwise.
  const std::string& error() const { return error_; }

 private:
  std::vector<std::vector<std::string>> rows_;
  std::size_t position_ = 0;
  std::string error_;
};

class ProductStore {
 public:
  explicit ProductStore(std::string databaseFile);
  ~ProductStore();
  ProductStore(const ProductStore&) = delete;
  ProductStore& operator=(const ProductStore&) = delete;

  const std::string& databaseFile() const { return databaseFile_; }

  // Creates the database file with its empty table when the file is missing. It is built beside
  // and renamed into place, so a half-made file is never left. Empty on success, else the reason.
  [[nodiscard]] std::string createIfMissing();
  // Makes sure the file exists, (re)opens the connection, makes the table in a file without it
  // (an empty file) and adds the two columns an older file lacks. A read-only or damaged file is
  // refused and left as it is. Nothing on success, else the message to show the user.
  [[nodiscard]] std::optional<Message> open();
  void close();
  bool isOpen() const;

  // A write sequence: holds the store's lock from begin() until it is committed or rolled back
  // (destroying it rolls back), so that no other thread's statements interleave with it.
  class Transaction {
   public:
    Transaction(Transaction&&) = default;
    ~Transaction();
    // Runs one statement that returns no rows. The engine's error text, empty on success.
    [[nodiscard]] std::string execute(std::string_view sql, const SqlValues& values = {});
    [[nodiscard]] std::string commit();
    void rollback();

   private:
    friend class ProductStore;
    explicit Transaction(ProductStore& store);
    void end();
    std::unique_lock<RankedMutex> lock_;
    ProductStore* store_;
    bool active_ = false;
  };
  Transaction begin();

  // One statement in a transaction of its own: begin, execute, then commit on success or roll
  // back. The engine's error text, empty on success.
  [[nodiscard]] std::string write(std::string_view sql, const SqlValues& values = {});
  // Runs a query and reads all its rows while holding the store's lock.
  ProductCursor query(std::string_view sql, const SqlValues& values = {});

 private:
  // All of these expect the caller to hold mutex_.
  [[nodiscard]] std::string createSchemaFile(const std::string& path);
  [[nodiscard]] std::string openConnection();
  [[nodiscard]] std::string createTableIfMissing();
  // Adds each column of the table that the file lacks, each in a transaction of its own.
  void addMissingColumns();
  void closeConnection();
  [[nodiscard]] std::string runStatement(std::string_view sql, const SqlValues& values, std::vector<std::vector<std::string>>* rows);
  SqliteStatement* cachedStatement(std::string_view sql);
  std::string lastError() const;

  std::string databaseFile_;
  mutable RankedMutex mutex_{LockRank::ProductStore};
  sqlite3* db_ = nullptr;
  std::string openError_;  // why the connection is not open, reported by every statement
  std::unordered_map<std::string, SqliteStatement> statements_;
};

// Opens the store and shows the failure message when there is one. True when open.
[[nodiscard]] bool openProductStore(ProductStore& store, Desktop& desktop);

}  // namespace qm
