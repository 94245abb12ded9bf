// Importing 10,000 products (descriptions of about 2 KB, no pictures) from the data file the
// export wrote, against exporting the same products: the import should stay within a small
// multiple of the export.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "base/clock.h"
#include "export/export_run.h"
#include "package/package_import.h"
#include "net/endpoints.h"
#include "support/sample_export_products.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

constexpr int kProducts = 10000;

// The products stored in one group and exported once, shared by both benchmarks.
struct Package {
  test::TempDir dir;
  ProductStore store{dir.file("Ydata.db")};
  ErrorLog log{dir.file("ErrorLog.log"), std::make_shared<SystemClock>()};
  std::vector<std::string> numbers;
  std::string file = dir.file("goods.csv");
  int imports = 0;

  Package() {
    if (store.open()) throw std::runtime_error("the product database did not open");
    numbers = test::storeSampleProducts(store, kProducts);
    exportOnce();
  }

  void exportOnce() {
    RelocationAddress relocation;
    ExportJob job;
    job.targetPath = file;
    job.pictureSourceFolder = dir.file("images/默认分组/");
    job.options = PreparationOptions{};
    job.quoting = [&] { return relocation.quoting(Endpoints{}, {}); };
    const auto never = [] { return false; };
    const auto records = readExportRecords(store, numbers, never);
    if (writeExportFile(records->records, job, {}, never).outcome != ExportOutcome::Written)
      throw std::runtime_error("not written");
  }
};

Package& package() {
  static Package shared;
  return shared;
}

void exportTenThousand(benchmark::State& state) {
  Package& p = package();
  for (auto _ : state) p.exportOnce();
  state.SetItemsProcessed(state.iterations() * kProducts);
}

void importTenThousand(benchmark::State& state) {
  Package& p = package();
  for (auto _ : state) {
    const std::string group = "导入" + std::to_string(++p.imports);  // a fresh group each time: no duplicates
    const ImportJob job{p.file, group, p.dir.file("images/" + group + "/")};
    const ImportSummary summary = importPackage(p.store, p.log, job, {});
    if (summary.counts().succeeded != kProducts) state.SkipWithError(importSummaryText(summary).c_str());
    // The next import meets the same database as this one did.
    state.PauseTiming();
    if (!p.store.write("DELETE FROM \"商品数据\" WHERE 分类=?", {group}).empty()) state.SkipWithError("not deleted");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

BENCHMARK(exportTenThousand)->Unit(benchmark::kMillisecond);
BENCHMARK(importTenThousand)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm
