/*
 * Example: ("saves", "Sonic", ".vs", 3) gives "saves/Sonic.vs3"; an empty folder gives
 * "Sonic.vs3".
 */
#include "features/file_layouts.h"

std::string perGameFilePath(const std::string& folder, const std::string& gameName,
                            const char* extension, int slot) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + gameName + extension + std::to_string(slot);
}
