/*
 * Times how long a group of 100,000 products takes to get from the database into the list view's
 * model, beside a bare SQLite read of the same stored-order query. The database is built once, on
 * first use, and both benchmarks share it. The bare read closes the store's connection for its run
 * and must open it again, since the fill reads through that store. The fill is timed in stored
 * order and sorted by title, and also reports the longest stall of the event loop.
 */
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdexcept>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QTreeView>

#include "app/process_state.h"
#include "ui/productlist/product_list_view.h"
#include "support/recording_desktop.h"
#include "support/temp_dir.h"

namespace qm {
namespace {

constexpr int kProducts = 100000;
// Stored in each row, bound to the bare query and passed to fill(); the three must match or the
// row counts checked below come out wrong.
const std::string kGroup = "默认分组";

// QApplication keeps references to argc and argv, so both are static. The platform must be set
// before construction; a value already in the environment wins over offscreen.
QApplication& application() {
  static int argc = 1;
  static char name[] = "product_list_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  static QApplication* app = new QApplication(argc, argv);  // lives until the process ends
  return *app;
}

// A run directory whose database holds one group of kProducts products with descriptions.
struct LargeGroup {
  test::TempDir dir;
  // Initialized after dir, whose path it needs, and destroyed before it.
  ProcessState state{AppPaths::fromRunDirectory(dir.str())};

  LargeGroup() {
    if (state.productStore.open()) throw std::runtime_error("the product database did not open");
    const std::string description(2000, 'd');
    // One transaction for all rows; committing each row alone would make the setup far slower.
    ProductStore::Transaction transaction = state.productStore.begin();
    // Row 1000, for example, gets price 3.90 (1000 % 997 = 3), link 500000001000 and, being even,
    // empty properties.
    for (int i = 0; i < kProducts; ++i)
      if (!transaction.execute("INSERT INTO 商品数据 (宝贝名称, 宝贝类目, 宝贝价格, 宝贝描述, 宝贝属性, 属性文本, 宝贝链接, 分类) "
                          "VALUES (?,?,?,?,?,?,?,?)",
                          {"新款纯棉短袖T恤 男士宽松圆领 第" + std::to_string(i) + "款", std::string("50000671"),
                           std::to_string(i % 997) + ".90", description, i % 2 ? std::string("20509:28314") : std::string(),
                           std::string("颜色:白色"), std::to_string(500000000000LL + i), kGroup}).empty())
        throw std::runtime_error("a product was not stored");
    if (!transaction.commit().empty()) throw std::runtime_error("the products were not committed");
  }
};

LargeGroup& largeGroup() {
  static LargeGroup group;
  return group;
}

void BM_RawSelect(benchmark::State& bench) {
  LargeGroup& group = largeGroup();
  const ProductQuery query = productListQuery(std::string(kGroup), ProductOrder::Stored);
  group.state.productStore.close();  // the program's connection keeps the file to itself
  sqlite3* db = nullptr;
  sqlite3_open_v2(group.state.paths.databaseFile.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : bench) {
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, query.sql.c_str(), -1, &statement, nullptr);
    // SQLITE_STATIC spares a copy and is valid because kGroup outlives the statement.
    sqlite3_bind_text(statement, 1, kGroup.c_str(), static_cast<int>(kGroup.size()), SQLITE_STATIC);
    std::vector<std::vector<std::string>> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      std::vector<std::string>& row = rows.emplace_back();
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        // sqlite3_column_text gives null for an SQL NULL, from which a std::string must not be
        // built.
        row.emplace_back(text ? text : "");
      }
    }
    sqlite3_finalize(statement);
    if (rows.size() != kProducts) bench.SkipWithError(("wrong row count " + std::to_string(rows.size()) + " " + sqlite3_errmsg(db)).c_str());
  }
  sqlite3_close(db);
  if (group.state.productStore.open()) bench.SkipWithError("the product database did not open again");
}

// fill() on the interface thread, as a selection does, until the shown view's model holds the
// rows; a 5 ms timer measures the longest pause of the event loop meanwhile. Sorted by title the
// rows go through the Chinese collation.
void BM_FillUntilModelReady(benchmark::State& bench, ProductOrder order) {
  application();
  LargeGroup& group = largeGroup();
  QTreeView view;
  view.resize(609, 380);
  test::RecordingDesktop desktop;
  ProductListView listView(&view, {}, group.state, desktop, nullptr);
  view.show();
  // Handles the events of the first showing here, so that they stay out of the timed loop.
  QCoreApplication::processEvents();
  double longestPauseMs = 0;
  for (auto _ : bench) {
    QElapsedTimer sinceTick;
    qint64 longest = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      // restart() returns the milliseconds since the last tick and starts again from zero: about 5
      // when the loop is free, about 150 after a block of 150 ms.
      longest = std::max(longest, sinceTick.restart());
    });
    ticker.start(5);
    sinceTick.start();
    group.state.productList.fill({kGroup, order});
    if (listView.model()->rowCount() != kProducts) bench.SkipWithError("model not ready");
    QCoreApplication::processEvents();  // the view lays out the new rows
    // Counts the stretch after the last tick too, which would be missed if the timer never fired
    // again.
    longest = std::max(longest, sinceTick.elapsed());
    longestPauseMs = std::max(longestPauseMs, static_cast<double>(longest));
  }
  bench.counters["longest_pause_ms"] = longestPauseMs;
}

BENCHMARK(BM_RawSelect)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_FillUntilModelReady, stored, ProductOrder::Stored)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(BM_FillUntilModelReady, by_title, ProductOrder::TitleAscending)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace
}  // namespace qm
