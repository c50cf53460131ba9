// pellum-sample: writes the sample picture, for the demo.
#include "examples/sample_picture.h"
#include "runner/command_line.h"
#include "runner/png_file.h"

// Both callbacks share `output` by reference: the first binds the argument to it and the second
// reads the parsed path, so it must outlive the call.
int main(int argc, char** argv) {
  std::string output;
  const auto describe = [&](CLI::App& app) {
    app.description("Draws the sample picture.");
    app.add_option("OUT.png", output, "The picture to write")->required();
  };
  return Runner::runProgram("pellum-sample", argc, argv, describe, [&] {
    Runner::writePng({Examples::drawSamplePicture()}, output);
    return 0;
  });
}
