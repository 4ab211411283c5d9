#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "features/machine_snapshot.h"

struct Machine;

// An input movie: a movie-form snapshot of the machine, then one 4-byte little-endian record
// per hooked controller read (the byte as 0..255), in read order. `movieRecording` and
// `moviePlaying` of the machine tell which way the open file is used.
struct MovieFile {
  std::FILE* file = nullptr;
  std::string path;
  size_t headerSize = kMovieHeaderSize;  // of the form the open movie was started with
  int64_t length = 0;          // recording: bytes in the file, the records not yet flushed too
  int64_t bytesLeft = 0;       // playing: bytes after the last record read
  bool playbackEnded = false;  // playing: the last record has been read
  bool unflushed = false;      // recording: records since the last frame end
  std::string writeError;      // recording: a record that could not be written, for the frame end
  // Playing: the record after the last one used, read ahead so that a pause press is
  // delivered at its frame end; a file that ends in part of a record has partialTail.
  uint32_t nextRecord = 0;
  bool hasNextRecord = false;
  bool partialTail = false;
};

constexpr size_t kMovieRecordSize = 4;
// A record holds a port byte, 0..255, in its 32-bit cell. A cell with this top byte is a
// press of the Master System's Pause button instead (an interrupt, which no port read
// sees); its low 24 bits count the frame ends between the record before it and the press.
// Movies without presses read as they always have.
constexpr uint32_t kPauseRecordTag = 0x50000000;
constexpr uint32_t kPauseRecordTagMask = 0xFF000000;

// All return an empty text on success, else the message for the user, and then leave the
// machine, the movie and the files as they were. `form` is the header's form: MovieHeader,
// or BareMovieHeader for Brannock+.

// Writes a new movie's header from the machine (replacing the slot's file) and keeps it
// open for records.
std::string startMovieRecording(Machine& machine, MovieFile& movie, const std::string& path,
                                SnapshotForm form = SnapshotForm::MovieHeader);
// Opens an existing movie at its end so that records follow the ones it holds; the header
// is not changed. A movie that ends in part of a record (a recording cut short by a full
// disk) is first cut back to its last whole one. A missing file does nothing.
std::string resumeMovieRecording(Machine& machine, MovieFile& movie, const std::string& path,
                                 SnapshotForm form = SnapshotForm::MovieHeader);
// Closes the movie being recorded; nothing when none is.
std::string stopMovieRecording(Machine& machine, MovieFile& movie);

// Loads the movie's header into the machine (slotView too) and keeps the file open for the
// records. A missing file does nothing; `started` tells whether playback began.
std::string startMoviePlayback(Machine& machine, MovieFile& movie, const std::string& path,
                               bool* started = nullptr,
                               SnapshotForm form = SnapshotForm::MovieHeader);
// Closes the movie being played and returns true; false when none plays. The caller ends
// playback the way its program does (the desktop resets and shows the time played).
bool closeMoviePlayback(Machine& machine, MovieFile& movie);

// The hook of every recorded controller read: while recording the byte is appended, while
// playing it is replaced by the next record. Once the records run out the reads keep the
// live byte and `playbackEnded` asks the frame end to stop playback.
void recordOrReplayPortValue(Machine& machine, MovieFile& movie, int32_t& value);

// The Pause key of a Master System game, from the input layer: delivers the pause
// interrupt, and records the press while a movie is recorded. While a movie plays, its own
// presses stand in for live ones, as its port values do, so the key does nothing then.
void pressPauseButton(Machine& machine, MovieFile& movie);

// Every frame end: a recording's records reach the file (flushMovie); a playback delivers
// the pause presses recorded at this frame end.
std::string movieFrameEnd(Machine& machine, MovieFile& movie);

// The records of the frame reach the file. A write that failed ends the recording (with its
// message) and cuts the file back to its last whole record, so that it keeps only whole,
// ordered records.
std::string flushMovie(Machine& machine, MovieFile& movie);

// Cuts the movie being recorded back to `length` bytes and continues recording from there.
// When the file cannot be cut or reopened the recording ends.
std::string cutMovie(Machine& machine, MovieFile& movie, int64_t length);
