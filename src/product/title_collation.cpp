#include "product/title_collation.h"

#include <sqlite3.h>
#include <unicode/ucol.h>

#include <string>

namespace qm {
namespace {

// One collator per connection; the connection's lock keeps it to one thread at a time.
int compareTitles(void* collator, int leftLength, const void* left, int rightLength, const void* right) {
  UErrorCode status = U_ZERO_ERROR;
  const UCollationResult result = ucol_strcollUTF8(static_cast<UCollator*>(collator), static_cast<const char*>(left),
                                                   leftLength, static_cast<const char*>(right), rightLength, &status);
  if (U_FAILURE(status)) return 0;
  return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

void closeCollator(void* collator) { ucol_close(static_cast<UCollator*>(collator)); }

}  // namespace

int registerTitleCollation(sqlite3* db) {
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = ucol_open("zh", &status);
  if (U_FAILURE(status)) return SQLITE_ERROR;
  // Secondary strength: accents count, case does not.
  ucol_setStrength(collator, UCOL_SECONDARY);
  const std::string name(kTitleCollation);
  return sqlite3_create_collation_v2(db, name.c_str(), SQLITE_UTF8, collator, compareTitles, closeCollator);
}

}  // namespace qm
