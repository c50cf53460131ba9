// The three pipelines for frames of float samples in 0..1. They run only the selective median, on
// each plane by itself with a deviation range of its own.
#pragma once

#include "effects/analysis_results.h"
#include "effects/settings.h"
#include "host/host.h"
#include "oru_pellum/oru_pellum.h"

namespace Oru {

struct FloatPathRequest {
  PlaneSet planes;
  std::optional<BlurParams> blur;
};

int floatPathMargin(const FloatPathRequest& request);

// Zeros for the planes that a frame lacks, and for all if the call is stopped.
ChannelRanges analyseFloatPlanes(const FloatPathRequest& request, Plugin::Host& host);

// Reads lo and hi from `params` for each plane. The result is as that of renderImage.
PlaneSet renderFloatPlanes(const float* params, const FloatPathRequest& request,
                           Plugin::Host& host);

}  // namespace Oru
