// The test binary's own operator new and delete, through malloc and free as
// the library's are, with one allocation refused on request.
#include "failing_allocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: nothing is refused.
std::atomic<std::size_t> refuse_from{0};
std::atomic<bool> was_refused{false};

// True once, for the first allocation at or above the armed size.
bool refuse(std::size_t size) {
  std::size_t from = refuse_from.load(std::memory_order_relaxed);
  if (from == 0 || size < from) return false;
  if (!refuse_from.compare_exchange_strong(from, 0)) return false;
  was_refused = true;
  return true;
}

void* allocate(std::size_t size) {
  if (refuse(size)) throw std::bad_alloc();
  const std::size_t bytes = size == 0 ? 1 : size;
  for (;;) {
    if (void* memory = std::malloc(bytes)) return memory;  // NOLINT(cppcoreguidelines-no-malloc)
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* memory) noexcept { std::free(memory); }  // NOLINT(cppcoreguidelines-no-malloc)
void operator delete[](void* memory) noexcept { std::free(memory); }  // NOLINT(cppcoreguidelines-no-malloc)
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }  // NOLINT(cppcoreguidelines-no-malloc)
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }  // NOLINT(cppcoreguidelines-no-malloc)

namespace kelvane::testing {

FailingLargeAllocation::FailingLargeAllocation(std::size_t bytes) {
  was_refused = false;
  refuse_from = bytes;
}

FailingLargeAllocation::~FailingLargeAllocation() { refuse_from = 0; }

bool FailingLargeAllocation::refused() const { return was_refused; }

}  // namespace kelvane::testing
