#pragma once
// Runs the real morvell-headless program on the team's cartridges, for the golden-frame
// tests. Each run is a fresh process: cartridge RAM lives as long as the process.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

struct RunOutput {
  int status = -1;
  std::string text;
};

inline RunOutput runRunner(const std::string& arguments) {
  const std::string command = std::string(MORVELL_PROGRAM_LAUNCHER " ") +
                              MORVELL_BIN_DIR "/morvell-headless " + arguments + " 2>&1";
  RunOutput out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) out.text += buffer;
  const int raw = pclose(pipe);
  out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

inline std::string cartridge(const std::string& name) {
  return std::string(MORVELL_CARTRIDGE_DIR) + "/" + name;
}

// The 16 hex digits after "hash=", or the whole output when there are none.
inline std::string hashOf(const RunOutput& out) {
  const auto at = out.text.find("hash=");
  if (out.status != 0 || at == std::string::npos || out.text.size() < at + 21) return out.text;
  return out.text.substr(at + 5, 16);
}

inline std::string runForHash(const std::string& game, int frames, const std::string& holds,
                              const std::string& extra = "") {
  return hashOf(runRunner("--frames " + std::to_string(frames) + " " + holds + " " + extra + " " +
                          cartridge(game)));
}

// Where a failing golden test leaves the picture it got.
inline std::filesystem::path failureFolder() {
  const std::filesystem::path folder =
      std::filesystem::path(MORVELL_BIN_DIR).parent_path() / "demo-golden-failures";
  std::filesystem::create_directories(folder);
  return folder;
}
