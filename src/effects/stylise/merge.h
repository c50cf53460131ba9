#pragma once

#include "image/image.h"

namespace Oru {

// Merges a second edit of `base` into the first. Where only one departs from the base, it wins;
// where both do, each counts by how far its BT.601 luma departs.
void threeWayMergeImage(Image& first, const Image& second, const Image& base);

}  // namespace Oru
