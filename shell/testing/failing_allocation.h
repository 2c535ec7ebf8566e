// For the window's tests: the next allocation of at least a given size
// fails with std::bad_alloc, as it would where the system has no memory
// left, so that a handler meets out of memory deep inside a reader.
#pragma once

#include <cstddef>

namespace kelvane::testing {

// While it lives, the first allocation through operator new of at least
// `bytes` bytes throws std::bad_alloc; every other allocation, and every
// one after that, is made as usual.
class FailingLargeAllocation {
 public:
  explicit FailingLargeAllocation(std::size_t bytes);
  ~FailingLargeAllocation();
  FailingLargeAllocation(const FailingLargeAllocation&) = delete;
  FailingLargeAllocation& operator=(const FailingLargeAllocation&) = delete;

  // Whether an allocation was refused.
  bool refused() const;
};

}  // namespace kelvane::testing
