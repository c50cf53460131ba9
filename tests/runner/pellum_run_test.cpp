#include "runner/png_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "runner/engine.h"
#include "runner/standalone_host.h"
#include "tests/support/frames.h"

namespace Tests {
namespace {

TEST(PellumRun, KeepsGreyAndAlphaAndReplacesItsOutput) {
  const std::string path = testing::TempDir() + "pellum-" + std::to_string(getpid()) + ".png";
  const std::string command = "'" ORU_RUN "' --strength 2 --smooth-radius 4 " + path + " " + path;
  Runner::StandaloneHost host(1);
  for (const int planes : {1, 3}) {
    const Runner::Picture picture{patchyFrame(31, 17, planes), patchyFrame(31, 17, 1, 9).planes[0]};
    Runner::writePng(picture, path);
    ASSERT_EQ(std::system(command.c_str()), 0);
    const Runner::Picture result = Runner::readPng(path);
    EXPECT_EQ(result.frame, Runner::Engine(ORU_LIBRARY).smooth(picture.frame, {2, 3, 4}, host));
    EXPECT_EQ(result.alpha, picture.alpha);
  }
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace Tests
