/*
 * Replaces the program's global operator new and delete with malloc and free, so that a countdown
 * can make one chosen allocation throw.
 */
#include "tests/support/failing_allocation.h"

#include <cstdlib>
#include <new>

namespace Tests {

std::atomic<long> failingAllocation = -1;

}  // namespace Tests

void* operator new(std::size_t size) {
  // fetch_sub returns the old value: from 2, two calls pass, the third throws and -1 remains.
  if (Tests::failingAllocation >= 0 && Tests::failingAllocation.fetch_sub(1) == 0) {
    throw std::bad_alloc();
  }
  // malloc(0) may return null, which would look like a failure.
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { std::free(block); }
