#include "product/product_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "product/access_val.h"
#include "product/title_collation.h"
#include "textutil/encoding.h"

namespace qm {
namespace {

constexpr int kBusyTimeoutMs = 5000;

constexpr const char* kNotOpen = "商品数据库没有打开 (database is not open)";
constexpr const char* kTransactionEnded = "transaction already ended";
constexpr const char* kComponentFailure = "数据库组件创建失败!请与开发商联系!";
constexpr const char* kOpenFailure = "打开数据库文件失败!\r\n";
constexpr const char* kReadOnly = "数据库文件是只读的, 商品无法保存. 请检查文件的权限: ";
// Too many distinct statement texts means callers build texts with values in them: start over
// rather than keep them all.
constexpr std::size_t kStatementCacheLimit = 64;

constexpr const char* kTableCount = "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?";
constexpr const char* kColumnNames = "SELECT name FROM pragma_table_info(?)";

void valFunction(sqlite3_context* context, int, sqlite3_value** arguments) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
  sqlite3_result_double(context, text ? accessVal(text) : 0.0);
}

Message failureMessage(std::string text, MessageIcon icon) {
  Message message;
  message.text = std::move(text);
  message.icon = icon;
  return message;
}

std::string engineError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "out of memory"; }

bool holdsZeroByte(const SqlValue& value) {
  const auto* text = std::get_if<std::string>(&value);
  return text && text->find('\0') != std::string::npos;
}

// The engine measures a text only up to its first zero byte, so a value holding one would pass
// the column's size check; no text reaches the store with one.
SqlValues withoutZeroBytes(SqlValues values) {
  for (SqlValue& value : values)
    if (auto* text = std::get_if<std::string>(&value)) std::erase(*text, '\0');
  return values;
}

}  // namespace

std::string ProductCursor::field(std::size_t ordinal) const {
  if (atEnd() || ordinal >= rows_[position_].size()) return {};
  return rows_[position_][ordinal];
}

std::string ProductCursor::takeField(std::size_t ordinal) {
  if (atEnd() || ordinal >= rows_[position_].size()) return {};
  return std::exchange(rows_[position_][ordinal], {});
}

ProductStore::ProductStore(std::string databaseFile)
    : databaseFile_(std::move(databaseFile)), openError_(kNotOpen) {}

ProductStore::~ProductStore() { close(); }

std::string ProductStore::createIfMissing() {
  std::lock_guard lock(mutex_);
  std::error_code error;
  if (std::filesystem::exists(databaseFile_, error)) return {};
  const std::string building = databaseFile_ + ".new";
  std::filesystem::remove(building, error);
  if (std::string failure = createSchemaFile(building); !failure.empty()) {
    std::filesystem::remove(building, error);
    return failure;
  }
  std::filesystem::rename(building, databaseFile_, error);
  return error ? error.message() : std::string();
}

std::string ProductStore::createSchemaFile(const std::string& path) {
  sqlite3* db = nullptr;
  int result = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::string failure;
  const std::string script = "BEGIN;\n" + productTableSchema() + "COMMIT;\nPRAGMA journal_mode=WAL;";
  if (result == SQLITE_OK) result = sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
  if (result != SQLITE_OK) failure = engineError(db);
  // Closing the last connection folds the journal back into the file, which then stands alone.
  if (sqlite3_close(db) != SQLITE_OK && failure.empty()) failure = "the new database could not be closed";
  return failure;
}

std::optional<Message> ProductStore::open() {
  if (sqlite3_initialize() != SQLITE_OK) return failureMessage(kComponentFailure, MessageIcon::None);
  (void)createIfMissing();  // a file that could not be made fails the opening below, which says why
  std::lock_guard lock(mutex_);
  closeConnection();
  std::string failure = openConnection();
  if (failure.empty()) failure = createTableIfMissing();
  if (!failure.empty()) {
    closeConnection();
    openError_ = failure;
    return failureMessage(kOpenFailure + failure, MessageIcon::Information);
  }
  addMissingColumns();
  return std::nullopt;
}

