// 10,000 products stored one transaction each through storeProduct, against the same rows
// inserted with bare SQLite calls in a single transaction.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <optional>
#include <stdexcept>

#include "product/product_saving.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

constexpr int kProducts = 10000;

// Only the title and item id differ between products: number 7 gets item id 520000000007. The
// other slots are constant, so each row costs about the same to store.
ProductRecord sampleProduct(int number) {
  ProductRecord record;
  record[Slot::title] = "2024新款韩版宽松连衣裙女夏季 " + std::to_string(number);
  record[Slot::item_id] = std::to_string(520000000000 + number);
  record[Slot::cid] = "50010850";
  record[Slot::stuff_status] = "0";
  record[Slot::location_city] = "杭州";
  record[Slot::location_state] = "浙江";
  record[Slot::price] = "99.00";
  record[Slot::num] = "200";
  record[Slot::freight_payer] = "2";
  record[Slot::desc] = std::string(2000, 'd');
  record[Slot::picture] = std::string(32, 'a') + "|" + std::string(32, 'b') + "|";
  record[Slot::props] = "20000:29534;1627207:28341;";
  record[Slot::input_text] = "<:FG:>";
  record[Slot::skus] = "99.000000:100::1627207:28341;;";
  record.fillDefaults();
  return record;
}

std::vector<ProductRecord> sampleProducts() {
  std::vector<ProductRecord> products;
  for (int i = 0; i < kProducts; ++i) products.push_back(sampleProduct(i));
  return products;
}

// A fresh database with the program's table, closed again.
std::string freshDatabase(const test::TempDir& dir, int run) {
  // A file name per run (Ydata0.db, Ydata1.db) gives each iteration an empty table; reusing one
  // would let rows pile up.
  const std::string file = dir.file("Ydata" + std::to_string(run) + ".db");
  if (!ProductStore(file).createIfMissing().empty()) throw std::runtime_error("the database was not created");
  return file;
}

// Creating and opening the database is left out of the time. The store is destroyed at the end of
// the iteration with the clock running, so that part counts, as sqlite3_close does in the raw run.
void storeProductEach(benchmark::State& state) {
  const std::vector<ProductRecord> products = sampleProducts();
  test::TempDir dir;
  ErrorLog log(dir.file("ErrorLog.log"), std::make_shared<test::FixedClock>());
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ProductStore store(freshDatabase(dir, run++));
    if (store.open()) state.SkipWithError("the product database did not open");
    state.ResumeTiming();
    for (const ProductRecord& product : products)
      if (!storeProduct(store, log, product, "默认分组")) state.SkipWithError("a product was not stored");
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

void rawInsertOneTransaction(benchmark::State& state) {
  const std::vector<ProductRecord> products = sampleProducts();
  test::TempDir dir;
  // The raw statement over the same columns as the store's, from the one table of columns.
  std::string columns, marks;
  std::vector<std::optional<Slot>> slots;  // the slot of each inserted column; the group key has none
  for (const ProductColumn& column : kProductColumns) {
    // Columns with the source Database are left out of the insert, so they get no mark and no
    // slot. Names, marks and slots grow together, which keeps slots[i] matched to the i-th
    // question mark.
    if (column.source == ColumnSource::Database) continue;
    columns += std::string(columns.empty() ? "" : ",") + column.name;
    marks += marks.empty() ? "?" : ",?";
    slots.push_back(column.source == ColumnSource::Record ? std::optional<Slot>(column.slot) : std::nullopt);
  }
  const std::string insert = std::string("insert into ") + kProductTable + "(" + columns + ") values(" + marks + ")";
  const std::string groupKey = "默认分组";
  int run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sqlite3* db = nullptr;
    sqlite3_open(freshDatabase(dir, run++).c_str(), &db);
    state.ResumeTiming();
    sqlite3_stmt* statement = nullptr;
    // Prepared once per run and reused for each product, so parsing the SQL is paid for once.
    sqlite3_prepare_v2(db, insert.c_str(), -1, &statement, nullptr);
    // Without an explicit transaction SQLite would commit after each insert.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    for (const ProductRecord& product : products) {
      for (std::size_t i = 0; i < slots.size(); ++i) {
        const std::string& value = slots[i] ? product[*slots[i]] : groupKey;
        // SQLite numbers parameters from 1, so slots[0] binds to parameter 1. SQLITE_TRANSIENT
        // makes it copy the bytes, so the value need not outlive the call.
        sqlite3_bind_text(statement, static_cast<int>(i + 1), value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
      }
      if (sqlite3_step(statement) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
      // A stepped statement must be reset before it takes new bindings; the old ones stay, but the
      // next product overwrites them all.
      sqlite3_reset(statement);
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    // The statement goes before the connection, because sqlite3_close refuses to close while one
    // is still open.
    sqlite3_finalize(statement);
    sqlite3_close(db);
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

// Real time counts the waits for the disk, which CPU time would hide. The count is fixed at 3
// because each iteration stores 10,000 products in a new database.
BENCHMARK(storeProductEach)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(rawInsertOneTransaction)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm
