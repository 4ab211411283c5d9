/*
 * Command-line entry point of the headless runner. A lone `--help` or `--version` is answered at
 * once. Any other arguments are parsed into RunnerOptions and handed to runHeadless, whose exit
 * status becomes the program's.
 */
#include <iostream>
#include <string>
#include <vector>

#include "host/headless/headless_runner.h"

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  // Both flags count only as the sole argument; mixed with others they reach the parser.
  if (arguments.size() == 1 && arguments[0] == "--help") {
    std::cout << kRunnerUsage;
    return 0;
  }
  if (arguments.size() == 1 && arguments[0] == "--version") {
    std::cout << "morvell-headless 3.2.1\n";  // the console of the release it belongs to
    return 0;
  }
  RunnerOptions options;
  if (const std::string error = parseRunnerArguments(arguments, options); !error.empty()) {
    std::cerr << "morvell-headless: " << error << "\n" << kRunnerUsage;
    // Status 2 marks unusable arguments, apart from runHeadless's 0 and 1.
    return 2;
  }
  return runHeadless(options, std::cout, std::cerr);
}
