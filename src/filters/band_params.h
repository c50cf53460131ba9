// The records that the filters hand to their band workers, and how a filter is run.
#pragma once

#include "filters/window.h"
#include "image/plane.h"

namespace Oru {

struct BandParams {
  int radius;  // or the pass count of an iterated filter
  const Plane& src;
  Plane& dst;
};

// For a filter that takes window values from `data` if they are within `threshold` of `ref`.
struct SigmaRefBandParams {
  int radius;
  const Plane& ref;
  const Plane& data;
  int threshold;
  Direction direction;  // of a one-dimensional window
  Plane& dst;
};

template <class Sample>
Extent extentOf(const BasicPlane<Sample>& plane) {
  return {plane.rows(), plane.cols()};
}

// Returns a new plane of the size of `first`, filled by `worker` from the record {radius, first,
// others..., that plane}.
template <class Params, class Sample, class... Others>
auto runFilter(Bands bands, void (*worker)(const Params&, Rows), int radius,
               const BasicPlane<Sample>& first, Others&&... others) {
  std::remove_reference_t<decltype(Params::dst)> dst(first.rows(), first.cols());
  runBands(bands, dst.area() > 0 ? dst.rows() : 0, worker, Params{radius, first, others..., dst});
  return dst;
}

// The band worker of a kernel that works on whole planes: it runs on a view of the band and its
// halo of `radius` rows, and the band's own rows are copied out.
template <Plane (*kernel)(int radius, const Plane&)>
void viewBandWorker(const BandParams& params, Rows rows) {
  const Rows viewed = rows.widened(std::max(params.radius, 0), params.src.rows());
  const Plane result = kernel(params.radius, params.src.band(viewed));
  params.dst.band(rows).assign(result.band({rows.first - viewed.first, rows.end - viewed.first}));
}

}  // namespace Oru
