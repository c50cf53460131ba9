// pellum-bench [IN.png] [--benchmark_...]: the engine beside OpenCV on a 1920 x 1080 frame.
#include <hwy/targets.h>

#include <cmath>
#include <cstdio>
#include <opencv2/imgproc.hpp>

#include "bench/scoreboard.h"
#include "examples/effect_job.h"
#include "examples/looks.h"
#include "examples/sample_picture.h"
#include "filters/box_mean.h"
#include "filters/deviation.h"
#include "filters/extremes.h"
#include "filters/median.h"
#include "image/luma.h"
#include "pipeline/frames.h"
#include "runner/png_file.h"
#include "runner/standalone_host.h"

namespace Bench {
namespace {

using Runner::StandaloneHost;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The row titles spell out this number as "8 workers", so a change here needs the same change in
// them.
constexpr int kManyWorkers = 8;
// The renders that use these radii are set against cvMedian(3) plus cvMedian(7), so the two must
// change together.
constexpr Oru::BlurParams kDefaultBlur{0.25f, 3, 7};

// Repeats the picture from the top left corner, and crops one that is larger. The plane index
// wraps as well, so a grey picture fills all three planes. The tile needs a plane and a size above
// 0, since both are divisors.
Runner::Frame tiled(const Runner::Frame& tile) {
  Runner::Frame frame{kWidth, kHeight, {{}, {}, {}}};
  for (std::size_t c = 0; c < 3; ++c) {
    const auto& source = tile.planes[c % tile.planes.size()];
    for (std::size_t i = 0; i < std::size_t{kWidth} * kHeight; ++i) {
      // For a tile 500 wide, i = 2421 is row 1, column 501, which wraps to column 1 and so reads
      // sample 1 * 500 + 1 = 501.
      frame.planes[c].push_back(
          source[i / kWidth % tile.height * tile.width + i % kWidth % tile.width]);
    }
  }
  return frame;
}

// Expects an output with three planes: the handle is read from the header in front of each, so a
// null plane would not do.
void release(const Oru::HostImage& out, Oru::OuterHost& host) {
  for (const void* plane : {out.plane0, out.plane1, out.plane2}) {
    host.releaseHandle(Oru::handleOfPlane(plane));
  }
}

// Without a stored range.
void renderThroughEntry(const Oru::HostImage& in, const Oru::BlurParams& blur,
                        StandaloneHost& host) {
  std::array<float, Oru::kParamCount> params{};
  Oru::HostImage out{};
  // Must start zeroed, because the entry call frees an errorMessage that is already there.
  Oru::EntryResult result{};
  Oru_Pellum_Entry(Oru::EntrySelector::Render, params.data(), &in, &out, &blur, &result, &host);
  // The entry reports by code alone; the exception keeps a failed render from being timed as a
  // fast one.
  if (result.errorCode != Oru::ErrorCode::None) throw std::runtime_error("the render failed");
  release(out, host);
}

std::string withRadius(const std::string& name, int radius) {
  return name + ", radius " + std::to_string(radius);
}

// The constructor registers the jobs and builds the rows as closures; run() measures first and
// evaluates the rows afterwards. Many closures hold `this` or references to members, so a Suite
// must stay where it was built.
class Suite {
 public:
  // `picture` is empty once moved from, so `floats` is converted from `frame`, which must
  // therefore be declared first.
  explicit Suite(Runner::Frame picture) : frame(std::move(picture)), floats(toFloat(frame)) {
    grey = Oru::luma709Plane(
        Oru::imageFromPlaneSet(Examples::EffectJob({}, frame, one).settings.planes));
    // This matrix shares the samples of `grey` without copying them, so `grey` must not be
    // replaced afterwards.
    cvGrey = cv::Mat(kHeight, kWidth, CV_8UC1, grey.data());
    addMedians();
    addSeparableFilters();
    addRenders();
    // A single look may take 10 times as long as the radius 7 median, but their geometric mean
    // only 2 times, or 0.8 times with 8 workers.
    addLooks(one, 10, 2);
    addLooks(many, 10, 0.8);
  }

  void run() {
    benchmark::RunSpecifiedBenchmarks(&board);
    printHeading();
    for (const auto& row : rows) print(row());
  }

