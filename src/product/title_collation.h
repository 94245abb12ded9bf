#pragma once
// The order titles sort in: Chinese (PRC) order, pinyin for Chinese characters and letters without
// regard to case, as the seller's marketplace tools show them.
#include <string_view>

struct sqlite3;

namespace qm {

// The collation's name in SQL: ORDER BY "宝贝名称" COLLATE zh_title.
inline constexpr std::string_view kTitleCollation = "zh_title";

// Registers the collation on `db`; an SQLite result code.
int registerTitleCollation(sqlite3* db);

}  // namespace qm
