/*
 * Measures and renders frames of float samples, both on a 0..255 copy of the planes. Analysis
 * finds one deviation range for each plane, and rendering takes such ranges back as `params`, runs
 * the selective median plane by plane and divides the result down to 0..1 again. Frames are
 * checked before the pipeline starts.
 */
#include "pipeline/float_path.h"

#include "effects/smoothing/selective_median_float.h"
#include "image/compose.h"
#include "image/formulas.h"
#include "pipeline/frames.h"

namespace Oru {
namespace {

// On the scale 0..255.
FloatImage floatImageFromRequest(const FloatPathRequest& request) {
  std::vector<FloatPlane> planes = viewPlanes<float>(request.planes);
  // The assignment makes a new plane and points the handle at it, so the request's samples stay as
  // they were. assign() would write through the view instead.
  for (FloatPlane& plane : planes) plane = scaleF32Eval(plane, kWhite);
  return {request.planes.grayPlane != nullptr ? "F" : "HSV", std::move(planes)};
}

// The one-plane image shares its samples with `image`; nothing is copied.
FloatImage planeOf(const FloatImage& image, int p) {
  return FloatImage::viewOf("F", {image.planes[p]});
}

// Plane p takes its range from params[2p] and params[2p + 1], so a three-plane frame needs six
// floats.
void blurEachPlane(const BlurParams& blur, const float* params, const FloatImage& input,
                   FloatImage& output) {
  for (int p = 0; p < input.bands; ++p, params += 2) {
    output.planes[p] = selectiveMedianFloat({params[0], params[1]}, blur.strength, blur.radius,
                                            blur.smoothRadius, planeOf(input, p))
                           .planes[0];
  }
}

}  // namespace

// The wider of the two radii, such as 5 for radii 5 and 2, or 0 when no blur would run.
int floatPathMargin(const FloatPathRequest& request) {
  const auto& blur = request.blur;
  return blur && blur->strength > 0 ? std::max(blur->radius, blur->smoothRadius) : 0;
}

ChannelRanges analyseFloatPlanes(const FloatPathRequest& request, Plugin::Host& host) {
  checkFrame(request.planes);
  return runPipeline(host, [&] {
    hostAbortCheck();
    const FloatImage input = floatImageFromRequest(request);
    hostAbortCheck();

    ChannelRanges ranges{};
    // Without a blur the loop never starts and all ranges stay zero.
    for (int p = 0; request.blur && p < input.bands; ++p) {
      measureSelectiveMedianFloat(ranges[p], request.blur->strength, request.blur->radius,
                                  planeOf(input, p));
    }
    hostAbortCheck();
    return ranges;
  });
}

// `params` is read only when the request has a blur; otherwise the input is copied through.
PlaneSet renderFloatPlanes(const float* params, const FloatPathRequest& request,
                           Plugin::Host& host) {
  checkFrame(request.planes);
  return runPipeline(host, [&] {
    announceStep(0);
    const FloatImage input = floatImageFromRequest(request);
    FloatImage output = makeFloatImageLike(input, input.height, input.width);

    announceStep(1);
    if (request.blur) {
      blurEachPlane(*request.blur, params, input, output);
    } else {
      copyFloatPixels(input, output);
    }

    announceStep(2);
    return handOver(output.planes, request.planes,
                    [](const FloatPlane& plane) { return divConstF32Eval(plane, kWhite); });
  });
}

}  // namespace Oru