 private:
  using Filter = Oru::Plane (*)(int, const Oru::Plane&, Oru::Bands);

  void addRatio(const std::string& what, const std::string& ours,
                const std::vector<std::string>& against, double bar, bool atLeast = false) {
    // Deferred because the times are NaN until the benchmarks have run. The yardstick is a sum, so
    // one filtered-out job makes it NaN and print() drops the row.
    rows.emplace_back([=, this] {
      double yardstick = 0;
      for (const std::string& name : against) yardstick += board.milliseconds(name);
      return Row{what, board.milliseconds(ours), yardstick, bar, atLeast};
    });
  }

  // May be called again for the same radius: the scoreboard ignores a name that it knows, and the
  // rows share the one measurement.
  std::string cvMedian(int radius) {
    std::string name = withRadius("cv::medianBlur", radius);
    // OpenCV takes the width of the window, which must be odd: radius 3 becomes 7.
    board.add(name, [=, this] { cv::medianBlur(cvGrey, cvOut, 2 * radius + 1); });
    return name;
  }

  void addMedians() {
    const double largeBar = (hwy::SupportedTargets() & HWY_AVX3) != 0 ? 0.5 : 0.7;
    for (const int radius : {1, 2, 3, 5, 7, 10, 20, 50}) {
      const std::string name = withRadius("medianFilter", radius);
      board.add(name, [=, this] { Oru::medianFilter(radius, grey); });
      // At radii 1 and 2 the filter may take a quarter longer than OpenCV; at radius 3 it must
      // finish in a fifth of the time.
      addRatio(name + " / cv::medianBlur", name, {cvMedian(radius)},
               radius < 3    ? 1.25
               : radius == 3 ? 0.2
                             : largeBar);
    }
    for (const int radius : {3, 5, 7, 10, 20, 50}) {
      const std::string name = withRadius("localDeviationSquare", radius);
      // Computed outside the job, so that only the deviation is timed. The job keeps a reference
      // to the median, which stays valid because a std::list does not move its elements.
      const Oru::Plane& median = medians.emplace_back(Oru::medianFilter(radius, grey));
      board.add(name, [&, radius] { Oru::localDeviationSquare(radius, grey, median); });
      addRatio(name + " / cv::medianBlur", name, {cvMedian(radius)}, 0.75);
    }
  }

  void addSeparableFilters() {
    const auto add = [&](const char* ours, Filter filter, const char* theirs, auto cvFilter) {
      for (const int radius : {3, 10, 50}) {
        const std::string name = withRadius(ours, radius);
        board.add(name, [=, this] { filter(radius, grey, {}); });
        board.add(withRadius(theirs, radius),
                  [=] { cvFilter(cv::Size(2 * radius + 1, 2 * radius + 1)); });
        addRatio(name + " / " + theirs, name, {withRadius(theirs, radius)}, 2);
      }
    };
    const auto square = [](cv::Size size) {
      return cv::getStructuringElement(cv::MORPH_RECT, size);
    };
    // `square` is captured by value, since the job runs long after this method has returned.
    add("maxFilter", Oru::maxFilter, "cv::dilate",
        [=, this](cv::Size size) { cv::dilate(cvGrey, cvOut, square(size)); });
    add("minFilter", Oru::minFilter, "cv::erode",
        [=, this](cv::Size size) { cv::erode(cvGrey, cvOut, square(size)); });
    add("boxMeanFilter", Oru::boxMeanFilter, "cv::blur",
        [this](cv::Size size) { cv::blur(cvGrey, cvOut, size); });
  }

