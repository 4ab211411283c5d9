#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// What a window program tells about itself on the command line.
struct ProgramInfo {
  std::string command;    // the name it was started by ("morvell")
  std::string name;       // product name ("Morvell")
  std::string version;    // version text ("3.2.1")
  std::string summary;    // one sentence on what it does
  std::string gameTypes;  // the files it opens (".sms, .gg or .zip"); empty: none named
};

// "--help" or "--version" as the whole command line prints the usage or "<name> <version>"
// to out and returns true: the program then ends. Anything else is the game path and
// returns false.
bool answerInfoOption(const std::vector<std::string>& arguments, const ProgramInfo& info,
                      std::ostream& out);
// The command a program was started by: the file name of argv[0].
std::string commandName(const char* argv0);
