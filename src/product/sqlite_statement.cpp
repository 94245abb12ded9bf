/*
 * Owns one SQLite statement through prepare, bind, step, column reads and reset. A null handle
 * stands for a failed prepare or a moved-from object, and finalizing null does nothing, so
 * destruction needs no check.
 */
#include "product/sqlite_statement.h"

#include <sqlite3.h>

#include <utility>

namespace qm {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) {
  if (sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(statement_); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : statement_(std::exchange(other.statement_, nullptr)) {}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(statement_);
    statement_ = std::exchange(other.statement_, nullptr);
  }
  return *this;
}

// Text is bound without a copy (SQLITE_STATIC): `values` must stay alive and unchanged while the
// statement runs, until reset() or a new bind. The first failure ends the loop, with the earlier
// parameters already bound.
int SqliteStatement::bind(const SqlValues& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int position = static_cast<int>(i) + 1;
    const int result = std::visit(
        [&](const auto& value) {
          if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::string>)
            return sqlite3_bind_text64(statement_, position, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
          else
            return sqlite3_bind_int64(statement_, position, value);
        },
        values[i]);
    if (result != SQLITE_OK) return result;
  }
  return SQLITE_OK;
}

int SqliteStatement::step() { return sqlite3_step(statement_); }

int SqliteStatement::columnCount() const { return sqlite3_column_count(statement_); }

std::string SqliteStatement::columnText(int column) const {
  // The text is asked for before its length: this call may convert the value to UTF-8, and the
  // byte count must be that of the converted text.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  if (!text) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

void SqliteStatement::reset() {
  // sqlite3_reset alone keeps the bindings; clearing them drops the pointers into the caller's
  // strings.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
}

}  // namespace qm