  void addRenders() {
    const auto add = [&](const char* name, Oru::HostImage in, Oru::BlurParams blur,
                         StandaloneHost& host) {
      board.add(name, [=, &host] { renderThroughEntry(in, blur, host); });
      return std::string(name);
    };
    const std::string bytes = add("8-bit render", frame.describe(), kDefaultBlur, one);
    addRatio("8-bit render / two cv::medianBlur", bytes, {cvMedian(3), cvMedian(7)}, 0.5);
    addRatio("float render / two cv::medianBlur",
             add("float render", floats.describe(), kDefaultBlur, one), {cvMedian(3), cvMedian(7)},
             2.5);
    // Here more is better: 50 ms with one worker against 20 ms with eight gives 2.5, which just
    // holds.
    addRatio("8-bit render, one worker / 8 workers", bytes,
             {add("8-bit render, 8 workers", frame.describe(), kDefaultBlur, many)}, 2.5, true);
    addRatio("8-bit render, radii 100 and 200 / 10 and 20",
             add("8-bit render, large radii", frame.describe(), {0.25f, 100, 200}, one),
             {add("8-bit render, middling radii", frame.describe(), {0.25f, 10, 20}, one)}, 4);

    // Renders once, right here, on a host of its own, so that the peak belongs to this render
    // alone. The row is stored as a finished value because the host is gone by the time it is
    // printed. A bar of 16 allows 16 * 2.0736, or about 33.2 MB.
    const auto addMemory = [&](const char* what, Oru::HostImage in, double bar) {
      StandaloneHost host(1);
      renderThroughEntry(in, kDefaultBlur, host);
      rows.emplace_back([row = Row{what, static_cast<double>(host.peakBytes()) / 1e6,
                                   kWidth * kHeight / 1e6, bar}] { return row; });
    };
    addMemory("8-bit render, peak host MB / megapixels", frame.describe(), 16);
    addMemory("float render, peak host MB / megapixels", floats.describe(), 48);
  }

  void addLooks(StandaloneHost& host, double barOfEach, double barOfMean) {
    // Keeps the names for the two hosts apart; with equal names the scoreboard would drop the
    // second set of jobs.
    const std::string suffix = &host == &one ? "" : ", 8 workers";
    std::vector<std::string> names;
    for (const Examples::Look& look : Examples::looks()) {
      Examples::EffectJob& job = jobs.emplace_back(look.settings, frame, host);
      // Analysed once, outside the timed job, which covers only the render and the return of its
      // planes.
      job.analyse();
      const std::string name = names.emplace_back("look " + std::string(look.name) + suffix);
      board.add(name, [&] { release(job.renderToHost(), host); });
      addRatio(name, name, {cvMedian(7)}, barOfEach);
    }
    rows.emplace_back([=, this, yardstick = cvMedian(7)] {
      // Averages the logarithms, so that no slow look dominates: 2 ms and 8 ms give 4 ms. One look
      // without a time makes the mean NaN, and the row is left out.
      double logSum = 0;
      for (const std::string& name : names) logSum += std::log(board.milliseconds(name));
      return Row{"geometric mean of the looks" + suffix,
                 std::exp(logSum / static_cast<double>(names.size())),
                 board.milliseconds(yardstick), barOfMean};
    });
  }

  // Members are destroyed in reverse order, so the hosts, declared first, outlive the planes and
  // jobs below.
  StandaloneHost one{1};
  StandaloneHost many{kManyWorkers};
  Plugin::HostGPGPU adapter{one};
  Plugin::HostGuard guard{adapter};

  Runner::Frame frame;
  Runner::FloatFrame floats;
  Oru::Plane grey;
  std::list<Oru::Plane> medians;
  std::list<Examples::EffectJob> jobs;
  cv::Mat cvGrey;
  cv::Mat cvOut;

  Scoreboard board;
  std::vector<std::function<Row()>> rows;
};

}  // namespace
}  // namespace Bench

int main(int argc, char** argv) try {
  // Removes the flags that it recognises from argv, so that argv[1] can be the picture.
  benchmark::Initialize(&argc, argv);
  // Holds OpenCV to one thread, to match the renders with one worker.
  cv::setNumThreads(1);
  // Highway gives better targets lower bits, so `targets & -targets`, which keeps the lowest set
  // bit, picks the best: 12 & -12 is 4.
  const std::int64_t targets = hwy::SupportedTargets() & HWY_TARGETS;
  std::printf(
      "Measuring on %s. Times are in ms, on one thread unless said; the looks are set against\n"
      "cv::medianBlur of radius 7.\n",
      hwy::TargetName(targets & -targets));
  Bench::Suite(argc > 1 ? Bench::tiled(Runner::readPng(argv[1]).frame)
                        : Examples::drawSamplePicture(Bench::kWidth, Bench::kHeight))
      .run();
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "pellum-bench: %s\n", error.what());
  return 1;
}
