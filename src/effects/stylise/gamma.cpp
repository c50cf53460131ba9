#include "effects/stylise/gamma.h"

#include "image/formulas.h"
#include "image/levels.h"
#include "image/luma.h"

namespace Oru {
namespace {

struct GammaBandParams {
  const Plane& table;
  const Plane& src;
  Plane& dst;
};

void gammaBandWorker(const GammaBandParams& params, Rows rows) {
  lookUp(params.table, params.src.band(rows).samples(), params.dst.row(rows.first));
}

// A value that is not finite, as at black under a negative exponent, becomes 0.
template <class Real>
Plane roundedTable(Real g, Real divisor) {
  Plane table(1, kLevelCount);
  for (int level = 0; level < kLevelCount; ++level) {
    const Real y = gammaCurve(static_cast<Real>(level), g, divisor) + Real{0.5};
    table(0, level) = std::isfinite(y) ? static_cast<std::uint8_t>(std::min(y, Real{255})) : 0;
  }
  return table;
}

}  // namespace

FloatPlane gammaF32Table(float g) {
  const Plane levels = allLevels();
  return perElement(
      [](float x, float exponent, float divisor) { return gammaCurve(x, exponent, divisor); },
      levels, g, std::pow(kWhite, g));
}

Plane gammaDoubleTable(double g) { return roundedTable(g, std::pow(255.0, g)); }

Plane gammaSingleTable(float g, Bands bands) {
  const float divisor = std::pow(kWhite, g);
  return bands.count == 1 ? roundedTable<float>(g, divisor) : roundedTable<double>(g, divisor);
}

Image gammaMap(const Plane& table, const Image& image, Bands bands) {
  return mapChannels(image, [&](const Plane& channel) {
    Plane mapped(channel.rows(), channel.cols());
    runBands(bands, channel.rows(), gammaBandWorker, {table, channel, mapped});
    return mapped;
  });
}

Image gammaToLevelGrey(const Image& image, float level, ToneStats stats) {
  constexpr float kLowestLevel = 1e-8f;
  constexpr float kHighestCentre = 254;  // no curve moves white
  const double target = level > kLowestLevel ? level : kLowestLevel;
  const double centreLog = std::log(std::min(stats.centre, kHighestCentre));
  const double g = std::log(target * (1.0 / 255)) / (centreLog - std::log(255.0));
  return toLuma601Image(gammaMap(gammaDoubleTable(g), image, Bands::perWorker()));
}

}  // namespace Oru
