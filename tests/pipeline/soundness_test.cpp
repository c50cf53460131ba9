// The engine lives in somebody else's process: whatever goes wrong, it must leave that as it was.
// Each TestHost checks at its end that no block is left on loan.
#include "examples/effect_job.h"
#include "examples/looks.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

using Examples::EffectJob;
using Runner::Frame;

// With a current host of its own, which every call must put back.
class Soundness : public WithHost {
 protected:
  // Makes an attempt with `countdown` at 0, 1, 2, ... until one gets through without using it up.
  template <class Attempt>
  void failEachInTurn(int TestHost::*countdown, Attempt attempt) {
    const Frame frame = patchyFrame(12, 30, 3);
    for (const Examples::Look& look : Examples::looks()) {
      for (const int workers : {1, 3}) {
        SCOPED_TRACE(std::string(look.name) + " on " + std::to_string(workers));
        TestHost outer(workers);
        EffectJob job(look.settings, frame, outer);
        const Frame expected = job.analyseAndRender();
        // An attempt that meets its failure leaves the countdown below 0, and one that gets
        // through leaves it at 0 or more, which ends the loop. If a render makes 5 allocations,
        // turns 0 to 4 fail and turn 5 is the last.
        for (int turn = 0; turn == 0 || outer.*countdown < 0; ++turn) {
          outer.*countdown = turn;
          attempt(job, outer, expected);
          ASSERT_EQ(outer.blocksOnLoan, 0);
          ASSERT_EQ(Plugin::currentHost(), &adapter);
          if (outer.*countdown < 0) {
            // With the countdown used up, the same job must give the full result again, so a
            // failed attempt may leave nothing behind that changes the next one.
            ASSERT_EQ(job.analyseAndRender(), expected);
          }
        }
        // The input belongs to the host and must come through unchanged.
        ASSERT_EQ(frame, patchyFrame(12, 30, 3));
      }
    }
  }
};

TEST_F(Soundness, EachAllocationMayFail) {
  failEachInTurn(&TestHost::allocationsUntilFailure,
                 [](EffectJob& job, TestHost& outer, const Frame& expected) {
                   try {
                     EXPECT_EQ(job.analyseAndRender(), expected);
                     // A failure that was swallowed would leave the countdown below 0 here, even
                     // if the result were right.
                     EXPECT_GE(outer.allocationsUntilFailure, 0);
                   } catch (const std::bad_alloc&) {
                     EXPECT_LT(outer.allocationsUntilFailure, 0);
                   }
                 });
}

TEST_F(Soundness, EachCheckMayStop) {
  failEachInTurn(&TestHost::checksUntilStop,
                 [](EffectJob& job, TestHost& outer, const Frame& expected) {
                   job.analyse();
                   if (outer.checksUntilStop < 0) {
                     // A stopped analysis leaves all its values zero, rather than some of them
                     // measured.
                     EXPECT_EQ(std::bit_cast<AnalysisValues>(job.values), AnalysisValues{});
                   } else {
                     const Frame result = job.render();
                     // The countdown runs on from the analysis into the render, so the stop may
                     // come only now; the result is then an empty frame.
                     EXPECT_EQ(result, outer.checksUntilStop < 0 ? Frame{} : expected);
                   }
                 });
}

TEST_F(Soundness, DegenerateFramesGiveDefinedResults) {
  std::vector<Frame> frames;
  for (const int planes : {1, 3}) {
    for (const Extent size :
         {Extent{0, 0}, {0, 3}, {3, 0}, {1, 1}, {1, 70}, {70, 1}, {2, 2}, {3, 5}}) {
      frames.push_back(patchyFrame(size.cols, size.rows, planes));
    }
    for (const std::uint8_t level : {0, 255}) frames.push_back(flatFrame(8, 6, planes, level));
  }
  for (const int workers : {1, 9}) {
    TestHost outer(workers);
    for (const Examples::Look& look : Examples::looks()) {
      for (const Frame& frame : frames) {
        const auto renderOver = [&](std::uint8_t garbage) {
          // Two runs that differ only in this byte must agree, so no result may rest on memory
          // that the render has not written itself.
          outer.garbage = garbage;
          return EffectJob(look.settings, frame, outer).analyseAndRender();
        };
        const Frame result = renderOver(0x00);
        EXPECT_EQ(std::pair(result.width, result.height), std::pair(frame.width, frame.height));
        EXPECT_EQ(result, renderOver(0xFF))
            << look.name << ", " << frame.width << " x " << frame.height;
      }
    }
  }
}

}  // namespace
}  // namespace Tests
