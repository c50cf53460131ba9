// Open files, and the one way in which the runner says that a file failed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace Runner {

// Throws std::runtime_error("cannot VERB PATH: REASON").
[[noreturn]] void failOn(const char* verb, const std::filesystem::path& path,
                         const std::string& reason);
// The same, with errno's reason.
[[noreturn]] void failOnErrno(const char* verb, const std::filesystem::path& path);

// An open file, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : number(descriptor) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool isOpen() const { return number >= 0; }
  int get() const { return number; }

  // Sets errno when it fails.
  bool close();

 private:
  int number;
};

// open(path, flags), which a wait on a FIFO can make slow. A wait that a signal cuts short is taken
// up again unless a Ctrl-C has come; once one has, nothing is opened. Sets errno when it fails, to
// EINTR for a Ctrl-C.
int openFile(const std::filesystem::path& path, int flags);

// Both return the count of bytes moved, which is short at the end of the file (errno 0), on a
// failure (errno says which) or once a Ctrl-C has come (errno EINTR). Other waits that a signal
// cuts short are taken up again. The descriptor's offset and flags apply.
std::size_t readAll(int descriptor, std::span<std::uint8_t> bytes);
std::size_t writeAll(int descriptor, std::span<const std::uint8_t> bytes);

// Sends on what the program has written to standard output. A failure, now or of an earlier write,
// is "cannot write standard output: ..."; a Ctrl-C, Interrupted.
void flushStandardOutput();

}  // namespace Runner
