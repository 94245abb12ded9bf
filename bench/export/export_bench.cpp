// Exporting 10,000 stored products with descriptions of about 2 KB (no pictures), read back and
// prepared as the window's export does, against reading the same rows with one SQLite
// select and writing a file of the same size.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "export/export_run.h"
#include "net/endpoints.h"
#include "support/export_products.h"
#include "support/sample_export_products.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

// Two benchmarks work from one database, which is filled the first time either asks for it, before
// its timed loop starts. The export reads the records back and writes the data file in every
// iteration, then leaves the size of that file in a shared variable. The plain select pads or cuts
// its own output to that size, so both write the same number of bytes. The order of registration
// at the end therefore matters: with no export before it, the baseline has no size and stops with
// an error.
constexpr int kProducts = 10000;

// One database with the products, shared by both benchmarks.
struct StoredProducts {
  test::TempDir dir;
  std::string databaseFile = dir.file("Ydata.db");
  std::vector<std::string> numbers;

  // The store is local to the constructor, so each benchmark reads through a connection it opens
  // itself.
  StoredProducts() {
    ProductStore store(databaseFile);
    if (store.open()) throw std::runtime_error("the product database did not open");
    numbers = test::storeSampleProducts(store, kProducts);
  }
};

StoredProducts& storedProducts() {
  static StoredProducts products;
  return products;
}

std::uintmax_t exportedSize = 0;

void exportStoredProducts(benchmark::State& state) {
  StoredProducts& products = storedProducts();
  ProductStore store(products.databaseFile);
  if (store.open()) state.SkipWithError("the product database did not open");
  RelocationAddress relocation;
  ExportJob job;
  job.targetPath = products.dir.file("goods.csv");
  job.pictureSourceFolder = products.dir.file("images/默认分组/");
  job.options = PreparationOptions{};  // links removed, as by default
  // The lambda holds relocation by reference, so relocation has to outlive every export made with
  // this job.
  job.quoting = [&] { return relocation.quoting(Endpoints{}, {}); };
  const auto never = [] { return false; };
  for (auto _ : state) {
    const auto records = readExportRecords(store, products.numbers, never);
    if (writeExportFile(records->records, job, {}, never).outcome != ExportOutcome::Written)
      state.SkipWithError("not written");
  }
  exportedSize = std::filesystem::file_size(job.targetPath);
  state.SetItemsProcessed(state.iterations() * kProducts);
  state.counters["file_bytes"] = static_cast<double>(exportedSize);
}

void selectAllAndWriteSameSize(benchmark::State& state) {
  StoredProducts& products = storedProducts();
  if (exportedSize == 0) {
    state.SkipWithError("run the export first for the file size");
    return;
  }
  sqlite3* db = nullptr;
  sqlite3_open_v2(products.databaseFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  const std::string target = products.dir.file("baseline.csv");
  for (auto _ : state) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM \"商品数据\"", -1, &statement, nullptr);
    std::string bytes;
    bytes.reserve(exportedSize);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int column = 0; column < sqlite3_column_count(statement); ++column) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        // The length is asked for after the text, because fetching the text may convert the value
        // and the count must match the converted bytes. A NULL column gives a null pointer and
        // adds only its tab.
        if (text) bytes.append(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
        bytes += '\t';
      }
    }
    sqlite3_finalize(statement);
    bytes.resize(exportedSize, ' ');
    // The temporary stream closes at the end of this statement, so flushing the file falls inside
    // the iteration.
    std::ofstream(target, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations() * kProducts);
}

BENCHMARK(exportStoredProducts)->Unit(benchmark::kMillisecond);
BENCHMARK(selectAllAndWriteSameSize)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm
