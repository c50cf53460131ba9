/*
 * Builds small planes and images for tests, runs checks under a host or on each vector target, and
 * compares the results. Planes come from a function of row and column, from literal samples or
 * from a seeded pattern, and the first of these does the filling for the other two. Results go
 * back to plain ints for comparison with literals, or through a sample-by-sample comparison that
 * names the first difference.
 */
#pragma once

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <climits>
#include <vector>

#include "filters/band_params.h"
#include "host/host_gpgpu.h"
#include "image/image.h"
#include "tests/support/frames.h"
#include "tests/support/test_host.h"

namespace Tests {

using namespace Oru;
using Bytes = std::vector<int>;

// A test with a current host, as inside a pipeline.
class WithHost : public testing::Test {
 protected:
  // The order of these members matters: the adapter refers to the host and the guard to the
  // adapter, so they are built in this order and destroyed in reverse.
  TestHost host{4};
  Plugin::HostGPGPU adapter{host};
  Plugin::HostGuard guard{adapter};
};

// Runs `check` on each vector target that both the build and the processor have.
template <class Check>
void onEveryTarget(Check check) {
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    SCOPED_TRACE(hwy::TargetName(target));
    hwy::SetSupportedTargetsForTest(target);
    check();
  }
  // Zero lifts the restriction, so that later tests choose among all supported targets again.
  hwy::SetSupportedTargetsForTest(0);
}

template <class Sample = std::uint8_t, class Define>
BasicPlane<Sample> planeOf(Extent extent, Define sampleAt) {
  BasicPlane<Sample> plane(extent.rows, extent.cols);
  for (int y = 0; y < extent.rows; ++y) {
    for (int x = 0; x < extent.cols; ++x) plane(y, x) = static_cast<Sample>(sampleAt(y, x));
  }
  return plane;
}

inline Plane planeOf(int rows, const Bytes& samples) {
  // The width follows from the sample count, which should be a multiple of rows: 6 samples in 2
  // rows make 3 columns.
  const int cols = static_cast<int>(samples.size()) / rows;
  return planeOf({rows, cols}, [&](int y, int x) { return samples[y * cols + x]; });
}

inline Plane patchyPlane(Extent extent, unsigned seed = 1) {
  // patchyFrame takes the width first, while an Extent holds the rows first.
  const Runner::Frame frame = patchyFrame(extent.cols, extent.rows, 1, seed);
  return planeOf(extent, [&](int y, int x) { return frame.planes[0][y * extent.cols + x]; });
}

// Makes a 1 x 1 image with one plane for each channel value.
inline Image pixelOf(const Bytes& channels) {
  return imageOfChannels(channels.size(), [&](std::size_t c) { return planeOf(1, {channels[c]}); });
}

inline Bytes bytesOf(const Plane& plane) {
  return {plane.samples().begin(), plane.samples().end()};
}

// Plane after plane.
inline Bytes bytesOf(const Image& image) {
  Bytes bytes;
  for (const Plane& plane : image.planes)
    bytes.insert(bytes.end(), plane.samples().begin(), plane.samples().end());
  return bytes;
}

template <class Sample>
testing::AssertionResult same(const BasicPlane<Sample>& actual, const BasicPlane<Sample>& expected,
                              double tolerance = 0) {
  if (actual.rows() != expected.rows() || actual.cols() != expected.cols()) {
    return testing::AssertionFailure() << "the sizes differ";
  }
  for (int i = 0; i < actual.area(); ++i) {
    const double is = actual.data()[i];
    const double should = expected.data()[i];
    // Written so that NaN on either side counts as a difference, whatever the tolerance.
    if (std::abs(is - should) <= tolerance) continue;
    // The index is turned back into row and column: 7 in a plane 3 wide is (2, 1).
    return testing::AssertionFailure()
           << "(" << i / actual.cols() << ", " << i % actual.cols() << ") of " << actual.rows()
           << " x " << actual.cols() << " is " << is << ", not " << should;
  }
  return testing::AssertionSuccess();
}

}  // namespace Tests
