/*
 * Answers --help or --version when either is the only argument, writing to out. commandName gives
 * the name the usage line shows, taken from argv[0].
 */
#include "host/platform/command_line_info.h"

#include <ostream>

bool answerInfoOption(const std::vector<std::string>& arguments, const ProgramInfo& info,
                      std::ostream& out) {
  // No arguments, or two or more, are always left for the caller as a game path, even when one of
  // them is --help.
  if (arguments.size() != 1) return false;
  if (arguments[0] == "--version") {
    out << info.name << ' ' << info.version << '\n';
    return true;
  }
  if (arguments[0] != "--help") return false;
  if (info.gameTypes.empty()) {
    out << "Usage: " << info.command << "\n" << info.summary << "\n\n";
  } else {
    out << "Usage: " << info.command << " [GAME]\n"
        << info.summary << "\n\n"
        << "GAME is the game to load at once: a " << info.gameTypes << " file. All arguments,\n"
        << "joined by spaces with every double quote removed, are taken as its path.\n\n";
  }
  out << "  --help     show this help and exit\n"
      << "  --version  show the version and exit\n";
  return true;
}

std::string commandName(const char* argv0) {
  const std::string path = argv0 ? argv0 : "";
  const size_t slash = path.find_last_of('/');
  // "/usr/bin/morvell" gives "morvell"; a null argv0 gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
