#pragma once

#include <exception>
#include <string>
#include <utility>

namespace Plugin {

// The host asked to stop. The pipelines absorb it and answer with an empty result.
class __attribute__((visibility("default"))) Interrupted {};

// The host reported a status that names no known failure. The entry point reports OtherFailure.
class UnknownHostFailure {};

}  // namespace Plugin

namespace Oru {

// A failure that the engine can put into words; the entry point reports it as EngineException.
class Exception : public std::exception {
 public:
  explicit Exception(std::string text) : message(std::move(text)) {}
  const char* what() const noexcept override { return message.c_str(); }

 private:
  std::string message;
};

}  // namespace Oru
