// The error log under failing fetches that each log a whole answer of 5 MB:
// - hugeAnswerToFullLog: one such entry put in front of a log already at its bound (10 MB), the
//   file rewritten and synced;
// - shortEntryToNewLog: a one-line entry into a log that holds a single entry, the same write
//   path with almost nothing to write.
// Their ratio is the cost of keeping a full log; it no longer grows with the entries written.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/error_log.h"
#include "support/fixed_clock.h"
#include "support/temp_dir.h"

namespace {

std::shared_ptr<qm::test::FixedClock> clock() {
  return std::make_shared<qm::test::FixedClock>(qm::LocalDateTime{2016, 5, 3, 9, 5, 7});
}

void hugeAnswerToFullLog(benchmark::State& state) {
  qm::test::TempDir dir;
  const std::string file = dir.file("ErrorLog.log");
  qm::ErrorLog log(file, clock());
  const std::string answer = "http://x/TGetCode.aspx?Goodsid=1\r\n" + std::string(5u << 20, 'a');
  while (std::filesystem::exists(file) ? std::filesystem::file_size(file) < qm::kErrorLogMostBytes - (128u << 10) : true)
    log.append(answer);
  for (auto _ : state) log.append(answer);
  if (std::filesystem::file_size(file) > qm::kErrorLogMostBytes) state.SkipWithError("past the bound");
}

void shortEntryToNewLog(benchmark::State& state) {
  qm::test::TempDir dir;
  const std::string file = dir.file("ErrorLog.log");
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove(file);
    qm::ErrorLog log(file, clock());
    state.ResumeTiming();
    log.append("宝贝名称为空!");
  }
}

}  // namespace

BENCHMARK(hugeAnswerToFullLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(shortEntryToNewLog)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
