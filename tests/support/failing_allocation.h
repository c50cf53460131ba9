#pragma once

#include <atomic>

namespace Tests {

// The program's operator new fails once, with std::bad_alloc, when this reaches 0; each call
// counts it down. It never fails while this is negative.
extern std::atomic<long> failingAllocation;

}  // namespace Tests
