// pellum-sample: writes the sample picture, for the demo.
#include "examples/sample_picture.h"
#include "runner/command_line.h"
#include "runner/png_file.h"

int main(int argc, char** argv) {
  std::string output;
  CLI::App app("Draws the sample picture.", "pellum-sample");
  app.add_option("OUT.png", output, "The picture to write")->required();
  return Runner::runProgram(app, argc, argv, [&] {
    Runner::writePng({Examples::drawSamplePicture()}, output);
    return 0;
  });
}
