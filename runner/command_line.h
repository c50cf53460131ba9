// What the command-line programs share.
#pragma once

#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <new>

#include "runner/standalone_host.h"

namespace Runner {

inline void addWorkersOption(CLI::App& app, int& workers) {
  workers = StandaloneHost::defaultWorkerCount();
  app.add_option("--workers", workers, "Threads to work on")
      ->check(CLI::Range(1, 1024))
      ->capture_default_str();
}

// Parses the command line and returns the exit status of run(). A failure is one line.
template <class Run>
int runProgram(CLI::App& app, int argc, char** argv, Run run) {
  const auto complain = [&](const char* text, int status) {
    std::cerr << app.get_name() << ": " << text << '\n';
    return status;
  };
  try {
    app.parse(argc, argv);
    return run();
  } catch (const CLI::Success& help) {
    return app.exit(help);
  } catch (const CLI::ParseError& error) {
    return complain(error.what(), 2);
  } catch (const std::bad_alloc&) {
    return complain("out of memory", 1);
  } catch (const std::exception& error) {
    return complain(error.what(), 1);
  }
}

}  // namespace Runner
