// The built shared library, driven as a host drives it.
#include <dlfcn.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <thread>

#include "runner/engine.h"
#include "runner/standalone_host.h"
#include "tests/support/frames.h"
#include "tests/support/test_host.h"

namespace Tests {
namespace {

using namespace Oru;
using enum EntrySelector;
using Runner::FloatFrame;
using Runner::Frame;

// Hosts are compiled apart from the library, so these offsets are a contract: a 16-byte header,
// then four plane pointers of 8 bytes from 16 to 48, then the size. A member moved or resized
// would make the two sides read different fields.
static_assert(offsetof(HostImage, plane0) == 16 && offsetof(HostImage, grayPlane) == 40 &&
              offsetof(HostImage, width) == 48 && offsetof(HostImage, height) == 52 &&
              offsetof(HostImage, floatSamples) == 56);
static_assert(offsetof(EntryResult, value) == 8 && offsetof(EntryResult, flag) == 12 &&
              offsetof(EntryResult, errorMessage) == 16 && offsetof(EntryResult, errorCode) == 24);

// Keeps one loaded library and the arguments of its entry point. The calls of a test share params,
// blur and result, so values that an analysis writes to params reach the next render, and an error
// message stays until the next call replaces it. Only out is set anew by call; planes that a
// render leaves in it stay on loan from the host until take collects them.
class Entry : public testing::Test {
 protected:
  static constexpr std::array<std::uint8_t, 16> kHeader{1, 2,  3,  4,  5,  6,  7,  8,
                                                        9, 10, 11, 12, 13, 14, 15, 16};

  // The strings in result come from malloc and belong to the caller. Null, for a call that set
  // none, is fine for free.
  ~Entry() override {
    std::free(result.text);
    std::free(result.errorMessage);
  }

  // Fills out with marks that no render here would give, such as a plane0 that points at out
  // itself and a size of 77 by 77, so that the checks below can tell what the library wrote.
  ErrorCode call(EntrySelector selector, const HostImage& in, OuterHost& host) {
    out = {.header = {},
           .plane0 = &out,
           .plane1 = {},
           .plane2 = {},
           .grayPlane = {},
           .width = 77,
           .height = 77,
           .floatSamples = 7};
    std::ranges::copy(kHeader, out.header);
    engine.entry(selector, params.data(), &in, &out, &blur, &result, &host);
    EXPECT_TRUE(hostsOwnFieldsAreKept());
    return result.errorCode;
  }
  // The library writes only the planes and the size, and those only on success.
  bool hostsOwnFieldsAreKept() const {
    return std::ranges::equal(out.header, kHeader) && out.floatSamples == 7;
  }
  bool outIsUntouched() const {
    return out.plane0 == &out && out.width == 77 && out.height == 77 && hostsOwnFieldsAreKept();
  }

  // Analyses `in` and puts the values where the render reads them.
  void measure(const HostImage& in, OuterHost& host) {
    ASSERT_EQ(call(Analyse, in, host), ErrorCode::None);
    // A float render reads the values where the analysis wrote them, from params[0] on; a byte
    // render reads them from kRenderValuesOffset.
    if (in.floatSamples != 0) return;
    std::array<float, kParamCount> moved{};
    std::copy_n(params.begin(), kAnalysisValueCount, moved.begin() + kRenderValuesOffset);
    // The place that the analysis wrote to becomes zero, so a byte render that read it there would
    // find no range.
    params = moved;
  }

  // A grey frame comes back in grayPlane alone, a colour frame in the other three.
  template <class AnyFrame>
  AnyFrame render(const HostImage& in, OuterHost& host) {
    EXPECT_EQ(call(Render, in, host), ErrorCode::None);
    const bool isGrey = in.grayPlane != nullptr;
    for (const void* plane : {out.plane0, out.plane1, out.plane2})
      EXPECT_EQ(plane == nullptr, isGrey);
    EXPECT_EQ(out.grayPlane != nullptr, isGrey);
    return AnyFrame::take(out, host);
  }

  // Calls check(frame) for colour and grey, in bytes and in floats.
  template <class Check>
  void forEachKindOfFrame(int width, int height, Check check) {
    for (const int planes : {3, 1}) {
      check(patchyFrame(width, height, planes));
      check(toFloat(patchyFrame(width, height, planes)));
    }
  }

