// Five workers reading answers past the answer limit at once: what the process allocates for them
// stays near five times the limit, not five times a doubled buffer. Its own process: it counts
// every allocation through a replaced global operator new.
#include <malloc.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "net/curl_transfer.h"
#include "net/transports.h"
#include "support/raw_http_server.h"

// The sanitizers bring allocators of their own.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QM_OWN_ALLOCATOR 1
#endif
#endif

namespace {

std::atomic<long long> allocated{0};
std::atomic<long long> mostAllocated{0};

void* counted(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  const long long now = allocated += static_cast<long long>(malloc_usable_size(block));
  for (long long most = mostAllocated.load(); now > most && !mostAllocated.compare_exchange_weak(most, now);) {
  }
  return block;
}

void released(void* block) {
  if (!block) return;
  allocated -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

#ifndef QM_OWN_ALLOCATOR
void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* block) noexcept { released(block); }
void operator delete[](void* block) noexcept { released(block); }
void operator delete(void* block, std::size_t) noexcept { released(block); }
void operator delete[](void* block, std::size_t) noexcept { released(block); }
#endif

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
  mostAllocated = allocated.load();
  const long long before = allocated.load();
  for (int i = 0; i < kWorkers; ++i)
    workers.emplace_back([&] { emptyAnswers += winInetReader(address).empty() ? 1 : 0; });
  for (std::thread& worker : workers) worker.join();
  EXPECT_EQ(emptyAnswers.load(), kWorkers);
  const long long most = mostAllocated.load() - before;
  EXPECT_LT(most, 400ll << 20) << most / (1 << 20) << " MiB";
  std::printf("most allocated for %d oversized answers: %lld MiB\n", kWorkers, most >> 20);
}

}  // namespace
}  // namespace qm
