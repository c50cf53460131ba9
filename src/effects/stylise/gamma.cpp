/*
 * Evaluates the gamma curve once per byte level into a table, then maps whole planes by lookup, so
 * the precision and cost of the curve matter only while the table is built. gammaToLevelGrey
 * chains the parts: it solves for the exponent, builds the double table, maps every channel and
 * reduces the result to grey.
 */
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

// Rounds. A value that is not finite, as at black under a negative exponent, becomes 0.
template <class Real>
auto roundedGammaEval(const Plane& plane, Real g, Real divisor) {
  const auto rule = [](Real x, Real exponent, Real d) -> std::uint8_t {
    const Real y = gammaCurve(x, exponent, d) + Real{0.5};
    // The cap must come before the cast. With an exponent of -1, level 1 gives 255 / (1 / 255) =
    // 65025, and converting that to a byte directly would be undefined.
    return std::isfinite(y) ? static_cast<std::uint8_t>(std::min(y, Real{255})) : 0;
  };
  return perElement(rule, plane, g, divisor);
}

constexpr auto gammaU8Eval = roundedGammaEval<float>;
constexpr auto gammaU8DoubleEval = roundedGammaEval<double>;

auto gammaF32Eval(const Plane& plane, float g, float divisor) {
  return perElement([](float x, float exponent, float d) { return gammaCurve(x, exponent, d); },
                    plane, g, divisor);
}

}  // namespace

FloatPlane gammaF32Table(float g) { return gammaF32Eval(allLevels(), g, std::pow(kWhite, g)); }

Plane gammaDoubleTable(double g) { return gammaU8DoubleEval(allLevels(), g, std::pow(255.0, g)); }

Plane gammaSingleTable(float g, Bands bands) {
  const float divisor = std::pow(kWhite, g);
  if (bands.count == 1) return gammaU8Eval(allLevels(), g, divisor);
  return gammaU8DoubleEval(allLevels(), g, divisor);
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
  // A NaN level fails the comparison too and takes the lowest level, which keeps the logarithm
  // finite.
  const double target = level > kLowestLevel ? level : kLowestLevel;
  // The cap at 254 keeps the divisor below from reaching zero.
  const double centreLog = std::log(std::min(stats.centre, kHighestCentre));
  // Solves 255 (centre / 255)^g = target for g. A centre of 127.5 and a target of 63.75 give log
  // 0.25 / log 0.5 = 2.
  const double g = std::log(target * (1.0 / 255)) / (centreLog - std::log(255.0));
  return toLuma601Image(gammaMap(gammaDoubleTable(g), image, Bands::perWorker()));
}

}  // namespace Oru
