/*
 * Feeds the codec from a file descriptor and writes its output, keeping a failed or interrupted
 * read apart from a file whose bytes are bad.
 */
#include "runner/png_file.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "runner/file_descriptor.h"
#include "runner/output.h"

namespace Runner {

Picture readPng(const std::filesystem::path& path) {
  const Descriptor file(openFile(path, O_RDONLY));  // a FIFO waits for a writer
  if (!file.isOpen() && errno == EINTR) throw Interrupted();
  if (!file.isOpen()) failOnErrno("read", path);

  int readError = 0;  // errno of the read that ended the file early
  const ByteSource source = [&](std::uint8_t* data, std::size_t size) {
    const std::size_t given = readAll(file.get(), {data, size});
    if (given < size) readError = errno;
    return given;
  };
  try {
    return decodePng(source);
  } catch (const PngError& fault) {
    // The codec knows only that bytes ran short, so the kept errno goes first: EINTR becomes
    // Interrupted, another error gives its own text, and 0 leaves the codec's message.
    if (readError == EINTR) throw Interrupted();
    failOn("read", path, readError != 0 ? std::strerror(readError) : fault.what());
  }
}

void writePng(const Picture& picture, const std::filesystem::path& path) {
  writeOutput(encodePng(picture), path);
}

}  // namespace Runner
