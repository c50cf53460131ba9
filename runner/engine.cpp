/*
 * Drives the library's one entry point twice for each frame: Analyse measures values, then Render
 * smooths the same picture with them. Both report through one result, checked after each call, so
 * a failed analysis throws before rendering. The caller must give the rendered planes back to the
 * host.
 */
#include "runner/engine.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace Runner {
namespace {

void throwIfFailed(const Oru::EntryResult& result) {
  // Owned before the code is looked at, so the text is freed on every way out.
  const std::unique_ptr<char, void (*)(void*)> message(result.errorMessage, std::free);
  if (result.errorCode == Oru::ErrorCode::None) return;
  if (result.errorCode == Oru::ErrorCode::OutOfMemory) throw std::runtime_error("out of memory");
  throw std::runtime_error(message ? message.get() : "the engine failed");
}

}  // namespace

Engine::Engine(const std::filesystem::path& libraryPath)
    : entry(nullptr), library(dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL), dlclose) {
  // A failed dlopen and a missing symbol both leave entry null, so one check covers them.
  if (library) entry = reinterpret_cast<decltype(entry)>(dlsym(library.get(), "Oru_Pellum_Entry"));
  if (entry == nullptr)
    throw std::runtime_error(std::string("cannot load the engine: ") + dlerror());
}

Oru::HostImage Engine::analyseAndRender(const Oru::HostImage& in, const Oru::BlurParams& blur,
                                        Oru::OuterHost& host) const {
  std::array<float, Oru::kParamCount> measured{};
  Oru::EntryResult result{};
  entry(Oru::EntrySelector::Analyse, measured.data(), &in, nullptr, &blur, &result, &host);
  throwIfFailed(result);

  std::array<float, Oru::kParamCount> params{};
  // Float input has its values at index 0, byte input at kRenderValuesOffset; the other parameters
  // stay 0.
  std::copy_n(measured.begin(), Oru::kAnalysisValueCount,
              params.begin() + (in.floatSamples != 0 ? 0 : Oru::kRenderValuesOffset));

  Oru::HostImage out{};
  entry(Oru::EntrySelector::Render, params.data(), &in, &out, &blur, &result, &host);
  throwIfFailed(result);
  return out;
}

}  // namespace Runner
