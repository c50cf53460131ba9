// pellum-run: a stand-in for the host. It loads the shared library and smooths one PNG file.
#include <unistd.h>

#include <cmath>
#include <iostream>
#include <limits>

#include "runner/command_line.h"
#include "runner/engine.h"
#include "runner/output.h"
#include "runner/png_file.h"

namespace Runner {
namespace {

struct Options {
  Oru::BlurParams blur{.strength = 0.25f, .radius = 3, .smoothRadius = 7};
  int workers = 1;
  bool useFloat = false;
  std::string input;
  std::string output;
};

// Binds the options by reference, so they must outlive the parse. The values they hold now are the
// defaults that the help shows, except workers, which addWorkersOption sets first.
void describe(CLI::App& app, Options& options) {
  const CLI::Range anyRadius(1, std::numeric_limits<int>::max());
  app.description("Smooths the flat areas of a picture and keeps its detail.");
  app.add_option("--strength", options.blur.strength, "More smooths more; 0 is off")
      ->capture_default_str();
  app.add_option("--radius", options.blur.radius, "Radius in which detail is looked for")
      ->check(anyRadius)
      ->capture_default_str();
  app.add_option("--smooth-radius", options.blur.smoothRadius,
                 "Radius of the median that flat areas take")
      ->check(anyRadius)
      ->capture_default_str();
  addWorkersOption(app, options.workers);
  app.add_flag("--float", options.useFloat, "Work in float samples, each colour plane by itself");
  app.add_option("IN.png", options.input, "The picture to read")->required();
  app.add_option("OUT.png", options.output, "The picture to write")->required();
}

// While it lives, a terminal shows the progress.
class Console {
 public:
  explicit Console(StandaloneHost& host) : onTerminal(isatty(STDERR_FILENO) != 0) {
    if (!onTerminal) return;
    std::cerr << "analysing";
    // The callback captures nothing, so the host may keep it after the Console has gone. It needs
    // step in 0..total, as total - step is a string length: step 3 of 10 draws three marks and
    // seven spaces.
    host.onProgress = [](int step, int total) {
      std::cerr << "\rrendering [" << std::string(step, '#') << std::string(total - step, ' ')
                << ']';
    };
  }
  ~Console() {
    // Clears the line, also when an exception passes through, so that the message runProgram then
    // prints starts on an empty one.
    if (onTerminal) std::cerr << "\r\033[K";
  }
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

 private:
  bool onTerminal;
};

std::filesystem::path libraryBeside(const char* program) {
  // The link names the running program itself, however it was started. Without /proc, the name it
  // was called by is taken from the current folder.
  std::error_code noProc;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", noProc);
  return (noProc ? std::filesystem::absolute(program) : self).parent_path() / ORU_LIBRARY_NAME;
}

int run(const Options& options, const char* program) {
  // Also refuses NaN and infinity. As a ParseError it ends in status 2, like a fault found while
  // parsing.
  if (!std::isfinite(options.blur.strength) || options.blur.strength < 0) {
    throw CLI::ValidationError("--strength", "must be a number of 0 or more");
  }
  const Engine engine(libraryBeside(program));
  StandaloneHost host(options.workers);
  // Declared after the host, so it goes first and the signal handler is not left with a pointer to
  // a dead host.
  const StopOnInterrupt stopOnInterrupt(host);
  Picture picture = readPng(options.input);
  {
    const Console console(host);
    picture.frame = options.useFloat
                        ? toBytes(engine.smooth(toFloat(picture.frame), options.blur, host))
                        : engine.smooth(picture.frame, options.blur, host);
  }
  // A stopped render has no planes, so this must come before encoding.
  stopOnInterrupt.throwIfStopped();
  const std::vector<std::uint8_t> file = encodePng(picture);
  // A Ctrl-C during encoding ends the run here, before the output is touched; from then on
  // writeOutput looks out for it.
  stopOnInterrupt.throwIfStopped();
  writeOutput(file, options.output);
  return 0;
}

}  // namespace
}  // namespace Runner

int main(int argc, char** argv) {
  Runner::Options options;
  return Runner::runProgram(
      "pellum-run", argc, argv, [&](CLI::App& app) { describe(app, options); },
      [&] { return run(options, argv[0]); });
}
