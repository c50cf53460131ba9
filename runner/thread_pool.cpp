/*
 * Hands out task numbers from one counter to the started threads and the caller of run. The
 * counters and the first failure change only under the lock, which is dropped while a task runs.
 * The caller then waits for the numbers still in other hands.
 */
#include "runner/thread_pool.h"

#include <utility>

#include "runner/signals_blocked.h"

namespace Runner {
ThreadPool::ThreadPool(int threadCount) {
  // A signal thus goes to a thread of the program's own, where its handler expects it.
  const SignalsBlocked blocked(SignalsBlocked::all());
  // The caller is a worker too, so 4 starts 3 threads and 1 starts none.
  for (int i = 1; i < threadCount; ++i) {
    threads.emplace_back([this](const std::stop_token& stop) {
      std::unique_lock held(lock);
      while (hasWork.wait(held, stop, [this] { return started < total; })) runPending(held);
    });
  }
}

void ThreadPool::run(std::uint64_t count, const std::function<void(std::uint64_t)>& task) {
  std::unique_lock held(lock);
  current = &task;
  total = count;
  started = finished = 0;
  hasWork.notify_all();
  runPending(held);
  allDone.wait(held, [this] { return finished == total; });
  if (failure) std::rethrow_exception(std::exchange(failure, nullptr));
}

void ThreadPool::runPending(std::unique_lock<std::mutex>& held) {
  while (started < total) {
    const std::uint64_t index = started++;
    held.unlock();
    std::exception_ptr thrown;
    try {
      (*current)(index);
    } catch (...) {
      thrown = std::current_exception();
    }
    held.lock();
    if (!failure) failure = std::move(thrown);
    // A task that threw counts as well, or the wait in run would never end.
    if (++finished == total) allDone.notify_one();
  }
}

}  // namespace Runner
