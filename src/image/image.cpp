/*
 * Looks modes up by a linear search of the constant mode table, and derives an image's mode from
 * its number of channels.
 */
#include "image/image.h"

#include <string>

#include "host/exceptions.h"

namespace Oru {
namespace {

auto findMode(Mode mode) {
  return std::ranges::find(modeTable, mode, &std::pair<Mode, int>::first);
}

}  // namespace

bool isKnownMode(Mode mode) { return findMode(mode) != modeTable.end(); }

int bandCount(Mode mode) {
  if (!isKnownMode(mode)) throw Exception("unknown image mode " + std::string(mode));
  return findMode(mode)->second;
}

Image imageOfChannels(std::vector<Plane> channels) {
  // Pass one plane or three: any count other than 3 is labelled "L".
  const Mode mode = channels.size() == 3 ? "RGB" : "L";
  return {mode, std::move(channels)};
}

}  // namespace Oru
