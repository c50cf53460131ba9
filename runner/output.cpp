/*
 * Sends finished bytes to a path in one of three ways, which destinationOf chooses before anything
 * is written. A regular file goes to replaceFile, while open descriptors, FIFOs and devices share
 * writeInto. Errors name the path as the caller gave it, not the one that its links lead to.
 */
#include "runner/output.h"

#include <fcntl.h>

#include <cerrno>
#include <string>

#include "runner/destination.h"
#include "runner/file_descriptor.h"
#include "runner/file_replacement.h"
#include "runner/interrupts.h"

namespace Runner {
namespace {

// What holds the descriptor reads what is written.
void writeInto(int descriptor, std::span<const std::uint8_t> bytes,
               const std::filesystem::path& path) {
  const std::size_t written = writeAll(descriptor, bytes);
  if (written == bytes.size()) return;
  // With no byte gone the output counts as not written; otherwise the exception names it as
  // written in part.
  if (errno == EINTR) throw written == 0 ? Interrupted() : Interrupted({}, path);
  failOnErrno("write", path);
}

}  // namespace

void writeOutput(std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
  const Destination to = destinationOf(path);
  switch (to.way) {
    case Destination::Way::Replace:
      replaceFile(bytes, to.name, to.existing, path);
      return;
    case Destination::Way::Descriptor:
      writeInto(to.descriptor, bytes, path);
      return;
    case Destination::Way::Open: {
      Descriptor file(openFile(to.name, O_WRONLY | O_TRUNC));  // a FIFO waits for a reader
      if (!file.isOpen() && errno == EINTR) throw Interrupted();
      if (!file.isOpen()) failOnErrno("write", path);
      writeInto(file.get(), bytes, path);
      // Closed by hand because the destructor would drop an error that close reports.
      if (!file.close()) failOnErrno("write", path);
      return;
    }
  }
}

}  // namespace Runner
