// A download run of 200 items whose answers each take 100 ms, three pictures per item, on 5
// workers, against its ideal: 200 x 100 ms / 5 = 4 s. The counter "ratio" is ideal / measured;
// near 1 means the pool keeps every worker busy and nothing waits behind a lock.
//
// Time runs from the first request to the end of the run (the last product stored, the product
// list reloaded); the watch loop's polling does not hold the end, since it wakes when the last
// item is done. The item answer and the pictures come from a loopback server.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "acquisition/download_run.h"
#include "media/picture_store.h"
#include "net/http_library.h"
#include "net/plain_get.h"
#include "support/recording_download_panel.h"
#include "support/run_directory.h"

namespace {

constexpr int kItems = 200;
constexpr int kThreads = 5;
constexpr int kAnswerDelayMs = 100;
constexpr int kPicturesPerItem = 3;
constexpr std::size_t kPictureSize = 30 * 1024;
using Clock = std::chrono::steady_clock;

struct Server {
  httplib::Server server;
  int port = 0;
  std::thread thread;
  Server() {
    server.Get(R"(/item/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kAnswerDelayMs));
      response.set_content("<item><id>" + request.matches[1].str() + "</id></item>", "text/xml");
    });
    server.Get(R"(/pic/(\d+)_(\d+)\.jpg)", [](const httplib::Request&, httplib::Response& response) {
      std::string body(kPictureSize, 'p');
      body[0] = '\xFF', body[1] = '\xD8', body[kPictureSize - 2] = '\xFF', body[kPictureSize - 1] = '\xD9';
      response.set_content(body, "image/jpeg");
    });
    server.new_task_queue = [] { return new httplib::ThreadPool(16); };
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Server() {
    server.stop();
    thread.join();
  }
  std::string address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
};

void downloadRun(benchmark::State& state) {
  if (!qm::initHttpLibrary()) state.SkipWithError("libcurl did not start");
  Server server;
  std::string addresses;
  for (int id = 1; id <= kItems; ++id) addresses += "http://item.taobao.com/item.htm?id=" + std::to_string(id) + "\r\n";
  double ratio = 0;
  for (auto _ : state) {
    qm::test::RunDirectory dir;
    qm::test::RecordingDownloadPanel panel;
    const qm::PictureStore pictures(dir.state.paths, "默认分组", {});
    std::atomic<bool> started{false};
    Clock::time_point first;
    qm::ItemFetch fetch = [&](const std::string& working, int) {
      if (!started.exchange(true)) first = Clock::now();
      const std::string id = qm::itemListKey(working);
      qm::FetchedItem item;
      qm::ProductRecord& record = item.record;
      record[qm::Slot::title] = qm::plainGet(server.address("/item/" + id)).empty() ? "" : "商品" + id;
      record[qm::Slot::item_id] = id;
      for (int k = 0; k < kPicturesPerItem; ++k)
        record[qm::Slot::picture] += pictures.fetchPicture(server.address("/pic/" + id + "_" + std::to_string(k) + ".jpg")).name + "|";
      item.outcome.fate = qm::ItemFate::Fetched;
      return item;
    };
    qm::DownloadRun run({panel, dir.state.workerLock, dir.state.productStore, dir.state.errorLog, dir.state.productList, dir.state.run},
                        {.threads = kThreads, .saveAtOnce = true, .groupKey = "默认分组",
                         .itemListFile = dir.state.paths.itemListFile, .settleMs = 0},
                        fetch);
    run.run(addresses);
    const double seconds = std::chrono::duration<double>(Clock::now() - first).count();
    state.SetIterationTime(seconds);
    ratio = (kItems * kAnswerDelayMs / 1000.0 / kThreads) / seconds;
    for (const qm::ItemReport& item : run.summary().items)
      if (item.outcome.fate != qm::ItemFate::Stored) state.SkipWithError("an item was not stored");
  }
  state.counters["ratio"] = ratio;
}
BENCHMARK(downloadRun)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
