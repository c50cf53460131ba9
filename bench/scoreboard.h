#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>

namespace Bench {

// Registers named jobs with Google Benchmark and keeps the best time of each.
class Scoreboard : public benchmark::BenchmarkReporter {
 public:
  // The first job of a name counts.
  void add(const std::string& name, const std::function<void()>& job);

  // NaN for a job that was filtered out.
  double milliseconds(const std::string& name) const { return best.at(name); }

  bool ReportContext(const Context& context) override;
  void ReportRuns(const std::vector<Run>& runs) override;

 private:
  std::map<std::string, double> best;
};

// A figure and the most, or the least, that it should be.
struct Row {
  std::string what;
  double ours;
  double yardstick;
  double bar;
  bool atLeast = false;
};

void printHeading();
void print(const Row& row);

}  // namespace Bench
