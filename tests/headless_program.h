#pragma once
#include <sys/wait.h>

#include <cstdio>
#include <string>

// What a run of the real morvell-headless program gave.
struct Outcome {
  int status;
  std::string output;  // everything it printed, errors too
};

// Runs the program with these arguments (a shell command line), capturing its output.
inline Outcome runProgram(const std::string& arguments) {
  const std::string command = std::string(MORVELL_PROGRAM_LAUNCHER " ") +
                              MORVELL_BIN_DIR "/morvell-headless " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string output;
  char buffer[512];
  while (pipe && fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int raw = pipe ? pclose(pipe) : -1;
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, output};
}

// The last frame's hash from the summary line, or an empty text.
inline std::string summaryHash(const Outcome& outcome) {
  const size_t at = outcome.output.rfind("hash=");
  return at == std::string::npos ? std::string() : outcome.output.substr(at + 5, 16);
}
