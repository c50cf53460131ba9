// Reduces the brightness to a few levels, and softens the steps wherever the frame was smooth.
#pragma once

#include "effects/settings.h"
#include "effects/stylise/kinds/level_table.h"
#include "image/image.h"

namespace Oru {

// Valid for the settings with which it was measured.
struct PosterizeTables {
  std::vector<int> equalPopulationThresholds;  // a LevelTable, unless mix is 1
  std::vector<int> equalPopulationValues;
  std::vector<int> evenThresholds;  // another, unless mix is 0
  std::vector<int> evenValues;
  int contrastLo = 0;  // the extremes of the quantised plane, if stretch is above 0
  int contrastHi = 0;
  bool contrastMeasured = false;  // by a measurement with stretch above 0
  float edgeLo = 0;               // the extremes of the 3 x 3 deviation
  float edgeHi = 0;

  bool operator==(const PosterizeTables&) const = default;
};

// Writes what the settings need and leaves the rest of the record as it was.
void measurePosterizeTables(PosterizeTables& tables, const PosterizeSettings& block,
                            const Image& frame);

// Whether the record holds the level tables that `mix` selects; they may be stale.
bool hasLevelTablesFor(const PosterizeTables& tables, float mix);

Image posterizeWithEdges(const PosterizeSettings& block, const PosterizeTables& tables,
                         const Image& frame);

// Without tables it measures its own.
Image applyEffect(const PosterizeSettings& block, const Image& frame,
                  const PosterizeTables* tables);

}  // namespace Oru
