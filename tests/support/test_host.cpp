#include "tests/support/test_host.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace Tests {
namespace {

using Oru::ErrorCode;

constexpr std::size_t kLargestBlock = std::size_t{1} << 28;

bool isDue(int& countdown) { return countdown >= 0 && countdown-- == 0; }

}  // namespace

TestHost::~TestHost() {
  EXPECT_EQ(blocksOnLoan, 0);
  EXPECT_EQ(statusMessage, nullptr);
}

void TestHost::answer(ErrorCode code, const char* message) {
  statusCode = code;
  if (message != nullptr) statusMessage = strdup(message);
}

// There is no lock here on purpose: the adapter must keep the bands' calls apart.
Oru::OuterHost::Handle TestHost::allocateHandle(std::size_t bytes) {
  if (isDue(allocationsUntilFailure) || bytes > kLargestBlock) {
    answer(allocationFailure, "no room");
    return nullptr;
  }
  answer(ErrorCode::None);
  ++blocksOnLoan;
  return std::memset(std::malloc(bytes), garbage, bytes);
}

void* TestHost::handlePointer(Handle handle) {
  answer(ErrorCode::None);
  return handle;
}

void TestHost::releaseHandle(Handle handle) {
  if (handle != nullptr) --blocksOnLoan;
  std::free(handle);
}

void TestHost::parallelFor(BandCallback callback, void* context, std::uint64_t count) {
  log.append("[").append(std::to_string(count)).append("]");
  pool.run(count, [=](std::uint64_t band) { callback(nullptr, band, count, nullptr, context); });
  answer(ErrorCode::None);
}

int TestHost::workerCount() {
  answer(ErrorCode::None);
  return workers;
}

void TestHost::abortCheck(Handle /*handle*/) {
  log += '?';
  answer(isDue(checksUntilStop) ? ErrorCode::Interrupted : ErrorCode::None);
}

void TestHost::reportProgress(Handle /*handle*/, int step, int total) {
  EXPECT_EQ(total, 10);
  log += std::to_string(step);
  answer(isDue(checksUntilStop) ? ErrorCode::Interrupted : ErrorCode::None);
}

}  // namespace Tests
