#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace Runner {

// Runs numbered tasks on a fixed set of threads, the caller's among them. The threads that it
// starts block every signal.
class ThreadPool {
 public:
  explicit ThreadPool(int threadCount);

  // Returns when task(0) to task(count - 1) have all ended, and rethrows the first failure.
  void run(std::uint64_t count, const std::function<void(std::uint64_t)>& task);

 private:
  void runPending(std::unique_lock<std::mutex>& held);

  std::mutex lock;
  std::condition_variable_any hasWork;
  std::condition_variable allDone;
  const std::function<void(std::uint64_t)>* current = nullptr;
  std::uint64_t total = 0;
  std::uint64_t started = 0;
  std::uint64_t finished = 0;
  std::exception_ptr failure;
  std::vector<std::jthread> threads;  // last, so that they stop first
};

}  // namespace Runner
