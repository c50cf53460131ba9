// pellum-gallery: renders the looks through the engine's own interface.
#include <iostream>

#include "examples/effect_job.h"
#include "examples/looks.h"
#include "examples/sample_picture.h"
#include "runner/command_line.h"
#include "runner/png_file.h"

namespace Examples {
namespace {

struct Options {
  // When absent, all the looks are rendered.
  std::optional<std::string> look;
  int workers = 1;
  std::optional<std::string> input;
  std::string output;
};

// The parser keeps references to the fields of `options`, so `options` must still exist when the
// command line is parsed.
void describe(CLI::App& app, Options& options) {
  app.description("Renders each look into DIR/NAME.png.");
  app.add_option("--look", options.look, "Only this look")->type_name("NAME");
  Runner::addWorkersOption(app, options.workers);
  app.add_option("--input", options.input, "The picture; the sample by default")
      ->type_name("IN.png");
  app.add_option("--output", options.output, "The folder to write to")
      ->type_name("DIR")
      ->required();
}

int run(const Options& options) {
  // An unknown name throws here, before a folder is created or a picture read.
  const std::span<const Look> chosen =
      options.look ? std::span(&findLook(*options.look), 1) : looks();
  Runner::StandaloneHost host(options.workers);
  const Runner::StopOnInterrupt stopOnInterrupt(host);
  const Runner::Picture picture =
      options.input ? Runner::readPng(*options.input) : Runner::Picture{drawSamplePicture()};

  const std::filesystem::path folder = options.output;
  std::error_code error;
  // A folder that already exists is no error.
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot create " + options.output + ": " + error.message());

  std::vector<std::filesystem::path> written;
  written.reserve(chosen.size());
  try {
    for (const Look& look : chosen) {
      const auto file = folder / (std::string(look.name) + ".png");
      // The job lasts for this statement only; the frame that it returns is kept.
      Runner::Frame frame = EffectJob(look.settings, picture.frame, host).analyseAndRender();
      // Comes before the write, so that an interrupted render leaves no picture under the look's
      // name.
      stopOnInterrupt.throwIfStopped();
      // The effect changes the colour planes alone; alpha and colour data come from the input.
      Runner::writePng({std::move(frame), picture.alpha, picture.colour}, file);
      written.push_back(file);
      std::cout << file.string() << '\n';
      Runner::flushStandardOutput();  // so that the list is whole however the run ends
    }
  } catch (const Runner::Interrupted& stop) {
    // Thrown anew to add the files finished so far, which the code below this level cannot know.
    throw Runner::Interrupted(written, stop.inPart);
  }
  return 0;
}

}  // namespace
}  // namespace Examples

int main(int argc, char** argv) {
  Examples::Options options;
  return Runner::runProgram(
      "pellum-gallery", argc, argv, [&](CLI::App& app) { describe(app, options); },
      [&] { return run(options); });
}
