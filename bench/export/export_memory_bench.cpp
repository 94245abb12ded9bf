// What the export holds at most while it writes 10,000 and 50,000 stored products (the sample
// products of the export benchmark, no pictures), read from the database as the window's plain
// export and the command line read them. Counter: peak_bytes, the most held through operator new
// above what was held before the export (SQLite's own cache is not counted); per_product is
// peak_bytes / products, which falls as the products grow when the export's memory is flat.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <stdexcept>

#include "export/export_run.h"
#include "support/counting_allocator.h"
#include "support/sample_export_products.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

// One database of `count` products, filled in one transaction before the measured export.
struct StoredProducts {
  test::TempDir dir;
  ProductStore store{dir.file("Ydata.db")};
  std::vector<std::string> numbers;

  explicit StoredProducts(int count) {
    if (store.open()) throw std::runtime_error("the product database did not open");
    numbers = test::storeSampleProducts(store, count);
  }
};

ExportResult exportAll(StoredProducts& products, const ExportJob& job) {
  const auto never = [] { return false; };
  StoredRecordSource source(products.store, products.numbers, never);
  return writeExportFile(source, job, {}, never);
}

void BM_ExportHoldsAtMost(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  StoredProducts products(count);
  ExportJob job;
  job.targetPath = products.dir.file("goods.csv");
  job.pictureSourceFolder = products.dir.file("images/默认分组/");
  job.quoting = [] { return Quoting{}; };
  long long peak = 0;
  for (auto _ : state) {
    const long long before = test::allocated.load();
    test::mostAllocated = before;
    if (exportAll(products, job).outcome != ExportOutcome::Written) state.SkipWithError("not written");
    peak = std::max(peak, test::mostAllocated.load() - before);
  }
  state.counters["peak_bytes"] = static_cast<double>(peak);
  state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
  state.counters["per_product"] = static_cast<double>(peak) / count;
}
BENCHMARK(BM_ExportHoldsAtMost)->Arg(10000)->Arg(50000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm
