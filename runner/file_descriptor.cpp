#include "runner/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <utility>

#include "runner/interrupts.h"

namespace Runner {
namespace {

// Whether a Ctrl-C has come; if so, errno says EINTR, as for a call that it cut short.
bool stoppedByInterrupt() {
  if (!stopRequested()) return false;
  errno = EINTR;
  return true;
}

// Moves the bytes with `transfer`, a read or a write, until all have gone or it cannot go on.
template <class Bytes, class Transfer>
std::size_t transferAll(Bytes bytes, Transfer transfer) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write to a stalled reader returns short when a signal comes, rather than fail.
    if (stoppedByInterrupt()) return done;
    const ssize_t count = transfer(bytes.data() + done, bytes.size() - done);
    if (count < 0) {
      if (errno == EINTR) continue;
      return done;
    }
    if (count == 0) {
      errno = 0;
      return done;
    }
    done += static_cast<std::size_t>(count);
  }
  return done;
}

}  // namespace

void failOn(const char* verb, const std::filesystem::path& path, const std::string& reason) {
  throw std::runtime_error(std::string("cannot ") + verb + " " + path.string() + ": " + reason);
}

void failOnErrno(const char* verb, const std::filesystem::path& path) {
  failOn(verb, path, std::strerror(errno));
}

Descriptor::~Descriptor() {
  if (number >= 0) ::close(number);
}

bool Descriptor::close() { return ::close(std::exchange(number, -1)) == 0; }

int openFile(const std::filesystem::path& path, int flags) {
  for (;;) {
    if (stoppedByInterrupt()) return -1;
    const int descriptor = open(path.c_str(), flags | O_CLOEXEC);
    if (descriptor >= 0 || errno != EINTR) return descriptor;
  }
}

std::size_t readAll(int descriptor, std::span<std::uint8_t> bytes) {
  return transferAll(bytes, [descriptor](std::uint8_t* at, std::size_t size) {
    return ::read(descriptor, at, size);
  });
}

std::size_t writeAll(int descriptor, std::span<const std::uint8_t> bytes) {
  return transferAll(bytes, [descriptor](const std::uint8_t* at, std::size_t size) {
    return ::write(descriptor, at, size);
  });
}

void flushStandardOutput() {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return;
  if (errno == EINTR && stopRequested()) throw Interrupted();
  throw std::runtime_error(std::string("cannot write standard output") +
                           (errno == 0 ? "" : std::string(": ") + std::strerror(errno)));
}

}  // namespace Runner
