// Importing 10,000 products (descriptions of about 2 KB, no pictures) from the data file the
// export wrote, against exporting the same products: the import should stay within a small
// multiple of the export.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "base/clock.h"
#include "export/export_run.h"
#include "export/package_import.h"
#include "net/endpoints.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

constexpr int kProducts = 10000;

std::string description(int number) {
  std::string text = "<p><a href=\"http://shop.example/item?id=" + std::to_string(number) + "\">店铺首页</a></p>";
  while (text.size() < 2000) text += "<p>纯棉面料, 舒适透气, \"韩版\" 宽松款式 cotton, loose fit</p>\r\n";
  return text;
}

class NoBusyPanel : public BusyPanel {
 public:
  void showWithText(const std::string&) override {}
  void hideWithText(const std::string&) override {}
};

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
    ProductStore::Transaction transaction = store.begin();
    for (int i = 0; i < kProducts; ++i) {
      const std::string failure = transaction.execute(
          "INSERT INTO \"商品数据\" (宝贝名称,宝贝类目,新旧程度,宝贝价格,宝贝数量,运费承担,宝贝描述,宝贝属性,属性文本,分类,"
          "销售属性组合,food_security,sell_point) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)",
          {"2024新款韩版宽松连衣裙女夏季 " + std::to_string(i), "50010850", "0", "99.00", "200", "2", description(i),
           "20000:29534;1627207:28341;", "<:FG:>", "默认分组", "99.000000:100::1627207:28341;;",
           "prd_license_no:;design_code:;", "卖点"});
      if (!failure.empty()) throw std::runtime_error("a product was not stored: " + failure);
    }
    if (!transaction.commit().empty()) throw std::runtime_error("the products were not committed");
    for (int i = 1; i <= kProducts; ++i) numbers.push_back(std::to_string(i));
    exportOnce();
  }

  void exportOnce() {
    RelocationAddress relocation;
    ExportJob job;
    job.targetPath = file;
    job.pictureSourceFolder = dir.file("images/默认分组/");
    job.options = [] { return PreparationOptions{}; };
    job.quoting = [&] { return relocation.quoting(Endpoints{}, {}); };
    NoBusyPanel busyPanel;
    const auto never = [] { return false; };
    const auto records = readExportRecords(store, numbers, never);
    if (writeExportFile(records->records, job, busyPanel, never).outcome != ExportOutcome::Written)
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
