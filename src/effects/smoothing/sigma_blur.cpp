/*
 * Repeats a sigma mean over a list of planes, which holds either every channel or the luma alone.
 * Each pass reads the result of the one before, while the input planes stay at hand as a second
 * source for the Unblurred centre.
 */
#include "effects/smoothing/sigma_blur.h"

#include "filters/sigma.h"
#include "image/luma.h"

namespace Oru {

Image SigmaBlur::operator()(int radius, int threshold, int passes, const Image& image) const {
  hostAbortCheck();
  const Bands bands = Bands::perWorker().forHalo(image.height, radius);

  const auto blurOnce = [&](const Plane& unblurred, const Plane& current, Direction direction) {
    if (centre == LastPass) {
      return shape == Square ? sigmaMean2D(radius, current, threshold, bands)
                             : sigmaMean1D(radius, current, threshold, direction, bands);
    }
    return shape == Square
               ? sigmaMean2DRef(radius, unblurred, current, threshold, bands)
               : sigmaMean1DRef(radius, unblurred, current, threshold, direction, bands);
  };
  const auto blur = [&](std::span<const Plane> unblurred) {
    std::vector<Plane> current(unblurred.begin(), unblurred.end());
    runPasses(passes, [&](int pass) {
      for (std::size_t c = 0; c < current.size(); ++c) {
        // Planes never mix, so replacing one early does not disturb the next.
        current[c] = blurOnce(unblurred[c], current[c], directionOfPass(pass));
      }
    });
    return current;
  };

  if (colors == PerChannel) return imageOfChannels(blur(image.channels()));
  // A span of one plane yields a vector of one, so [0] is there to move out.
  return filterLuma(image, [&](const Plane& luma) { return std::move(blur({&luma, 1})[0]); });
}

}  // namespace Oru
