#pragma once

#include <filesystem>
#include <memory>

#include "runner/frame.h"

namespace Runner {

// The shared library, loaded as a host loads it. Failures are std::runtime_error.
class Engine {
 public:
  explicit Engine(const std::filesystem::path& libraryPath);

  // Analyses the frame and renders it with those values. A stopped render has no planes.
  template <class Sample>
  BasicFrame<Sample> smooth(const BasicFrame<Sample>& frame, const Oru::BlurParams& blur,
                            Oru::OuterHost& host) const {
    return BasicFrame<Sample>::take(analyseAndRender(frame.describe(), blur, host), host);
  }

  decltype(&Oru_Pellum_Entry) entry;

 private:
  Oru::HostImage analyseAndRender(const Oru::HostImage& in, const Oru::BlurParams& blur,
                                  Oru::OuterHost& host) const;

  std::unique_ptr<void, int (*)(void*)> library;
};

}  // namespace Runner