  Runner::Engine engine{ORU_LIBRARY};
  std::array<float, kParamCount> params{};
  BlurParams blur{0.25f, 3, 7};
  HostImage out{};
  EntryResult result{};
};

TEST_F(Entry, SmallSelectorsTouchOnlyTheirOwnField) {
  // Each field starts with a value of its own, so a selector that wrote more than it should would
  // show. The error alone is reset by each of these calls.
  result = {nullptr, 5, 1, strdup("old"), ErrorCode::TextMessage};
  const auto ask = [&](EntrySelector selector) {
    engine.entry(selector, nullptr, nullptr, nullptr, &blur, &result, nullptr);
    EXPECT_EQ(result.errorCode, ErrorCode::None);
    EXPECT_EQ(result.errorMessage, nullptr);
    return std::tuple(std::string(result.text ? result.text : ""), int(result.value),
                      int{result.flag});
  };
  for (const std::uint32_t idle : {2U, 3U, 7U, ~0U})
    EXPECT_EQ(ask(EntrySelector{idle}), std::tuple("", 5, 1));
  EXPECT_EQ(ask(QueryFlag), std::tuple("", 5, 0));
  EXPECT_EQ(ask(Margin), std::tuple("", 7, 0));
  // The second time the library finds its own text in result and has to replace it.
  for (int twice = 0; twice < 2; ++twice)
    EXPECT_EQ(ask(StatusText), std::tuple("Unable to load CUDA.", 7, 0));
}

TEST_F(Entry, InvalidParametersMeanNoBlur) {
  TestHost host;
  const Frame frame = patchyFrame(9, 9, 3);
  for (const BlurParams invalid : {BlurParams{0, 3, 3}, {NAN, 3, 3}, {1, 0, 3}, {1, 3, 0}}) {
    blur = invalid;
    EXPECT_EQ(engine.smooth(frame, blur, host), frame);
    EXPECT_EQ(toBytes(engine.smooth(toFloat(frame), blur, host)), frame);
    result.value = 1;
    call(Margin, toFloat(frame).describe(), host);
    EXPECT_EQ(result.value, 0U);
  }
}

TEST_F(Entry, AnalysisWritesTheRangesThatTheRenderReads) {
  Frame frame = flatFrame(9, 9, 3, 100);
  for (int c = 0; c < 3; ++c) frame.planes[c][40] = 136 + 9 * c;
  blur = {1, 1, 2};
  TestHost host;
  params.fill(-1);
  call(Analyse, toFloat(frame).describe(), host);
  // Low and high for each plane. The centre pixels stand 36, 45 and 54 above the flat 100, and a
  // ninth of that, their share in a window of 3 by 3, is 4, 5 and 6.
  EXPECT_EQ(params, (std::array<float, kParamCount>{0, 4, 0, 5, 0, 6}));
  EXPECT_EQ(std::exchange(host.log, {}), "????????????");
  frame.planes.resize(1);
  call(Analyse, frame.describe(), host);
  EXPECT_EQ(params, (std::array<float, kParamCount>{0, 4}));

  // The bright pixel's weight is 4 / hi.
  params[9] = 8;
  call(Render, frame.describe(), host);
  // Half the weight keeps half of the 36: 100 + 36 * 4 / 8 = 118. For the float render below,
  // which reads its high value from params[1], 16 leaves a quarter: 100 + 9 = 109.
  EXPECT_EQ(Frame::take(out, host).planes[0][40], 118);
  params[1] = 16;
  host.log.clear();
  call(Render, toFloat(frame).describe(), host);
  EXPECT_EQ(toBytes(FloatFrame::take(out, host)).planes[0][40], 109);
  EXPECT_EQ(host.log, "0?1?????2?");
  EXPECT_EQ(out.floatSamples, 7);
}

TEST_F(Entry, TheWorkerCountDoesNotChangeTheResult) {
  // The last setting has windows far larger than a frame, so an end computed as position plus
  // radius must not overflow.
  for (const BlurParams setting : {blur, {2, 9, 9}, {1, INT_MAX, INT_MAX - 1}}) {
    for (const auto& [width, height] : {std::pair{90, 70}, {1, 1}, {3, 2}}) {
      forEachKindOfFrame(width, height, [&](const auto& frame) {
        TestHost one;
        const auto expected = engine.smooth(frame, setting, one);
        EXPECT_EQ(expected.planes.size(), frame.planes.size());
        // A host may claim no workers or a negative number, and 100 is more than the frames have
        // rows.
        for (const int workers : {-2, 0, 2, 5, 100}) {
          TestHost host(workers);
          EXPECT_TRUE(engine.smooth(frame, setting, host) == expected) << workers;
        }
      });
    }
  }
}

// Within 0..1, bit for bit: on one worker, and on three through a host whose handles are not the
// addresses of its blocks.
TEST_F(Entry, FloatFramesArePinned) {
  // The digests stand for exact results, so a change to the order of float operations may alter
  // them even where the picture looks the same.
  for (const auto& [planes, setting, digest] : {std::tuple{3, BlurParams{0.25f, 3, 7}, 0x8701fda5U},
                                                {3, {1.5f, 6, 2}, 0xc1894d3bU},
                                                {1, {0.6f, 4, 5}, 0x659f18a5U},
                                                {1, {2.0f, 5, 1}, 0x33b104e6U}}) {
    const FloatFrame frame = toFloat(patchyFrame(61, 47, planes));
    for (const int workers : {1, 3}) {
      TestHost host(workers);
      // Where handles are not addresses, the engine has to ask handlePointer for a block's
      // address; a handle used as a pointer would go unnoticed on one worker.
      host.handlesAreAddresses = workers == 1;
      EXPECT_EQ(digestOf(engine.smooth(frame, setting, host)), digest) << workers << " workers";
    }
  }
}

// A tile that reaches the answered margin beyond a region renders the region as the whole frame
// does, at the frame's edges and inside it.
TEST_F(Entry, ATileWithTheMarginGivesWhatTheWholeFrameGives) {
  // Top, left, height and width in a frame 50 wide and 40 high: a region in the top left corner,
  // one inside, and one that ends at the last row and column.
  const Region regions[] = {{0, 0, 9, 11}, {15, 18, 8, 10}, {31, 38, 9, 12}};
  for (const BlurParams setting : {BlurParams{0.5f, 6, 2}, {0.8f, 2, 6}}) {
    blur = setting;
    forEachKindOfFrame(50, 40, [&]<class AnyFrame>(const AnyFrame& frame) {
      TestHost host(2);
      const HostImage whole = frame.describe();
      call(Margin, whole, host);
      const int margin = static_cast<int>(result.value);
      EXPECT_EQ(margin, std::max(setting.radius, setting.smoothRadius));
      // The tiles below render with the values of the whole frame, since params is not measured
      // again. A tile's own range could give other weights.
      measure(whole, host);
      const AnyFrame expected = render<AnyFrame>(whole, host);
      for (const Region& region : regions) {
        // Widening stops at the frame's edge. With a margin of 6 the region at 15, 18 becomes a
        // tile from row 9 and column 12, 20 high and 22 wide, in which the region lies at 6, 6.
        const Region tileRegion = region.widened(margin, whole);
        const AnyFrame tile = tileRegion.of(frame);
        EXPECT_TRUE(region.within(tileRegion).of(render<AnyFrame>(tile.describe(), host)) ==
                    region.of(expected))
            << "the region at " << region.top << ", " << region.left;
      }
    });
  }
}

TEST_F(Entry, AGreyPlaneOutranksColourPlanes) {
  const Frame colour = patchyFrame(30, 20, 3);
  const Frame grey = patchyFrame(30, 20, 1, 2);
  const auto check = [&]<class AnyFrame>(const AnyFrame& colourFrame, const AnyFrame& greyFrame) {
    TestHost host(2);
    HostImage both = colourFrame.describe();
    both.grayPlane = greyFrame.describe().grayPlane;
    measure(greyFrame.describe(), host);
    const auto greyValues = params;
    const AnyFrame expected = render<AnyFrame>(greyFrame.describe(), host);
    // Were the colour planes measured, params would get three ranges instead of one.
    measure(both, host);
    EXPECT_EQ(params, greyValues);
    EXPECT_TRUE(render<AnyFrame>(both, host) == expected);
  };
  check(colour, grey);
  check(toFloat(colour), toFloat(grey));
}

TEST_F(Entry, ASampleThatIsNotFiniteSpoilsOnlyItself) {
  TestHost host(2);
  FloatFrame tame = toFloat(patchyFrame(40, 40, 1));
  FloatFrame wild = tame;
  // The first, a middle and the last sample of 40 by 40. The guide says what each counts as for
  // its neighbours: infinity as 1, minus infinity and NaN as 0.
  const std::tuple<int, float, float> samples[] = {
      {0, NAN, 0}, {820, INFINITY, 1}, {1599, -INFINITY, 0}};
  for (const auto& [index, value, guide] : samples) {
    wild.planes[0][index] = value;
    tame.planes[0][index] = guide;
  }
  wild = engine.smooth(wild, blur, host);
  tame = engine.smooth(tame, blur, host);
  for (const auto& sample : samples)
    wild.planes[0][std::get<0>(sample)] = tame.planes[0][std::get<0>(sample)];
  EXPECT_TRUE(wild == tame);
}

TEST_F(Entry, AnEmptyFrameGivesAnEmptyFrame) {
  TestHost host(3);
  for (const std::uint8_t isFloat : {0, 1}) {
    // With no rows the null planes and the huge width are no error, and the size comes back as
    // given.
    const HostImage empty{{}, nullptr, nullptr, nullptr, nullptr, ~0U, 0, isFloat};
    EXPECT_EQ(call(Analyse, empty, host), ErrorCode::None);
    EXPECT_EQ(call(Render, empty, host), ErrorCode::None);
    EXPECT_EQ(Frame::take(out, host), (Frame{~0U, 0, {}}));
  }
}

// An empty frame has no range to give, so frames rendered with its analysis measure their own.
TEST_F(Entry, AnEmptyFramesAnalysisGivesNoRange) {
  forEachKindOfFrame(32, 32, [&]<class AnyFrame>(const AnyFrame& frame) {
    TestHost host(2);
    params = {};
    const AnyFrame expected = render<AnyFrame>(frame.describe(), host);
    for (const auto& [width, height] : {std::pair{0U, 32U}, {7U, 0U}}) {
      HostImage empty = frame.describe();
      empty.width = width;
      empty.height = height;
      measure(empty, host);
      EXPECT_TRUE(render<AnyFrame>(frame.describe(), host) == expected) << width << " x " << height;
    }
  });
}

TEST_F(Entry, BadArgumentsAreNamed) {
  TestHost host;
  const Frame frame = patchyFrame(4, 4, 3);
  const HostImage in = frame.describe();
  const auto expectRefusal = [&](const char* name) {
    EXPECT_EQ(result.errorCode, ErrorCode::EngineException);
    EXPECT_THAT(result.errorMessage, testing::HasSubstr(name));
    EXPECT_TRUE(outIsUntouched());
  };
  for (const std::uint8_t isFloat : {0, 1}) {
    for (const EntrySelector selector : {Analyse, Render}) {
      for (const auto& [plane, name] : {std::pair{&HostImage::plane0, "plane0 is null"},
                                        {&HostImage::plane1, "plane1 is null"},
                                        {&HostImage::plane2, "plane2 is null"}}) {
        HostImage lacking = in;
        lacking.floatSamples = isFloat;
        lacking.*plane = nullptr;
        call(selector, lacking, host);
        expectRefusal(name);
      }
      // 65536 x 32768 is 2^31, one more than an int can hold. The plane has only 16 samples, so
      // the refusal must come before the samples are read.
      call(selector, {{}, nullptr, nullptr, nullptr, in.plane0, 65536, 32768, isFloat}, host);
      expectRefusal("too large");
    }
  }
  for (const EntrySelector selector : {Analyse, Render}) {
    // These calls go to the entry directly, so out still holds the marks from the last use of
    // call.
    engine.entry(selector, nullptr, &in, &out, &blur, &result, &host);
    expectRefusal("'params'");
    engine.entry(selector, params.data(), nullptr, &out, &blur, &result, &host);
    expectRefusal("'in'");
    engine.entry(selector, params.data(), &in, &out, nullptr, &result, &host);
    expectRefusal("'blur'");
    engine.entry(selector, params.data(), &in, &out, &blur, &result, nullptr);
    expectRefusal("'host'");
  }
  engine.entry(Render, params.data(), &in, nullptr, &blur, &result, &host);
  expectRefusal("'out'");
  engine.entry(Margin, nullptr, nullptr, nullptr, nullptr, &result, nullptr);
  expectRefusal("'blur'");
  // With no result there is nowhere to report an error; the call must just return.
  engine.entry(Render, params.data(), &in, &out, &blur, nullptr, &host);
  EXPECT_EQ(host.log, "");
}

TEST_F(Entry, EachHostStatusBecomesItsCode) {
  const Frame frame = patchyFrame(20, 30, 1);
  struct Service {
    int TestHost::*countdown;
    const char* name;
    const char* message;
  };
  const Service services[] = {{&TestHost::allocationsUntilFailure, "allocateHandle", "no room"},
                              {&TestHost::workerCountsUntilFailure, "workerCount", "no workers"},
                              {&TestHost::parallelForsUntilFailure, "parallelFor", "no bands"}};
  // The host's status, the entry's code, and whether a message comes along.
  for (const auto& [status, code, withText] : {std::tuple{1U, 1U, false},
                                               {2, 0, false},
                                               {3, 3, true},
                                               {4, 4, true},
                                               {5, 5, true},
                                               {6, 5, true},
                                               {7, 6, false},
                                               {~0U, 6, false}}) {
    // Status 2 is a stop, not an error: the entry gives None and an empty frame. Status 6 comes
    // out as 5, and the two above it as 6.
    for (const auto& [countdown, name, message] : services) {
      // An empty message is as good as none.
      for (const auto& [why, saying] : {std::pair{TestHost::Why::Said, " with a message"},
                                        {TestHost::Why::Unsaid, " without one"},
                                        {TestHost::Why::Empty, " with an empty one"}}) {
        SCOPED_TRACE(testing::Message() << "status " << status << " from " << name << saying);
        const bool saysWhy = why == TestHost::Why::Said;
        TestHost host(3);
        host.*countdown = 0;
        host.failure = ErrorCode{status};
        host.failuresSay = why;
        EXPECT_EQ(call(Render, frame.describe(), host), ErrorCode{code});
        EXPECT_EQ(host.*countdown, -1) << "the service was not called";
        const std::string named =
            std::string("the host's ") + name + " failed with status " + std::to_string(status);
        // Three outcomes: no message for a code that carries none, the host's own text if it gave
        // one, and otherwise a sentence that names the service and the status.
        EXPECT_STREQ(result.errorMessage, !withText ? nullptr : saysWhy ? message : named.c_str());
        EXPECT_EQ(outIsUntouched(), code != 0);
        if (code == 0) {
          EXPECT_EQ(Frame::take(out, host), Frame{});
        }
      }
    }
    // Whatever fails in a stop check or a progress report, it is a stop.
    for (const int checks : {0, 3}) {
      TestHost host(3);
      host.checksUntilStop = checks;
      host.stop = ErrorCode{status};
      EXPECT_EQ(call(Render, frame.describe(), host), ErrorCode::None) << status;
      EXPECT_EQ(Frame::take(out, host), Frame{}) << status;
    }
  }
  struct Throwing : TestHost {
    int workerCount() override { throw 1; }
  } host;
  EXPECT_EQ(call(Render, frame.describe(), host), ErrorCode::OtherFailure);
}

// A host that runs one band more than it is asked for, tells the bands a wrong count, skips a band
// or runs one twice gets a refusal, and no band writes past its rows.
TEST_F(Entry, AHostThatMakesUpBandsIsRefused) {
  for (const auto& [width, height] : {std::pair{16, 16}, {64, 48}}) {
    const Frame frame = patchyFrame(width, height, 1);
    for (const int workers : {2, 3}) {
      // With n bands, .extra = 1 runs a band n after the last, n - 1, and .extra = -1 leaves the
      // last one out. The patterns leave the count open, as it may vary with the frame and the
      // workers.
      for (const auto& [miscount, refusal] :
           {std::pair{Miscount{.extra = 1}, "the host ran band [0-9]+ of [0-9]+, but was asked"},
            {{.told = 1}, "the host ran band 0 of [0-9]+, but was asked"},
            {{.first = 1}, "the host returned before it ran band 0 of [0-9]+$"},
            {{.extra = -1}, "the host returned before it ran band [0-9]+ of [0-9]+$"},
            {{.again = 1}, "the host ran band 1 of [0-9]+ twice$"}}) {
        SCOPED_TRACE(testing::Message()
                     << width << " x " << height << ", " << workers << " workers: " << refusal);
        MiscountingHost host(workers, miscount);
        EXPECT_EQ(call(Render, frame.describe(), host), ErrorCode::EngineException);
        EXPECT_THAT(result.errorMessage, testing::ContainsRegex(refusal));
        EXPECT_TRUE(outIsUntouched());
      }
    }
  }
}

TEST_F(Entry, EachAllocationMayFailAndEachCheckMayStop) {
  forEachKindOfFrame(12, 50, [&]<class AnyFrame>(const AnyFrame& frame) {
    for (const int workers : {1, 3}) {
      TestHost host(workers);
      const AnyFrame expected = engine.smooth(frame, blur, host);
      for (int* countdown : {&host.allocationsUntilFailure, &host.checksUntilStop}) {
        const bool stops = countdown == &host.checksUntilStop;
        for (const EntrySelector selector : {Analyse, Render}) {
          for (int turn = 0;; ++turn) {
            *countdown = turn;
            // Zero before each turn, so that the check after a failure shows that nothing was
            // written; for a render it also means no range.
            params = {};
            const ErrorCode code = call(selector, frame.describe(), host);
            // A countdown not used up means that the call got through. Either way it goes back to
            // -1, which turns the failure off.
            if (std::exchange(*countdown, -1) >= 0) break;
            ASSERT_EQ(code, stops ? ErrorCode::None : ErrorCode::OutOfMemory);
            ASSERT_EQ(params, decltype(params){});
            // A stopped render is a success with an empty frame; a stopped analysis or a failed
            // allocation leaves out alone.
            ASSERT_TRUE(stops && selector == Render ? AnyFrame::take(out, host) == AnyFrame{}
                                                    : outIsUntouched());
            ASSERT_EQ(host.blocksOnLoan, 0);
          }
        }
        EXPECT_TRUE(AnyFrame::take(out, host) == expected);
      }
    }
  });
}

// In the platform's ABI a pointer to a virtual function begins with its offset in the table.
TEST(EntryAbi, TheHostsSlotsAndStatusAreWhereHostsExpectThem) {
  // The first word is the byte offset plus 1, and the division drops that 1: slot 2 has 17, and 17
  // / 8 is 2.
  const auto slotOf = [](auto service) {
    return std::bit_cast<std::array<std::size_t, 2>>(service)[0] / sizeof(void*);
  };
  // A virtual function added, removed or moved in OuterHost shifts those after it, and the library
  // would then call a host through the wrong slot.
  EXPECT_THAT((std::vector{slotOf(&OuterHost::allocateHandle), slotOf(&OuterHost::handlePointer),
                           slotOf(&OuterHost::releaseHandle), slotOf(&OuterHost::parallelFor),
                           slotOf(&OuterHost::workerCount), slotOf(&OuterHost::reservedNotify),
                           slotOf(&OuterHost::abortCheck), slotOf(&OuterHost::reportProgress)}),
              testing::ElementsAre(2, 3, 6, 7, 8, 9, 11, 12));

  const TestHost host;
  const auto address = [](const void* pointer) { return static_cast<const char*>(pointer); };
  EXPECT_EQ(address(&host.statusMessage) - address(&host), 8);
  EXPECT_EQ(address(&host.statusCode) - address(&host), 16);
}

TEST_F(Entry, CallsMayOverlap) {
  forEachKindOfFrame(80, 60, [&](const auto& frame) {
    TestHost one;
    const auto expected = engine.smooth(frame, blur, one);
    // The threads read expected and frame, and are joined when this vector goes out of scope,
    // before either of them does.
    std::vector<std::jthread> callers;
    for (int workers = 1; workers <= 4; ++workers) {
      callers.emplace_back([&, workers] {
        Runner::StandaloneHost host(workers);
        for (int i = 0; i < 5; ++i) EXPECT_TRUE(engine.smooth(frame, blur, host) == expected);
      });
    }
  });
}

TEST(EntryLifetime, TheLibraryLoadsAndUnloadsRepeatedly) {
  Runner::StandaloneHost host(3);  // its threads outlive the library
  const Frame frame = patchyFrame(80, 60, 3);
  // The Engine is a temporary: each call loads the library, renders and unloads it before it
  // returns.
  const auto smooth = [&] { return Runner::Engine(ORU_LIBRARY).smooth(frame, {1, 2, 5}, host); };
  const Frame expected = smooth();
  for (int i = 0; i < 20; ++i) {
    // RTLD_NOLOAD finds the library only if it is still loaded, so null shows that the unload took
    // effect.
    ASSERT_EQ(dlopen(ORU_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
    ASSERT_EQ(smooth(), expected);
  }
}

}  // namespace
}  // namespace Tests
