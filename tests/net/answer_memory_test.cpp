// Five workers reading answers past the answer limit at once: what the process allocates for them
// stays near five times the limit, not five times a doubled buffer. Its own process: it counts
// every allocation through a replaced global operator new.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "net/curl_transfer.h"
#include "net/transports.h"
#include "support/counting_allocator.h"
#include "support/raw_http_server.h"

namespace qm {
namespace {

using namespace std::chrono_literals;

TEST(AnswerMemory, FiveOversizedAnswersAtOnceStayUnder400MB) {
#ifdef QM_OWN_ALLOCATOR
  GTEST_SKIP() << "allocations are counted only with the ordinary allocator";
#endif
  test::RawHttpServer server(test::CannedAnswer::endless(kAnswerLimitBytes + (8u << 20), 60s));
  const std::string address = server.address("/huge");
  constexpr int kWorkers = 5;
  std::vector<std::thread> workers;
  std::atomic<int> emptyAnswers{0};
  test::mostAllocated = test::allocated.load();
  const long long before = test::allocated.load();
  for (int i = 0; i < kWorkers; ++i)
    workers.emplace_back([&] { emptyAnswers += winInetReader(address).empty() ? 1 : 0; });
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(emptyAnswers.load(), kWorkers);
  const long long most = test::mostAllocated.load() - before;
  EXPECT_LT(most, 400ll << 20) << most / (1 << 20) << " MiB";
  std::printf("most allocated for %d oversized answers: %lld MiB\n", kWorkers, most >> 20);
}

}  // namespace
}  // namespace qm
