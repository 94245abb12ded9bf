#pragma once
// One prepared SQLite statement, finalized with its owner: values bound by position, columns
// read by position as text.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qm {

// A value bound to a statement's parameter: text or a whole number.
using SqlValue = std::variant<std::string, std::int64_t>;
using SqlValues = std::vector<SqlValue>;

class SqliteStatement {
 public:
  SqliteStatement() = default;
  // Prepares the first statement of `sql`; prepared() tells whether that worked.
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&& other) noexcept;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  bool prepared() const { return statement_ != nullptr; }
  // Binds `values` to the parameters 1..n. The engine's result code (0 on success).
  [[nodiscard]] int bind(const SqlValues& values);
  // One step: SQLITE_ROW, SQLITE_DONE or an error code.
  [[nodiscard]] int step();
  int columnCount() const;
  // The column as text; a null field reads as empty text.
  std::string columnText(int column) const;
  // Makes the statement ready to run again with new values.
  void reset();

 private:
  sqlite3_stmt* statement_ = nullptr;
};

}  // namespace qm
