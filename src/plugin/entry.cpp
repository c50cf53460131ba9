/*
 * Serves the host's requests through one function: the selector picks the job, dispatch checks the
 * pointers that job needs, and small converters turn the host's structs into settings. Analyse
 * leaves its measurements in params and Render reads them from there, so Analyse has to come
 * first, with the same kind of samples. floatSamples picks the float or the 8-bit path in both. No
 * exception gets past the entry function; failures end up as a code in result.
 */
#include <bit>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/exceptions.h"
#include "host/host_gpgpu.h"
#include "oru_pellum/oru_pellum.h"
#include "pipeline/analysis.h"
#include "pipeline/float_path.h"
#include "pipeline/margin.h"
#include "pipeline/render.h"
#include "plugin/errors.h"

namespace Oru {
namespace {

template <class Argument>
Argument& required(Argument* argument, const char* name) {
  if (argument == nullptr) throw Exception(std::string("the argument '") + name + "' is null");
  return *argument;
}

// An invalid blur is not an error but means no blur; for instance radius 0 turns it off whatever
// the strength.
bool isValid(const BlurParams& blur) {
  return blur.strength > 0 && blur.radius >= 1 && blur.smoothRadius >= 1;
}

// The fields are filled by position, with height as rows before width as cols.
PlaneSet planesOf(const HostImage& in) {
  return {in.plane0, in.plane1, in.plane2, in.grayPlane, in.height, in.width};
}

EffectSettings settingsFor(const PlaneSet& planes, const BlurParams& blur) {
  if (!isValid(blur)) return {.planes = planes};
  return {.planes = planes,
          .mainBlur = BlurStage{.method = BlurMethod::SelectiveMedian,
                                .sigmaRadius = 3,
                                .sigmaThreshold = 15,
                                .windowShape = kSquareWindow,
                                .strength = blur.strength,
                                .radius = blur.radius,
                                .smoothRadius = blur.smoothRadius}};
}

FloatPathRequest floatRequestFor(const PlaneSet& planes, const BlurParams& blur) {
  return {planes, isValid(blur) ? std::optional(blur) : std::nullopt};
}

void analyse(float* params, const HostImage& in, const BlurParams& blur, OuterHost& outer) {
  Plugin::HostGPGPU host(outer);
  if (in.floatSamples != 0) {
    // Fills the start of params with the ranges; what lies beyond keeps the zeros that dispatch
    // wrote.
    const ChannelRanges ranges = analyseFloatPlanes(floatRequestFor(planesOf(in), blur), host);
    std::memcpy(params, ranges.data(), sizeof ranges);
  } else {
    // bit_cast compiles only while the struct and the float array have the same size, which keeps
    // this and renderBytes in step.
    const auto values = std::bit_cast<AnalysisValues>(
        analyseImage(nullptr, nullptr, settingsFor(planesOf(in), blur), host));
    std::copy_n(&values[kRenderValuesOffset], kAnalysisValueCount, params);
  }
}

int margin(const HostImage* in, const BlurParams& blur) {
  // `in` may be null for this request, and then the 8-bit path answers.
  const bool isFloat = in != nullptr && in->floatSamples != 0;
  return isFloat ? floatPathMargin(floatRequestFor({}, blur)) : renderMargin(settingsFor({}, blur));
}

PlaneSet renderBytes(const float* params, const EffectSettings& settings, Plugin::Host& host) {
  AnalysisValues values;
  std::copy_n(params, values.size(), values.begin());
  return renderImage(std::bit_cast<AnalysisResults>(values), nullptr, nullptr, settings, host);
}

void render(const float* params, const HostImage& in, HostImage& out, const BlurParams& blur,
            OuterHost& outer) {
  Plugin::HostGPGPU host(outer);
  const PlaneSet frame = in.floatSamples != 0
                             ? renderFloatPlanes(params, floatRequestFor(planesOf(in), blur), host)
                             : renderBytes(params, settingsFor(planesOf(in), blur), host);
  // Written only once the render has returned, so one that throws leaves out as it was.
  out.plane0 = frame.plane0;
  out.plane1 = frame.plane1;
  out.plane2 = frame.plane2;
  out.grayPlane = frame.grayPlane;
  out.width = frame.cols;
  out.height = frame.rows;
}

void dispatch(EntrySelector selector, float* params, const HostImage* in, HostImage* out,
              const BlurParams* blur, EntryResult& result, OuterHost* host) {
  switch (selector) {
    case EntrySelector::QueryFlag:
      result.flag = 0;
      break;
    case EntrySelector::StatusText:
      // The old text is freed first, so it must be null or a malloc block, such as an earlier
      // call's strdup.
      std::free(result.text);
      result.text = strdup("Unable to load CUDA.");
      break;
    case EntrySelector::Analyse:
      std::fill_n(&required(params, "params"), kParamCount, 0.0f);
      analyse(params, required(in, "in"), required(blur, "blur"), required(host, "host"));
      break;
    case EntrySelector::Margin:
      result.value = margin(in, required(blur, "blur"));
      break;
    case EntrySelector::Render:
      render(&required(params, "params"), required(in, "in"), required(out, "out"),
             required(blur, "blur"), required(host, "host"));
      break;
  }
}

}  // namespace
}  // namespace Oru

void Oru_Pellum_Entry(Oru::EntrySelector selector, float* params, const Oru::HostImage* in,
                      Oru::HostImage* out, const Oru::BlurParams* blur, Oru::EntryResult* result,
                      Oru::OuterHost* host) {
  // Without a result there is nowhere to report a failure, so the call does nothing.
  if (result == nullptr) return;
  Oru::clearError(*result);
  try {
    Oru::dispatch(selector, params, in, out, blur, *result, host);
  } catch (...) {
    Oru::reportCurrentException(*result);
  }
}
