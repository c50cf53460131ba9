// What the command-line programs share.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdio>
#include <exception>
#include <new>

#include "runner/file_descriptor.h"
#include "runner/interrupts.h"
#include "runner/standalone_host.h"

namespace Runner {

inline void addWorkersOption(CLI::App& app, int& workers) {
  workers = StandaloneHost::defaultWorkerCount();
  app.add_option("--workers", workers, "Threads to work on")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
}

// The whole of a program's main: describe(app) adds the options, and run() returns the exit status
// once they are parsed. A failure is one line, also a failure to write standard output.
template <class Describe, class Run>
int runProgram(const char* name, int argc, char** argv, Describe describe, Run run) noexcept {
  endRunsOnSignals(name);
  const auto complain = [name](const char* text, int status) {
    std::fprintf(stderr, "%s: %s\n", name, text);
    return status;
  };
  try {
    CLI::App app("", name);
    describe(app);
    int status = 0;
    try {
      app.parse(argc, argv);
      status = run();
    } catch (const CLI::Success& help) {
      status = app.exit(help);
    }
    if (status == 0) flushStandardOutput();
    return status;
  } catch (const CLI::ParseError& error) {
    return complain(error.what(), 2);
  } catch (const Interrupted& stop) {
    return complain(stop.what(), kStoppedStatus);
  } catch (const std::bad_alloc&) {
    return complain("out of memory", 1);
  } catch (const std::exception& error) {
    return complain(error.what(), 1);
  }
}

}  // namespace Runner
