/*
 * Writes files in two ways: through a buffered stream that remembers its first failure, or as one
 * whole that replaces the old content. For the stream, open() resets the state, the first error is
 * kept as an errno value, and from then on write() and flush() refuse further work until close()
 * reports it. writeWholeFile() goes straight to descriptors instead.
 */
#include "engine/core/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace te {

namespace {

// An `err` of 0 becomes EIO, so the line names an error even when errno was left unset.
std::string cannotWrite(const std::string& path, int err) {
  return path + ": cannot write: " + std::strerror(err ? err : EIO);
}

// Writes all of `data` to `fd`; false with errno set on any failure.
bool writeAll(int fd, std::string_view data) {
  // The system may take fewer bytes than offered: if it takes 4 of 10, the next turn offers the
  // other 6.
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    // A zero return sets no errno, and trying again might loop forever.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    data.remove_prefix(size_t(n));
  }
  return true;
}

}  // namespace

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
}

bool OutputFile::open(const std::string& path, std::string& error) {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  path_ = path;
  errno_ = 0;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = cannotWrite(path, errno);
    return false;
  }
  file_ = ::fdopen(fd, "w");
  if (!file_) {
    // The message is built before the descriptor is closed, as that call may change errno.
    error = cannotWrite(path, errno);
    ::close(fd);
    return false;
  }
  return true;
}

void OutputFile::noteFailure(int err) {
  // Later failures are often consequences of the first, so they do not replace it.
  if (!errno_) errno_ = err ? err : EIO;
}

bool OutputFile::write(std::string_view text) {
  if (!file_ || errno_) return false;
  // Cleared first, so that a short write which sets no errno is noted as EIO and not as some older
  // error.
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) noteFailure(errno);
  return !errno_;
}

bool OutputFile::flush() {
  if (!file_ || errno_) return false;
  errno = 0;
  if (std::fflush(file_) != 0) noteFailure(errno);
  return !errno_;
}

bool OutputFile::failed() {
  // Catches writes made directly on stream(), which bypass write() and leave only the stream's
  // flag.
  if (file_ && !errno_ && std::ferror(file_)) noteFailure(errno);
  return errno_ != 0;
}

std::string OutputFile::failure() { return failed() ? cannotWrite(path_, errno_) : std::string(); }

bool OutputFile::close(std::string& error) {
  // A repeated close() gives the same result again, since errno_ outlives the stream.
  if (!file_) {
    if (errno_) error = cannotWrite(path_, errno_);
    return !errno_;
  }
  errno = 0;
  if (std::fflush(file_) != 0) noteFailure(errno);
  // Called for its side effect: the error flag is lost once fclose() runs.
  failed();
  errno = 0;
  if (std::fclose(file_) != 0) noteFailure(errno);
  file_ = nullptr;
  if (errno_) error = cannotWrite(path_, errno_);
  return !errno_;
}

bool writeWholeFile(const std::string& path, std::string_view data, std::string& error) {
  // Through a link, the file it names is the one replaced.
  std::string target = path;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    // A device, a FIFO (or a folder, which the open refuses): in place.
    int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return error = cannotWrite(path, errno), false;
    bool ok = writeAll(fd, data);
    // Saved before close() can overwrite it.
    int err = errno;
    if (::close(fd) != 0 && ok) ok = false, err = errno;
    if (!ok) error = cannotWrite(path, err);
    return ok;
  }
  // Beside the target, so that the rename stays within one file system; the process id keeps two
  // running games apart.
  std::string tmp = target + ".part" + std::to_string(::getpid());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return error = cannotWrite(path, errno), false;
  // Synced before the rename, so that the name does not come to stand for data not yet on disk.
  bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  int err = errno;
  if (::close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    ::unlink(tmp.c_str());
    error = cannotWrite(path, err);
  }
  return ok;
}

}  // namespace te