std::string ProductStore::openConnection() {
  sqlite3* db = nullptr;
  // The store's lock serialises every use of the connection, so the engine's own mutex is not needed.
  int result = sqlite3_open_v2(databaseFile_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
  // A file the user may not write opens for reading only; every save would then fail with an
  // unhelpful engine text, so it is refused here with the reason.
  if (result == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
    sqlite3_close(db);
    return kReadOnly + databaseFile_;
  }
  // Another program reading the file (a backup, a database browser) makes the engine wait a
  // while for its lock instead of failing at once; this must hold from the first statement on.
  if (result == SQLITE_OK) sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // One transaction per product must stay fast, and a crash of the program must lose nothing
  // committed: the write-ahead journal gives both without a disk flush per commit, and lets other
  // programs read the file while the window has it open. Setting the journal reads the file's
  // header, so a file that is not a database is refused here.
  // A transaction of many products (an import stores 500 at a time) fits in a 16 MB page cache
  // instead of spilling into the journal half-way, and the journal is folded back every 16 MB
  // instead of every 4 MB, so pages written again soon are copied once.
  if (result == SQLITE_OK)
    result = sqlite3_exec(db,
                          "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA cache_size=-16384; "
                          "PRAGMA wal_autocheckpoint=4096;",
                          nullptr, nullptr, nullptr);
  if (result == SQLITE_OK)
    result = sqlite3_create_function_v2(db, "val", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, valFunction,
                                        nullptr, nullptr, nullptr);
  if (result == SQLITE_OK) result = registerTitleCollation(db);
  if (result != SQLITE_OK) {
    std::string failure = engineError(db);
    sqlite3_close(db);
    return failure;
  }
  db_ = db;
  openError_.clear();
  return {};
}

// An empty file, or a database without the products table, gets the table a new file has. A
// file whose contents cannot be read is reported through the engine's text and not changed.
std::string ProductStore::createTableIfMissing() {
  std::vector<std::vector<std::string>> rows;
  if (std::string failure = runStatement(kTableCount, {std::string(kProductTable)}, &rows); !failure.empty()) return failure;
  if (rows.empty() || rows[0].empty()) return "no answer from the database";
  if (rows[0][0] != "0") return {};
  Transaction creating = begin();
  const std::string script = productTableSchema();
  if (sqlite3_exec(db_, script.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return lastError();
  return creating.commit();
}

// A file written before a column existed gains it; its rows read the column's earlier value.
// A column that cannot be added makes its reads fail, which their callers report.
void ProductStore::addMissingColumns() {
  std::vector<std::vector<std::string>> rows;
  if (!runStatement(kColumnNames, {std::string(kProductTable)}, &rows).empty()) return;
  for (std::size_t position = 0; position < kProductColumns.size(); ++position) {
    const std::string_view name = kProductColumns[position].name;
    const bool present = std::any_of(rows.begin(), rows.end(), [name](const auto& row) {
      return !row.empty() && equalsIgnoringAsciiCase(row[0], name);
    });
    if (present) continue;
    Transaction adding = begin();
    (void)adding.execute(addColumnStatement(position));
    (void)adding.commit();
  }
}

void ProductStore::close() {
  std::lock_guard lock(mutex_);
  closeConnection();
  openError_ = kNotOpen;
}

void ProductStore::closeConnection() {
  statements_.clear();  // finalized before the connection they belong to
  if (db_) sqlite3_close(db_);
  db_ = nullptr;
}

bool ProductStore::isOpen() const {
  std::lock_guard lock(mutex_);
  return db_ != nullptr;
}

std::string ProductStore::lastError() const { return db_ ? engineError(db_) : openError_; }

SqliteStatement* ProductStore::cachedStatement(std::string_view sql) {
  const std::string key(sql);
  if (auto found = statements_.find(key); found != statements_.end()) return &found->second;
  SqliteStatement statement(db_, sql);
  if (!statement.prepared()) return nullptr;
  if (statements_.size() >= kStatementCacheLimit) statements_.clear();
  return &statements_.emplace(key, std::move(statement)).first->second;
}

std::string ProductStore::runStatement(std::string_view sql, const SqlValues& values,
                                       std::vector<std::vector<std::string>>* rows) {
  if (!db_) return openError_;
  SqliteStatement* statement = cachedStatement(sql);
  if (!statement) return lastError();
  std::string failure;
  // Bound without copying: the values must live until the statement has run.
  const bool cleaning = std::any_of(values.begin(), values.end(), holdsZeroByte);
  const SqlValues cleaned = cleaning ? withoutZeroBytes(values) : SqlValues{};
  int result = statement->bind(cleaning ? cleaned : values);
  while (result == SQLITE_OK || result == SQLITE_ROW) {
    result = statement->step();
    if (result == SQLITE_ROW && rows) {
      const int columns = statement->columnCount();
      std::vector<std::string>& row = rows->emplace_back();
      row.reserve(static_cast<std::size_t>(columns));
      for (int column = 0; column < columns; ++column) row.push_back(statement->columnText(column));
    }
  }
  if (result != SQLITE_DONE) failure = lastError();
  statement->reset();
  return failure;
}

ProductStore::Transaction::Transaction(ProductStore& store) : lock_(store.mutex_), store_(&store) {
  active_ = store_->runStatement("BEGIN", {}, nullptr).empty();
}

ProductStore::Transaction::~Transaction() { rollback(); }

std::string ProductStore::Transaction::execute(std::string_view sql, const SqlValues& values) {
  if (!lock_.owns_lock()) return kTransactionEnded;
  return store_->runStatement(sql, values, nullptr);
}

std::string ProductStore::Transaction::commit() {
  if (!lock_.owns_lock()) return kTransactionEnded;
  std::string failure = active_ ? store_->runStatement("COMMIT", {}, nullptr) : store_->lastError();
  if (active_ && !failure.empty()) (void)store_->runStatement("ROLLBACK", {}, nullptr);  // the commit's failure is the news
  end();
  return failure;
}

void ProductStore::Transaction::rollback() {
  if (!lock_.owns_lock()) return;
  if (active_) (void)store_->runStatement("ROLLBACK", {}, nullptr);  // a failed rollback still ends the transaction
  end();
}

void ProductStore::Transaction::end() {
  active_ = false;
  lock_.unlock();
}

ProductStore::Transaction ProductStore::begin() { return Transaction(*this); }

std::string ProductStore::write(std::string_view sql, const SqlValues& values) {
  Transaction transaction = begin();
  std::string failure = transaction.execute(sql, values);
  if (failure.empty()) return transaction.commit();
  transaction.rollback();
  return failure;
}

ProductCursor ProductStore::query(std::string_view sql, const SqlValues& values) {
  std::lock_guard lock(mutex_);
  std::vector<std::vector<std::string>> rows;
  std::string failure = runStatement(sql, values, &rows);
  if (!failure.empty()) rows.clear();
  return ProductCursor(std::move(rows), std::move(failure));
}

bool openProductStore(ProductStore& store, Desktop& desktop) {
  if (const std::optional<Message> failure = store.open()) {
    desktop.showMessage(*failure);
    return false;
  }
  return true;
}

}  // namespace qm
