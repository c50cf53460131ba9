#pragma once

#include "host/host_gpgpu.h"
#include "pipeline/analysis.h"
#include "pipeline/render.h"
#include "runner/frame.h"

namespace Examples {

// Any settings on one frame, through the engine's own interface. The frame must outlive the job.
struct EffectJob {
  EffectJob(const Oru::EffectSettings& look, const Runner::Frame& frame, Oru::OuterHost& outerHost)
      : settings(look), outer(outerHost), host(outerHost) {
    const Oru::HostImage in = frame.describe();
    settings.planes = {in.plane0, in.plane1, in.plane2, in.grayPlane, in.height, in.width};
  }

  void analyse() { values = Oru::analyseImage(&classTable, &posterizeTables, settings, host); }

  static Oru::HostImage describe(const Oru::PlaneSet& out) {
    return {{}, out.plane0, out.plane1, out.plane2, out.grayPlane, out.cols, out.rows, 0};
  }

  // In planes that are the host's to release.
  Oru::HostImage renderToHost() {
    return describe(Oru::renderImage(values, &classTable, &posterizeTables, settings, host));
  }

  Runner::Frame render() { return Runner::Frame::take(renderToHost(), outer); }

  Runner::Frame analyseAndRender() {
    analyse();
    return render();
  }

  Oru::EffectSettings settings;
  Oru::OuterHost& outer;
  Plugin::HostGPGPU host;
  Oru::AnalysisResults values;
  Oru::ColorClassTable classTable{};
  Oru::PosterizeTables posterizeTables;
};

}  // namespace Examples
