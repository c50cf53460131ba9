/*
 * Gives a test a temporary folder to work in, with helpers that write, read and list files there.
 * The folder lives as long as its Scratch object, so paths made from it are of use only until
 * then.
 */
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace Tests {

// A folder of its own for each test, removed after it.
class Scratch {
 public:
  // The process id keeps test processes that run at once apart. Within one process the name
  // repeats, so leftovers are removed first.
  Scratch() : folder(testing::TempDir() + "pellum-run-" + std::to_string(getpid())) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  ~Scratch() { std::filesystem::remove_all(folder); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::string operator/(const std::string& name) const { return (folder / name).string(); }

  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting makes the list comparable.
    std::ranges::sort(names);
    return names;
  }

  const std::filesystem::path folder;
};

// A file that can't be opened reads as an empty string.
inline std::string contentsOf(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

inline void writeText(const std::string& path, const std::string& text) {
  // The temporary stream closes at the end of this statement, so the text can be read back at
  // once.
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace Tests
