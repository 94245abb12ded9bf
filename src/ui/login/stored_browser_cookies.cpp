/*
 * Reads the persistent cookies from the browser's SQLite file and turns each unexpired row into a
 * QNetworkCookie. A failed open or prepare gives an empty list; a failing step ends the loop with
 * the cookies gathered so far. Smart pointers release the statement before its connection on every
 * return.
 */
#include "ui/login/stored_browser_cookies.h"

#include <sqlite3.h>

#include <QDateTime>
#include <memory>

namespace qm {
namespace {

// The browser counts microseconds since 1601-01-01.
constexpr long long kSecondsFrom1601To1970 = 11644473600LL;

QByteArray columnBytes(sqlite3_stmt* statement, int column) {
  // The text call goes first because it may convert the value; the byte count then matches the
  // converted text. SQL NULL becomes an empty array.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? QByteArray(text, sqlite3_column_bytes(statement, column)) : QByteArray();
}

}  // namespace

QList<QNetworkCookie> readStoredBrowserCookies(const std::string& storageDirectory) {
  QList<QNetworkCookie> cookies;
  sqlite3* raw = nullptr;
  const std::string file = storageDirectory + "/Cookies";
  if (sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // A failed open usually still hands out a handle that must be closed; closing null does
    // nothing.
    sqlite3_close(raw);
    return cookies;
  }
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, sqlite3_close);
  sqlite3_stmt* rawStatement = nullptr;
  const char* sql =
      "select host_key, name, value, path, is_secure, is_httponly, expires_utc from cookies "
      "where is_persistent = 1 and length(encrypted_value) = 0";
  if (sqlite3_prepare_v2(db.get(), sql, -1, &rawStatement, nullptr) != SQLITE_OK) return cookies;
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(rawStatement, sqlite3_finalize);
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  while (sqlite3_step(statement.get()) == SQLITE_ROW) {
    // Microseconds to Unix seconds: 13300000000000000 becomes 13300000000, less 11644473600 gives
    // 1655526400.
    const qint64 expires = sqlite3_column_int64(statement.get(), 6) / 1000000 - kSecondsFrom1601To1970;
    if (expires <= now) continue;
    QNetworkCookie cookie(columnBytes(statement.get(), 1), columnBytes(statement.get(), 2));
    cookie.setDomain(QString::fromUtf8(columnBytes(statement.get(), 0)));
    cookie.setPath(QString::fromUtf8(columnBytes(statement.get(), 3)));
    cookie.setSecure(sqlite3_column_int(statement.get(), 4) != 0);
    cookie.setHttpOnly(sqlite3_column_int(statement.get(), 5) != 0);
    cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(expires));
    cookies.append(cookie);
  }
  return cookies;
}

}  // namespace qm
