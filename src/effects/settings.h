// What a render, an analysis or a margin query is asked to do. docs/effects.md gives the ranges.
//
// In every block, `fade` is how much of the image before the stage survives (from 1 up the stage is
// off), `soften` mixes a mask with a smoothed copy of itself, and `diagonal` = 1 adds a 45-degree
// pass to the background normalisation.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace Oru {

// A frame as the pipelines receive and return it: three colour planes, or else `grayPlane`.
struct PlaneSet {
  void* plane0 = nullptr;
  void* plane1 = nullptr;
  void* plane2 = nullptr;
  void* grayPlane = nullptr;
  std::uint32_t rows = 0;
  std::uint32_t cols = 0;
};

using RgbColor = std::array<float, 3>;  // red, green, blue in 0..1

inline constexpr int kSquareWindow = 1;  // any other windowShape means separable passes

enum class BlurMethod : std::int32_t {
  SigmaMeanRef = 0,   // range-limited mean about the unblurred pixel
  SigmaMeanSelf = 1,  // range-limited mean about the last pass's pixel
  SelectiveMedian = 2,
};

struct BlurStage {
  BlurMethod method = BlurMethod::SigmaMeanRef;
  int sigmaRadius = 0;  // these three are for the sigma means,
  int sigmaThreshold = 0;
  int windowShape = 0;
  float strength = 0;  // and these for the selective median
  int radius = 0;
  int smoothRadius = 0;
};

enum class EffectKind : std::int32_t {
  SigmaMedian = 0,
  ColorClasses = 1,
  MorphSmooth = 2,
  RankSmooth = 3,
  ToleranceMode = 4,
  ModeSmooth = 5,
  MedianSmooth = 6,
  Posterize = 7,
  NoEffect = 8,  // as is any other value
};

struct SigmaMedianSettings {
  int radius = 0;
  int threshold = 0;
  float amount = 0;
  int windowShape = 0;
};

struct ColorClassSettings {
  float strength = 0;
  float thresholdShift = 0;
  bool threeThresholds = false;
};

struct MorphSmoothSettings {
  int radius = 0;
  float balance = 0;
  float amount = 0;
};

struct RankSmoothSettings {
  float sharpen = 0;
  int radius = 0;
  float detail = 0;
  int highQuality = 0;
};

struct ToleranceModeSettings {
  int radius = 0;
  int tolerance = 0;
  int iterations = 0;
  float amount = 0;
};

struct ModeSmoothSettings {
  int radius = 0;
  float amount = 0;
};

struct MedianSmoothSettings {
  int preRadius = 0;
  float sharpen = 0;
  int radius = 0;
  float detail = 0;
  int supersample = 0;
};

struct PosterizeSettings {
  int levelsEqualPopulation = 0;
  int levelsEven = 0;
  float mix = 0;
  float edgeExponent = 0;
  int smoothPasses = 0;
  float stretch = 0;
};

struct TintSettings {
  RgbColor highlight{};
  RgbColor shadow{};
};

struct HalftoneSettings {
  int cellSize = 0;  // the cell is cellSize + 2 pixels square
  float angleRed = 0;
  float angleGreen = 0;
  float angleBlue = 0;
  float angleGrey = 0;
  int supersample = 0;
  float fade = 0;
  int originY = 0;
  int originX = 0;
};

struct PowBlendLayerSettings {
  float tone = 0;
  int radius = 0;
  float fade = 0;
  int diagonal = 0;
};

struct ShadeLayerSettings {
  float level = 0;
  float contrast = 0;
  int radius = 0;
  float soften = 0;
  float fade = 0;
  int diagonal = 0;
};

struct FlatAreaLayerSettings {
  bool useKindResult = false;
  int radius = 0;
  int tolerance = 0;
  int iterations = 0;
  int thinPasses = 0;
  int flatTolerance = 0;
  float soften = 0;
  float fade = 0;
};

struct ThresholdLayerSettings {
  float level = 0;
  float soften = 0;
  bool flatColor = false;
  float fade = 0;
};

struct ShadeThresholdLayerSettings {
  float splitLevel = 0;
  float level = 0;
  float contrast = 0;
  int radius = 0;
  float soften = 0;
  bool flatColor = false;
  float fade = 0;
  int diagonal = 0;
};

struct LineArtLayerSettings {
  float level = 0;
  int smoothKind = 0;  // 0 for the median, otherwise binomial
  float sensitivity = 0;
  int radius = 0;
  float soften = 0;
  bool flatColor = false;
  float fade = 0;
};

struct TwoToneLineLayerSettings {
  RgbColor lightColor{};
  float lightTone = 0;
  int lightRadius = 0;
  float darkTone = 0;
  int darkRadius = 0;
  float fade = 0;
  int diagonal = 0;
};

struct StippleLayerSettings {
  float brightness = 0;
  float level = 0;
  int dotSize = 0;
  float fade = 0;
  int seed = 0;
  int originY = 0;
  int originX = 0;
  int stride = 0;
};

struct EffectSettings {
  PlaneSet planes{};
  std::optional<BlurStage> mainBlur{};
  std::uint32_t lightenMode = 0;  // 0 for the white point, otherwise the self-weighted mix
  float lighten = 0;

  EffectKind effectKind = EffectKind::NoEffect;
  std::optional<SigmaMedianSettings> sigmaMedianEffect{};
  std::optional<ColorClassSettings> colorClassEffect{};
  std::optional<MorphSmoothSettings> morphSmoothEffect{};
  std::optional<RankSmoothSettings> rankSmoothEffect{};
  std::optional<ToleranceModeSettings> toleranceModeEffect{};
  std::optional<ModeSmoothSettings> modeSmoothEffect{};
  std::optional<MedianSmoothSettings> medianSmoothEffect{};
  std::optional<PosterizeSettings> posterizeEffect{};

  std::optional<TintSettings> tint{};
  std::optional<HalftoneSettings> halftone{};

  bool layersUseMainBlur = false;
  RgbColor lineColor{};
  std::optional<BlurStage> layerBlur{};
  std::optional<PowBlendLayerSettings> powBlendLayer{};
  std::optional<ShadeLayerSettings> shadeLayer{};
  std::optional<FlatAreaLayerSettings> flatAreaLayer{};
  std::optional<ThresholdLayerSettings> thresholdLayer{};
  std::optional<ShadeThresholdLayerSettings> shadeThresholdLayer{};
  std::optional<LineArtLayerSettings> lineArtLayer{};
  std::optional<TwoToneLineLayerSettings> twoToneLineLayer{};
  std::optional<StippleLayerSettings> stipple{};
};

}  // namespace Oru
