// Exporting products with pictures again over the package an earlier export left, against
// exporting them into a fresh folder. bench/cpu_ratio.sh prints the ratio of the medians in CPU
// time; a re-export that rewrites every unchanged picture costs several times a fresh one.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "base/app_paths.h"
#include "export/export_run.h"
#include "net/endpoints.h"
#include "product/record_reading.h"
#include "support/sample_export_products.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

// Both benchmarks run the same export, database read included, and differ only in what the target
// holds when it starts. The first call for the shared products stores the rows, writes their
// picture files and points each row at its own pictures. Each benchmark then builds one export
// object with its own target file and runs it repeatedly. One clears the package before every run
// with the clock stopped, the other leaves it in place.
constexpr int kProducts = 1000;
constexpr int kPicturesEach = 3;
constexpr std::size_t kPictureBytes = 60 * 1024;

// One database whose products name three stored pictures each, shared by both benchmarks.
struct ProductsWithPictures {
  test::TempDir dir;
  std::string databaseFile = dir.file("Ydata.db");
  std::string pictureFolder = dir.file("images/默认分组/");
  std::vector<std::string> numbers;

  ProductsWithPictures() {
    ProductStore store(databaseFile);
    if (store.open()) throw std::runtime_error("the product database did not open");
    numbers = test::storeSampleProducts(store, kProducts);
    std::filesystem::create_directories(pictureFolder);
    ProductStore::Transaction transaction = store.begin();
    for (int product = 0; product < kProducts; ++product) {
      std::string field;
      for (int i = 0; i < kPicturesEach; ++i) {
        char name[33];
        // Sixteen hex digits for the product and sixteen for the picture make 32 characters, and
        // the 33rd place holds the terminating zero. Product 1 with picture 2 gives
        // 00000000000000010000000000000002, so no two pictures share a name.
        std::snprintf(name, sizeof name, "%016x%016x", product, i);
        field += std::string(name) + "|";
        // The pictures of one product differ in content, but contents recur between products:
        // product 27 with picture 2 is filled with 'a' + 1 + 2 = 'd', as is product 3 with picture
        // 0.
        test::writeFile(pictureFolder + name + ".tbi", std::string(kPictureBytes, static_cast<char>('a' + product % 26 + i)));
      }
      // The loop counts from 0 and the rows from 1, so product 0 updates row 1. This relies on the
      // new database numbering its rows without gaps.
      if (!transaction.execute("UPDATE 商品数据 SET 宝贝图片=? WHERE 编号=?", {field, std::int64_t{product + 1}}).empty())
        throw std::runtime_error("the pictures were not stored");
    }
    if (!transaction.commit().empty()) throw std::runtime_error("the pictures were not committed");
  }
};

ProductsWithPictures& products() {
  static ProductsWithPictures stored;
  return stored;
}

struct ExportOnce {
  ProductStore store{products().databaseFile};
  RelocationAddress relocation;
  ExportJob job;

  explicit ExportOnce(const std::string& targetPath) {
    if (store.open()) throw std::runtime_error("the product database did not open");
    job.targetPath = targetPath;
    job.pictureSourceFolder = products().pictureFolder;
    job.options = PreparationOptions{};
    // The lambda keeps the address of this object, so a copied or moved ExportOnce would still
    // quote through the original's relocation.
    job.quoting = [this] { return relocation.quoting(Endpoints{}, {}); };
  }
  bool run() {
    const auto never = [] { return false; };
    const auto records = readExportRecords(store, products().numbers, never);
    return records && writeExportFile(records->records, job, {}, never).outcome == ExportOutcome::Written;
  }
  // Removing a file or folder that does not exist is no error, so this also works before the first
  // export.
  void removePackage() const {
    std::filesystem::remove(job.targetPath);
    std::filesystem::remove_all(pictureFolderBeside(job.targetPath));
  }
};

void exportIntoFreshFolder(benchmark::State& state) {
  ExportOnce exporting(products().dir.file("fresh.csv"));
  for (auto _ : state) {
    state.PauseTiming();
    exporting.removePackage();
    state.ResumeTiming();
    if (!exporting.run()) state.SkipWithError("not written");
  }
  state.SetItemsProcessed(state.iterations() * kProducts);
}

void exportOverExistingPackage(benchmark::State& state) {
  ExportOnce exporting(products().dir.file("again.csv"));
  // This export is made outside the timed loop, so that even the first measured run finds a
  // complete package.
  if (!exporting.run()) state.SkipWithError("the first export was not written");
  for (auto _ : state)
    if (!exporting.run()) state.SkipWithError("not written");
  state.SetItemsProcessed(state.iterations() * kProducts);
}

BENCHMARK(exportIntoFreshFolder)->Unit(benchmark::kMillisecond);
BENCHMARK(exportOverExistingPackage)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm
