#pragma once
#include <string>

#include "features/feature_files.h"

struct Machine;
struct MovieFile;

// Rewind snapshots: one save-state-form record a second, "<game>.rw<movie slot>-<n>", n
// counted by the machine's rewindCounter. Each returns an empty text on success, else the
// message for the user, leaving the machine and the files as they were.

// Writes snapshot rewindCounter and counts it; the lead value is the length of the movie
// being recorded (else 0), the trailing value the counter after this snapshot.
std::string captureRewind(Machine& machine, const MovieFile& movie, const FeatureFolders& folders,
                          const std::string& gameName);

// Loads snapshot rewindCounter - 1 and steps the counter back; the game runs afterwards. A
// movie being recorded is cut back to the length the snapshot noted. Does nothing while a
// movie plays or when there is no such snapshot (`stepped` tells).
std::string rewindOneStep(Machine& machine, MovieFile& movie, const FeatureFolders& folders,
                          const std::string& gameName, bool* stepped = nullptr);

// Deletes this game's snapshots of every movie slot; the counter is kept.
std::string eraseRewinds(const FeatureFolders& folders, const std::string& gameName);
