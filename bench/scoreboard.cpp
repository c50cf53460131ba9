/*
 * Times named jobs and prints how they compare. Jobs are registered first; during the run the
 * scoreboard, as its reporter, keeps the best time of each, and the rows are printed from those
 * times.
 */
#include "bench/scoreboard.h"

#include <cmath>
#include <cstdio>

namespace Bench {

void Scoreboard::add(const std::string& name, const std::function<void()>& job) {
  // NaN marks a job without a time yet.
  if (!best.emplace(name, NAN).second) return;
  benchmark::RegisterBenchmark(name.c_str(),
                               [job](benchmark::State& state) {
                                 job();  // the first frame pays for the host's memory
                                 while (state.KeepRunning()) job();
                               })
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
}

bool Scoreboard::ReportContext(const Context& /*context*/) { return true; }

void Scoreboard::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Skips aggregates such as means, which are not measurements.
    if (run.run_type != Run::RT_Iteration) continue;
    // function_name lacks the "/real_time" suffix of the full name, so it matches the key.
    double& time = best.at(run.run_name.function_name);
    // fmin ignores a NaN, so the first time replaces the marker.
    time = std::fmin(time, run.GetAdjustedRealTime());
  }
}

void printHeading() {
  std::printf("\n%-52s %8s %8s %7s  %s\n", "", "ours", "against", "ratio", "bar");
}

void print(const Row& row) {
  const double ratio = row.ours / row.yardstick;
  if (std::isnan(ratio)) return;
  const bool holds = row.atLeast ? ratio >= row.bar : ratio <= row.bar;
  std::printf("%-52s %8.2f %8.2f %7.2f  %s %-5g%s\n", row.what.c_str(), row.ours, row.yardstick,
              ratio, row.atLeast ? ">=" : "<=", row.bar, holds ? "" : " MISSED");
}

}  // namespace Bench
