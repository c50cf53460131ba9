// Prints digests of what the entry point and the looks render, which must be the same for a 32-bit
// build as for a 64-bit one. It needs no library but the engine's own.
#include <cstdio>
#include <cstdlib>

#include "examples/effect_job.h"
#include "examples/looks.h"
#include "runner/engine.h"
#include "runner/standalone_host.h"
#include "tests/support/frames.h"

namespace {

// Fewer than 2^31 pixels, but more bytes than 32 bits can count.
bool refusesOverflow(const Runner::Engine& engine, Oru::OuterHost& host) {
  float params[Oru::kParamCount] = {};
  const Oru::HostImage in{{}, nullptr, nullptr, nullptr, params, 32768, 32769, 1};
  const Oru::BlurParams blur{1, 1, 1};
  Oru::HostImage out{};
  Oru::EntryResult result{};
  engine.entry(Oru::EntrySelector::Render, params, &in, &out, &blur, &result, &host);
  std::free(result.errorMessage);
  return result.errorCode == Oru::ErrorCode::EngineException;
}

}  // namespace

int main() try {
  const Runner::Engine engine(ORU_LIBRARY);
  Runner::StandaloneHost host(3);
  for (const int planes : {3, 1}) {
    const Runner::Frame frame = Tests::patchyFrame(150, 90, planes);
    for (const Oru::BlurParams blur :
         {Oru::BlurParams{0.25f, 3, 7}, {1.5f, 12, 20}, {1, 1 << 30, 1}}) {
      std::printf("%d planes, radius %d: %08x %08x\n", planes, blur.radius,
                  Tests::digestOf(engine.smooth(frame, blur, host)),
                  Tests::digestOf(engine.smooth(toFloat(frame), blur, host)));
    }
    for (const Examples::Look& look : Examples::looks()) {
      std::printf(
          "%d planes, %s: %08x\n", planes, std::string(look.name).c_str(),
          Tests::digestOf(Examples::EffectJob(look.settings, frame, host).analyseAndRender()));
    }
  }
  if (sizeof(void*) == 4 && !refusesOverflow(engine, host)) {
    throw std::runtime_error("a frame whose size overflows was not refused");
  }
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
