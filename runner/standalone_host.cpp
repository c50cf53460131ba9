/*
 * Lends memory, threads and a stop flag to the library's calls. A handle is the address of a
 * std::list node, which stays put while other blocks come and go. Blocks pass between spare and
 * lent under memoryLock, and the overrides other than releaseHandle report through statusCode.
 */
#include "runner/standalone_host.h"

#include <algorithm>
#include <new>

namespace Runner {

using Oru::ErrorCode;

int StandaloneHost::defaultWorkerCount() {
  // hardware_concurrency may return 0 when it cannot tell.
  return std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
}

// The block comes back still marked as spare, so the caller must hold memoryLock until it has
// marked it. Only an exact size matches. With a peak of 100 bytes, 403 spare bytes are kept and
// 404 are dropped.
StandaloneHost::Block& StandaloneHost::spareBlock(std::size_t bytes) {
  std::size_t spareBytes = 0;
  for (Block& block : blocks) {
    if (block.lent) continue;
    if (block.size == bytes) return block;
    spareBytes += block.size;
  }
  // Far more than a frame has ever needed: these are sizes that nobody asks for any more.
  if (spareBytes / 4 > peak) blocks.remove_if([](const Block& block) { return !block.lent; });
  return blocks.emplace_back(
      Block{std::make_unique_for_overwrite<std::byte[]>(bytes), bytes, false});
}

Oru::OuterHost::Handle StandaloneHost::allocateHandle(std::size_t bytes) {
  const std::lock_guard held(memoryLock);
  try {
    Block& block = spareBlock(bytes);
    block.lent = true;
    onLoan += bytes;
    peak = std::max(peak, onLoan);
    statusCode = ErrorCode::None;
    return &block;
  } catch (const std::bad_alloc&) {
    statusCode = ErrorCode::OutOfMemory;
    return nullptr;
  }
}

void* StandaloneHost::handlePointer(Handle handle) {
  const std::lock_guard held(memoryLock);
  statusCode = ErrorCode::None;
  return static_cast<Block*>(handle)->memory.get();
}

void StandaloneHost::releaseHandle(Handle handle) {
  const std::lock_guard held(memoryLock);
  auto* block = static_cast<Block*>(handle);
  block->lent = false;
  onLoan -= block->size;
}

void StandaloneHost::parallelFor(BandCallback callback, void* context, std::uint64_t count) {
  // run returns only when the last band has ended, so context need not outlive this call.
  pool.run(count, [=](std::uint64_t band) { callback(nullptr, band, count, nullptr, context); });
  statusCode = ErrorCode::None;
}

int StandaloneHost::workerCount() {
  statusCode = ErrorCode::None;
  return workers;
}

void StandaloneHost::abortCheck(Handle /*handle*/) {
  statusCode = stopping ? ErrorCode::Interrupted : ErrorCode::None;
}

void StandaloneHost::reportProgress(Handle /*handle*/, int step, int total) {
  if (onProgress) onProgress(step, total);
  statusCode = ErrorCode::None;
}

}  // namespace Runner
