#pragma once
// Files the game writes for the person running it (a trace, a recording, a
// picture). Each is opened close-on-exec, so that no program the game starts
// (the store page's browser) inherits it, and every write, the flush and the
// close are checked: a full disk or /dev/full is a failure, reported in one
// line naming the file, never a silent success.
#include <cstdio>
#include <string>
#include <string_view>

namespace te {

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // closes, if close() was not called (its failure then goes unreported)
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens `path` for writing from its start (created if absent, emptied if
  // not). False with "PATH: cannot write: why" in `error`.
  bool open(const std::string& path, std::string& error);
  bool isOpen() const { return file_ != nullptr; }
  const std::string& path() const { return path_; }
  // The stream to write to (buffered); nullptr when not open.
  std::FILE* stream() const { return file_; }
  // Writes `text`; false once any write has failed.
  bool write(std::string_view text);
  // Sends what is buffered to the file; false once any write has failed.
  bool flush();
  // Whether any write so far failed (the stream's error flag is seen too).
  bool failed();
  // The first failure, as "PATH: cannot write: why" ("" while none).
  std::string failure();
  // Flushes and closes; false with the first failure of any write, the flush
  // or the close in `error`.
  bool close(std::string& error);

 private:
  void noteFailure(int err);
  std::FILE* file_ = nullptr;
  std::string path_;
  int errno_ = 0;  // of the first failure, 0 while none
};

// Writes `data` as the whole content of `path`. A regular file (or a path
// not there yet) is written to a temporary file beside it and renamed over it
// only when every byte, the sync and the close went through, so a failed
// write leaves the old file as it was; a device or FIFO is written in place.
// False with "PATH: cannot write: why" in `error`.
bool writeWholeFile(const std::string& path, std::string_view data, std::string& error);

}  // namespace te
