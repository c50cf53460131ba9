/*
 * Refuses a frame that the pipeline could not read: an empty one passes whatever its pointers
 * hold, and a non-null grayPlane settles the matter before the three colour planes are looked at.
 */
#include "pipeline/frames.h"

#include <string>

namespace Oru {

void checkFrame(const PlaneSet& frame) {
  if (frame.rows == 0 || frame.cols == 0) return;
  // An 8-bit frame needs float planes too.
  if (!isAddressable<float>(frame.rows, frame.cols)) {
    throw Exception("the frame is too large: width " + std::to_string(frame.cols) +
                    " times height " + std::to_string(frame.rows) + " is too many pixels");
  }
  if (frame.grayPlane != nullptr) return;
  if (frame.plane0 == nullptr) throw Exception("plane0 is null, and so is grayPlane");
  if (frame.plane1 == nullptr) throw Exception("plane1 is null");
  if (frame.plane2 == nullptr) throw Exception("plane2 is null");
}

}  // namespace Oru
