/*
 * Throws on the first setting that would leave a running stage without a defined result. Fields
 * carries a block's name and words the message; the check overloads hold the rules of one block
 * type each, and checkSettings walks them from the frame through blur, effect, lighten and colour
 * stages to the layers. Blocks of stages that will not run are passed over, so a bad value in an
 * idle layer is no error.
 */
#include "pipeline/settings_check.h"

#include <cmath>
#include <string>

#include "effects/activity.h"
#include "effects/stylise/lighten.h"
#include "pipeline/canvas.h"
#include "pipeline/frames.h"

namespace Oru {
namespace {

// The rules for the fields of one block.
struct Fields {
  const char* block;

  // `rule` completes the sentence after "must": block halftone and field cellSize give
  // "halftone.cellSize must be 0 to 30". An empty block name also drops the dot, as kTopLevel
  // needs.
  void require(bool holds, const char* field, const std::string& rule) const {
    if (!holds) throw Exception(std::string(block) + (*block ? "." : "") + field + " must " + rule);
  }
  void atLeast(int least, int value, const char* field) const {
    require(value >= least, field, std::string("be at least ").append(std::to_string(least)));
  }
  // Only NaN is refused; infinities pass, so a field that cannot take them needs a finite test of
  // its own, as the halftone angles have.
  void number(float value, const char* field) const {
    require(!std::isnan(value), field, "be a number");
  }
  void color(const RgbColor& value, const char* field) const {
    for (const float component : value) number(component, field);
  }
};

constexpr Fields kTopLevel{""};

// A selective median with strength 0 or less is not held to its radii, and the methods not named
// here have no rules.
void check(Fields f, const BlurStage& stage) {
  if (stage.method == BlurMethod::SigmaMeanRef || stage.method == BlurMethod::SigmaMeanSelf) {
    f.atLeast(0, stage.sigmaRadius, "sigmaRadius");
  } else if (stage.method == BlurMethod::SelectiveMedian && stage.strength > 0) {
    f.atLeast(0, stage.radius, "radius");
    f.atLeast(0, stage.smoothRadius, "smoothRadius");
  }
}

// Shared by the tolerance effect and the flat-area layer, whose field names match. Without passes
// neither radius nor tolerance is checked.
void checkTolerancePasses(Fields f, const auto& block) {
  if (block.iterations <= 0) return;
  f.atLeast(0, block.radius, "radius");
  f.atLeast(0, block.tolerance, "tolerance");
}

void check(Fields f, const SigmaMedianSettings& block) {
  f.atLeast(0, block.radius, "radius");
  f.atLeast(0, block.threshold, "threshold");
  f.number(block.amount, "amount");
}

void check(Fields f, const ColorClassSettings& block) {
  if (block.strength > 0) f.number(block.thresholdShift, "thresholdShift");
}

void check(Fields f, const MorphSmoothSettings& block) {
  f.atLeast(0, block.radius, "radius");
  f.number(block.balance, "balance");
  f.number(block.amount, "amount");
}

void check(Fields f, const RankSmoothSettings& block) { f.atLeast(1, block.radius, "radius"); }

void check(Fields f, const ToleranceModeSettings& block) {
  checkTolerancePasses(f, block);
  f.number(block.amount, "amount");
}

void check(Fields f, const ModeSmoothSettings& block) {
  f.atLeast(0, block.radius, "radius");
  f.number(block.amount, "amount");
}

void check(Fields f, const MedianSmoothSettings& block) {
  f.atLeast(0, block.preRadius, "preRadius");
  f.atLeast(1, block.radius, "radius");
}

// The two level counts matter by mix: at 0 only levelsEqualPopulation is checked, at 1 only
// levelsEven, and at 0.5 both.
void check(Fields f, const PosterizeSettings& block) {
  f.number(block.mix, "mix");
  f.number(block.edgeExponent, "edgeExponent");
  if (block.mix != 1.0f) f.atLeast(2, block.levelsEqualPopulation, "levelsEqualPopulation");
  if (block.mix != 0.0f) f.atLeast(2, block.levelsEven, "levelsEven");
}

template <class Block>
void checkKind(const char* name, const std::optional<Block>& block) {
  // Has to come first, since the next line dereferences the block.
  kTopLevel.require(block.has_value(), name, "be present when effectKind selects it");
  check({name}, *block);
}

// The kind is an argument, not read from the settings, so that checkSettings can ask for Posterize
// when the effect itself will not be drawn.
void checkEffect(EffectKind kind, const EffectSettings& s) {
  switch (kind) {
    case EffectKind::SigmaMedian:
      return checkKind("sigmaMedianEffect", s.sigmaMedianEffect);
    case EffectKind::ColorClasses:
      return checkKind("colorClassEffect", s.colorClassEffect);
    case EffectKind::MorphSmooth:
      return checkKind("morphSmoothEffect", s.morphSmoothEffect);
    case EffectKind::RankSmooth:
      return checkKind("rankSmoothEffect", s.rankSmoothEffect);
    case EffectKind::ToleranceMode:
      return checkKind("toleranceModeEffect", s.toleranceModeEffect);
    case EffectKind::ModeSmooth:
      return checkKind("modeSmoothEffect", s.modeSmoothEffect);
    case EffectKind::MedianSmooth:
      return checkKind("medianSmoothEffect", s.medianSmoothEffect);
    case EffectKind::Posterize:
      return checkKind("posterizeEffect", s.posterizeEffect);
    case EffectKind::NoEffect:
      return;
  }
}

void checkLighten(const EffectSettings& s) {
  // The gamma is derived from lighten, so the message names lighten. A NaN gamma fails the
  // comparison and is refused too.
  const auto keepsGamma = [](WhitePointRule rule) {
    kTopLevel.require(rule.gamma > 0, "lighten", "leave the gamma above 0");
  };
  if (runsLighten(s) && s.lightenMode == 0) keepsGamma(WhitePointRule::ofLightenStage(s.lighten));
  if (selectsColorClasses(s) && !isFlatColorCase(s)) {
    kTopLevel.number(s.lighten, "lighten");
    keepsGamma(WhitePointRule::ofColorClasses(s.lighten));
  }
}

void checkColorStages(const EffectSettings& s) {
  const bool inColor = needsColorCanvas(s);
  // A missing tint ends the loop at once, and a grey canvas has just the first component checked.
  for (int c = 0; s.tint && c < (inColor ? 3 : 1); ++c) {
    Fields{"tint"}.number(s.tint->highlight[c], "highlight");
    Fields{"tint"}.number(s.tint->shadow[c], "shadow");
  }
  if (!isActive(s.halftone)) return;
  const Fields f{"halftone"};
  // An angle that the canvas does not use may hold anything: a colour canvas ignores angleGrey, a
  // grey one the other three.
  const auto angle = [&](bool used, float value, const char* field) {
    f.require(!used || std::isfinite(value), field, "be finite");
  };
  f.require(s.halftone->cellSize >= 0 && s.halftone->cellSize <= 30, "cellSize", "be 0 to 30");
  angle(inColor, s.halftone->angleRed, "angleRed");
  angle(inColor, s.halftone->angleGreen, "angleGreen");
  angle(inColor, s.halftone->angleBlue, "angleBlue");
  angle(!inColor, s.halftone->angleGrey, "angleGrey");
}

void checkLayers(const EffectSettings& s) {
  // lineColor is checked for whichever layer is active, ahead of that layer's own rules.
  const auto ifActive = [&](const char* name, const auto& layer, auto rules) {
    if (!isActive(layer)) return;
    kTopLevel.color(s.lineColor, "lineColor");
    rules(Fields{name}, *layer);
  };
  const auto shadeRules = [](Fields f, const auto& layer) {
    f.atLeast(0, layer.radius, "radius");
    f.number(layer.contrast, "contrast");
  };
  ifActive("powBlendLayer", s.powBlendLayer, [](Fields f, const auto& layer) {
    f.atLeast(0, layer.radius, "radius");
    f.number(layer.tone, "tone");
  });
  ifActive("shadeLayer", s.shadeLayer, shadeRules);
  // A layer that reuses the effect's result runs no tolerance passes of its own, so its radius and
  // tolerance are left alone.
  ifActive("flatAreaLayer", s.flatAreaLayer, [&](Fields f, const auto& layer) {
    if (!flatAreaReusesEffect(s)) checkTolerancePasses(f, layer);
  });
  ifActive("twoToneLineLayer", s.twoToneLineLayer, [](Fields f, const auto& layer) {
    f.color(layer.lightColor, "lightColor");
    f.number(layer.lightTone, "lightTone");
    f.atLeast(0, layer.lightRadius, "lightRadius");
    f.number(layer.darkTone, "darkTone");
    f.atLeast(0, layer.darkRadius, "darkRadius");
  });
  // No rules of its own, but the call still gets lineColor checked.
  ifActive("thresholdLayer", s.thresholdLayer, [](Fields, const auto&) {});
  ifActive("shadeThresholdLayer", s.shadeThresholdLayer, shadeRules);
  ifActive("lineArtLayer", s.lineArtLayer, [](Fields f, const auto& layer) {
    f.atLeast(0, layer.radius, "radius");
    f.number(layer.sensitivity, "sensitivity");
  });
  ifActive("stipple", s.stipple, [](Fields f, const auto& layer) {
    f.atLeast(1, layer.dotSize, "dotSize");
    f.number(layer.brightness, "brightness");
    f.number(layer.level, "level");
  });
}

}  // namespace

void checkSettings(const EffectSettings& s, bool measuresPosterize) {
  checkFrame(s.planes);
  if (s.mainBlur) check({"mainBlur"}, *s.mainBlur);
  checkEffect(measuresPosterize ? EffectKind::Posterize : effectKindThatRuns(s), s);
  checkLighten(s);
  checkColorStages(s);
  // The layer blur's values count only if a layer reads its result and the main blur does not
  // serve instead.
  const bool blursLayers = layersReadBase(s) || isActive(s.shadeLayer);
  if (s.layerBlur && blursLayers && !layersReuseMainBlur(s)) check({"layerBlur"}, *s.layerBlur);
  checkLayers(s);
}

// Null tables or another effect leave nothing to compare. Past that test the block is
// dereferenced, so checkSettings has to run first.
void checkPosterizeTables(const EffectSettings& s, const PosterizeTables* tables) {
  if (tables == nullptr || effectKindThatRuns(s) != EffectKind::Posterize) return;
  const PosterizeSettings& block = *s.posterizeEffect;
  const Fields f{"posterizeEffect"};
  f.require(hasLevelTablesFor(*tables, block.mix), "mix",
            "select level tables that the analysis measured");
  f.require(!(block.stretch > 0) || tables->contrastMeasured, "stretch",
            "be 0 when the analysis measured no contrast range");
}

}  // namespace Oru
