// Holding signals back on one thread.
#pragma once

#include <pthread.h>

#include <csignal>

namespace Runner {

// While it lives, this thread blocks `signals`, which wait until it goes; the threads that it
// starts block them for good.
class SignalsBlocked {
 public:
  explicit SignalsBlocked(const sigset_t& signals) noexcept {
    pthread_sigmask(SIG_BLOCK, &signals, &former);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &former, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

  static sigset_t all() {
    sigset_t set;
    sigfillset(&set);
    return set;
  }

 private:
  sigset_t former{};
};

}  // namespace Runner
