// Positions are in picture heights from the centre, with y running down.
#include "examples/sample_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace Examples {
namespace {

using Rgb = std::array<float, 3>;

// Colours run from 0 to 255. With 0 seams the ball is plain.
struct Ball {
  float x, y, radius;
  Rgb color;
  int seams;
};

constexpr float kTableEdge = 0.1f;
// Painted in this order, so a later ball covers an earlier one.
constexpr std::array<Ball, 4> kBalls{{{0.40f, 0.03f, 0.20f, {70, 130, 165}, 0},
                                      {-0.10f, 0.02f, 0.28f, {245, 170, 120}, 7},
                                      {-0.50f, 0.22f, 0.14f, {205, 65, 50}, 0},
                                      {0.23f, 0.30f, 0.10f, {235, 200, 85}, 4}}};

// Clamping the share lets callers pass covers below 0 or above 1.
Rgb mix(Rgb from, const Rgb& to, float share) {
  for (int c = 0; c < 3; ++c) from[c] += (to[c] - from[c]) * std::clamp(share, 0.0f, 1.0f);
  return from;
}

// How much of a pixel is covered by thin lines at the whole numbers of `phase`.
float lineCover(float phase, float phasePerPixel) {
  // The distance to the nearest line, in pixels, is taken from 1.2: the cover is full up to 0.2
  // pixels away and gone at 1.2.
  return 1.2f - std::abs(phase - std::round(phase)) / phasePerPixel;
}

Rgb room(float x, float y, float pixel) {
  if (y < kTableEdge) {
    const Rgb wall = mix({240, 226, 200}, {170, 150, 140}, std::hypot(x + 0.5f, y + 0.4f) / 1.3f);
    const float tiles = std::max(lineCover(x * 5, pixel * 5), lineCover(y * 5 + 0.25f, pixel * 5));
    return mix(wall, {105, 85, 80}, 0.6f * tiles);
  }
  // On the table y is at least 0.1, so depth is at least 0.45 and the divisions below are sound.
  const float depth = y + 0.35f;
  // Dividing by depth gives perspective: the factor on x falls from 7.8 at the far edge to 4.1 at
  // y = 0.5, so the boards widen towards the viewer.
  const float across = 3.5f * x / depth;
  const float fibre = std::sin(across * 23 + 2 * std::sin(y * 14 + across * 3));
  Rgb table = mix({150, 98, 62}, {205, 150, 100}, (y - kTableEdge) * 2 + 0.08f * fibre);
  table = mix(table, {70, 42, 28}, lineCover(across, pixel * 4.5f / depth));
  for (const Ball& ball : kBalls) {
    // The shadow is an ellipse three times as wide as high, set off to the lower right. It is full
    // up to distance 0.8 and fades out at 1.3.
    const float distance =
        std::hypot((x - ball.x) / ball.radius - 0.35f, ((y - ball.y) / ball.radius - 0.9f) * 3);
    table = mix(table, {45, 28, 25}, 0.7f * std::min(1.0f, 2 * (1.3f - distance)));
  }
  return table;
}

Rgb overlay(const Ball& ball, const Rgb& behind, float x, float y, float pixel) {
  const float nx = (x - ball.x) / ball.radius;
  const float ny = (y - ball.y) / ball.radius;
  // Softens the rim: 0.5 on the circle itself, 0 half a pixel outside it.
  const float cover = 0.5f + (1 - std::hypot(nx, ny)) * ball.radius / pixel;
  if (cover <= 0) return behind;

  // Rim pixels can lie just outside the circle, where the root would be of a negative number.
  const float nz = std::sqrt(std::max(1 - nx * nx - ny * ny, 0.0f));
  const float light = std::max(-0.45f * nx - 0.55f * ny + 0.70f * nz, 0.0f);
  Rgb color = mix({35, 20, 28}, ball.color, 0.25f + 0.8f * light);
  if (ball.seams > 0) {
    const auto perRadian = static_cast<float>(ball.seams) / 3;
    const float latitude = std::asin(std::clamp(0.35f * nx - 0.88f * ny - 0.3f * nz, -1.0f, 1.0f));
    color = mix(color, {80, 35, 25},
                0.8f * lineCover(latitude * perRadian, pixel * perRadian / ball.radius));
  }
  return mix(behind, mix(color, {255, 250, 240}, 0.8f * std::pow(light, 40.0f)), cover);
}

}  // namespace

Runner::Frame drawSamplePicture(std::uint32_t width, std::uint32_t height) {
  Runner::Frame frame{width, height, {{}, {}, {}}};
  const float pixel = 1 / static_cast<float>(height);
  // The fixed seed makes the picture the same on every run.
  std::minstd_rand random(1);
  const auto noise = [&](int spread) {
    // With spread 9 the remainder is 0 to 18 and the result -9 to 9. The cast comes before the
    // subtraction, which would wrap around in unsigned arithmetic.
    return static_cast<float>(static_cast<int>(random() % (2 * spread + 1)) - spread);
  };

  for (std::uint32_t row = 0; row < height; ++row) {
    for (std::uint32_t column = 0; column < width; ++column) {
      const float x = (static_cast<float>(column) - static_cast<float>(width) / 2) * pixel;
      const float y = static_cast<float>(row) * pixel - 0.5f;
      Rgb color = room(x, y, pixel);
      for (const Ball& ball : kBalls) color = overlay(ball, color, x, y, pixel);
      // Drawn once per pixel and shared by the channels, so the grain is mostly grey.
      const float grain = noise(9);
      for (int c = 0; c < 3; ++c) {
        // Clamped first, because converting an out-of-range float to a byte is undefined.
        frame.planes[c].push_back(
            static_cast<std::uint8_t>(std::clamp(color[c] + grain + noise(1), 0.0f, 255.0f)));
      }
    }
  }
  return frame;
}

}  // namespace Examples
