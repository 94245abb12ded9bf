#pragma once
// Counts what the program holds through a replaced global operator new, and the most it held:
// for the one file of a test or benchmark program that measures memory. Include it in exactly one
// file of the program. Under a sanitizer, which brings its own allocator, nothing is replaced and
// QM_OWN_ALLOCATOR is defined.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QM_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QM_OWN_ALLOCATOR 1
#endif
#endif

namespace qm::test {

inline std::atomic<long long> allocated{0};
inline std::atomic<long long> mostAllocated{0};

inline void* countedAllocation(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block) throw std::bad_alloc();
  const long long now = allocated += static_cast<long long>(malloc_usable_size(block));
  for (long long most = mostAllocated.load(); now > most && !mostAllocated.compare_exchange_weak(most, now);) {
  }
  return block;
}

inline void countedRelease(void* block) {
  if (!block) return;
  allocated -= static_cast<long long>(malloc_usable_size(block));
  std::free(block);
}

}  // namespace qm::test

#ifndef QM_OWN_ALLOCATOR
void* operator new(std::size_t size) { return qm::test::countedAllocation(size); }
void* operator new[](std::size_t size) { return qm::test::countedAllocation(size); }
void operator delete(void* block) noexcept { qm::test::countedRelease(block); }
void operator delete[](void* block) noexcept { qm::test::countedRelease(block); }
void operator delete(void* block, std::size_t) noexcept { qm::test::countedRelease(block); }
void operator delete[](void* block, std::size_t) noexcept { qm::test::countedRelease(block); }
#endif
