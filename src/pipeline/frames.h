// How a pipeline begins and ends: the host's planes in, and new planes out.
#pragma once

#include <memory>

#include "effects/settings.h"
#include "host/exceptions.h"
#include "image/image.h"

namespace Oru {

// Returns steps() with `host` current. If the host stops the call, the result is empty instead.
template <class Steps>
auto runPipeline(Plugin::Host& host, Steps steps) -> decltype(steps()) {
  const Plugin::HostGuard guard(host);
  try {
    return steps();
  } catch (const Plugin::Interrupted&) {
    return {};
  }
}

// Throws Oru::Exception for a frame that is too large or lacks a plane.
void checkFrame(const PlaneSet& frame);

// The frame's one or three planes, in the host's own memory: read them only. Those of an empty
// frame are 0 x 0.
template <class Sample>
std::vector<BasicPlane<Sample>> viewPlanes(const PlaneSet& frame) {
  const bool empty = frame.rows == 0 || frame.cols == 0;
  const auto view = [&](void* plane) {
    return BasicPlane<Sample>::over(static_cast<Sample*>(plane), empty ? 0 : frame.rows,
                                    empty ? 0 : frame.cols);
  };
  if (frame.grayPlane != nullptr) return {view(frame.grayPlane)};
  return {view(frame.plane0), view(frame.plane1), view(frame.plane2)};
}

inline Image imageFromPlaneSet(const PlaneSet& frame) {
  return Image::viewOf(frame.grayPlane != nullptr ? "L" : "RGB", viewPlanes<std::uint8_t>(frame));
}

struct HostDeleter {
  void operator()(void* block) const { hostDeallocate(block); }
};

// A frame of the size of `input` in new blocks that are the host's from now on; each holds
// convert(plane), a plane or a formula. An empty frame has no planes.
template <class Sample, class Convert>
PlaneSet handOver(const std::vector<BasicPlane<Sample>>& planes, const PlaneSet& input,
                  Convert convert) {
  PlaneSet output{.rows = input.rows, .cols = input.cols};
  if (planes[0].area() == 0) return output;

  std::array<std::unique_ptr<void, HostDeleter>, 3> blocks;
  for (std::size_t c = 0; c < planes.size(); ++c) {
    blocks[c].reset(hostAllocate(planes[c].samples().size_bytes()));
    BasicPlane<Sample>::over(static_cast<Sample*>(blocks[c].get()), planes[c].rows(),
                             planes[c].cols())
        .assign(convert(planes[c]));
  }
  (planes.size() == 1 ? output.grayPlane : output.plane0) = blocks[0].release();
  output.plane1 = blocks[1].release();
  output.plane2 = blocks[2].release();
  return output;
}

}  // namespace Oru
