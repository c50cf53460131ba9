#include "host/current_host.h"

#include <pthread.h>

#include <new>

#include "host/exceptions.h"

namespace Plugin {
namespace {

// A value for each thread, through a key that the library takes when it is loaded and gives back
// when it is unloaded. Not a thread_local: in a library loaded at run time, a thread's first use of
// one allocates, and the C library ends the process when that fails.
class ThreadKey {
 public:
  ThreadKey() : createError(pthread_key_create(&key, nullptr)) {}
  ~ThreadKey() {
    if (createError == 0) pthread_key_delete(key);
  }
  ThreadKey(const ThreadKey&) = delete;
  ThreadKey& operator=(const ThreadKey&) = delete;

  Host* get() const {
    return createError == 0 ? static_cast<Host*>(pthread_getspecific(key)) : nullptr;
  }

  // Sets the thread's value and returns the one before. A thread may first need room for it,
  // which can fail.
  Host* exchange(Host* host) {
    if (createError != 0) throw Oru::Exception("no thread-specific storage key is left");
    Host* previous = get();
    if (pthread_setspecific(key, host) != 0) throw std::bad_alloc();
    return previous;
  }

  // Cannot fail: the thread has room for a value that it held before, and null needs none.
  void restore(Host* saved) noexcept { pthread_setspecific(key, saved); }

 private:
  pthread_key_t key{};
  int createError;
};

ThreadKey currentHostKey;

}  // namespace

Host* currentHost() { return currentHostKey.get(); }

void HostGuard::setCurrentHost(Host& host) { saved = currentHostKey.exchange(&host); }

void HostGuard::restoreCurrentHost() { currentHostKey.restore(saved); }

}  // namespace Plugin
