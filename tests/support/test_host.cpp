/*
 * Plays the host for the tests: it lends memory, runs bands on a thread pool and records stop
 * checks, progress and band runs in a log. Most calls leave their outcome in the status code and
 * message, which the caller has to read after each call. Countdowns decide which call reports a
 * failure or a stop. Blocks are counted as they are lent and returned, and the destructor checks
 * that the count is back at 0 and that no message is left over.
 */
#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Tests {
namespace {

using Oru::ErrorCode;

constexpr std::size_t kLargestBlock = std::size_t{1} << 28;
constexpr std::uint8_t kTicketFill = 0x5A;

// From 2, two calls return false, the third returns true and leaves -1, after which the countdown
// stays off.
bool isDue(int& countdown) { return countdown >= 0 && countdown-- == 0; }

void* freshBlock(std::size_t bytes, std::uint8_t fill) {
  return std::memset(std::malloc(bytes), fill, bytes);
}

}  // namespace

TestHost::~TestHost() {
  EXPECT_EQ(blocksOnLoan, 0);
  EXPECT_EQ(statusMessage, nullptr);
}

void TestHost::answer(ErrorCode code, const char* message) {
  statusCode = code;
  // The message is a heap copy, independent of the caller's string. A null message leaves the
  // earlier one in place.
  if (message != nullptr) statusMessage = strdup(message);
}

void TestHost::fail(const char* message) {
  answer(failure, failuresSay == Why::Said ? message : failuresSay == Why::Empty ? "" : nullptr);
}

// There is no lock here on purpose: the adapter must keep the bands' calls apart.
Oru::OuterHost::Handle TestHost::allocateHandle(std::size_t bytes) {
  // The countdown is tested first, so a request that is too large still counts as a call.
  if (isDue(allocationsUntilFailure) || bytes > kLargestBlock) {
    fail("no room");
    return nullptr;
  }
  answer(ErrorCode::None);
  ++blocksOnLoan;
  void* block = freshBlock(bytes, garbage);
  if (handlesAreAddresses) return block;
  // As large as the block, so that a slip that writes through it stays within it.
  void* ticket = freshBlock(bytes, kTicketFill);
  tickets.emplace(ticket, Ticket{block, bytes});
  return ticket;
}

void* TestHost::handlePointer(Handle handle) {
  answer(ErrorCode::None);
  // A null handle passes through as null in both modes and is no test failure.
  if (handlesAreAddresses || handle == nullptr) return handle;
  const auto lent = tickets.find(handle);
  if (lent != tickets.end()) return lent->second.block;
  ADD_FAILURE() << "the handle " << handle << " was never lent";
  return nullptr;
}

// Leaves the status alone, so a release after a failure doesn't hide that failure.
void TestHost::releaseHandle(Handle handle) {
  if (handle == nullptr) return;
  if (handlesAreAddresses) {
    --blocksOnLoan;
    return std::free(handle);
  }
  const auto lent = tickets.find(handle);
  if (lent == tickets.end()) {
    ADD_FAILURE() << "released the handle " << handle << ", which was never lent";
    return;
  }
  const auto* ticket = static_cast<const std::uint8_t*>(handle);
  // The ticket must still hold its fill bytes, and this has to be read before the ticket is freed.
  EXPECT_TRUE(std::all_of(ticket, ticket + lent->second.bytes,
                          [](std::uint8_t byte) { return byte == kTicketFill; }))
      << "something was written through the handle " << handle;
  std::free(lent->second.block);
  std::free(handle);
  tickets.erase(lent);
  --blocksOnLoan;
}

void TestHost::parallelFor(BandCallback callback, void* context, std::uint64_t count) {
  log.append("[").append(std::to_string(count)).append("]");
  // The bands run before the status is set, so a failing call has still done its work, and the
  // final answer replaces any status that the bands left.
  pool.run(count, [=](std::uint64_t band) { callback(nullptr, band, count, nullptr, context); });
  if (isDue(parallelForsUntilFailure)) return fail("no bands");
  answer(ErrorCode::None);
}

int TestHost::workerCount() {
  if (isDue(workerCountsUntilFailure)) {
    fail("no workers");
  } else {
    answer(ErrorCode::None);
  }
  // The count is returned even on failure, so only the status tells the two apart.
  return workers;
}

void TestHost::abortCheck(Handle /*handle*/) {
  log += '?';
  answer(isDue(checksUntilStop) ? stop : ErrorCode::None);
}

void TestHost::reportProgress(Handle /*handle*/, int step, int total) {
  EXPECT_EQ(total, 10);
  log += std::to_string(step);
  // Shares its countdown with abortCheck: with 1, a stop check followed by a progress report stops
  // at the report.
  answer(isDue(checksUntilStop) ? stop : ErrorCode::None);
}

}  // namespace Tests
