/*
 * Keeps integer settings in memory and mirrors them to a small text file. Construction prepares
 * the folder, clears old temporaries and then loads the file through `parse`; content that is
 * refused is moved aside and the store stays empty. `setInt` changes the map first and then
 * rewrites the whole file: write to a temporary, flush, rename, flush the folder. That order is
 * what keeps a half-written file from taking the real name. Disk failures show in `lastWriteOk_`
 * and in a single notice, while the value in memory stands.
 */
#include "engine/platform/preferences.h"

#include "engine/platform/storage.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace te {

namespace {
constexpr const char* kHeader = "tressidor-preferences 1";

// A space or line break in a key would break the "key value" line format, so `setInt` and `parse`
// both refuse such keys.
bool validKey(const std::string& k) {
  if (k.empty() || k.size() > 256) return false;
  for (char c : k)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  return true;
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from `done`. On failure errno
    // is left for the caller to report.
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += size_t(n);
  }
  return true;
}
}  // namespace

FilePreferences::FilePreferences(std::string path, Report report)
    : path_(std::move(path)), report_(std::move(report)) {
  std::string dir = folder();
  if (!ensureFolder(dir)) {
    cannotSave("the folder cannot be made");
  } else if (::access(dir.c_str(), W_OK) != 0) {
    cannotSave(std::strerror(errno));
  } else {
    removeStaleTemporaries();
  }
  reload();
}

std::string FilePreferences::folder() const {
  std::string dir = std::filesystem::path(path_).parent_path().string();
  return dir.empty() ? "." : dir;
}

void FilePreferences::cannotSave(const std::string& why) {
  if (toldCannotSave_) return;
  // Set even when there is no `report_`, and shared by start-up and saving, so a disk that stays
  // full does not repeat the notice at each `setInt`.
  toldCannotSave_ = true;
  if (report_)
    report_("cannot save settings in '" + folder() + "' (" + why + "); playing on with them kept in memory");
}

void FilePreferences::removeStaleTemporaries() {
  // A save killed between writing its temporary file and the rename leaves
  // ".<name>.tmp<pid>" behind. A save in progress holds a lock on its file
  // (released by the system when the saver dies), so whatever can be locked
  // is left over, whatever process now has that number.
  std::string prefix = "." + std::filesystem::path(path_).filename().string() + ".tmp";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    // Only digits may follow the prefix: for "prefs", ".prefs.tmp42" is a candidate and
    // ".prefs.tmp42x" is left alone.
    if (name.find_first_not_of("0123456789", prefix.size()) != std::string::npos) continue;
    // Opening must neither wait on a FIFO nor follow a link to some other file.
    int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) continue;
    // LOCK_NB makes the attempt fail at once while another process holds the lock, and that file
    // stays.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
    ::close(fd);
  }
}

void FilePreferences::setAside(const std::string& why) {
  // Kept for whoever wants to look at it; the next save writes a fresh file.
  std::string aside = path_ + ".damaged";
  std::error_code ec;
  // Tries ".damaged", then "-1" up to "-99". `symlink_status` does not follow links, so a dangling
  // link also counts as a taken name.
  for (int n = 1; std::filesystem::symlink_status(aside, ec).type() != std::filesystem::file_type::not_found && n < 100;
       ++n)
    aside = path_ + ".damaged-" + std::to_string(n);
  bool moved = ::rename(path_.c_str(), aside.c_str()) == 0;
  if (report_)
    report_("settings file '" + path_ + "' " + why + (moved ? "; set aside as '" + aside + "'" : "; it cannot be moved") +
            ", starting with default settings");
}

void FilePreferences::reload() {
  values_.clear();
  // O_NONBLOCK: a FIFO in the file's place must not hang the start.
  int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A missing file or folder is the normal first start and leaves the store empty without a
    // notice.
    if (errno != ENOENT && errno != ENOTDIR) setAside(std::string("cannot be opened (") + std::strerror(errno) + ")");
    return;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    setAside(S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file");
    return;
  }
  // Read at most one byte beyond the limit: a file that grows meanwhile is
  // caught too, and nothing endless is ever read.
  std::string text(kMaxFileSize + 1, '\0');
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::read(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  ::close(fd);
  text.resize(done);
  // The limit is 262144 bytes: a file of exactly that size passes, while one more byte fills the
  // buffer and is refused as larger than 256 KB.
  if (done > kMaxFileSize) return setAside("is larger than " + std::to_string(kMaxFileSize / 1024) + " KB");
  if (text.empty()) return;
  std::map<std::string, int32_t> parsed;
  if (!parse(text, parsed)) return setAside("is damaged or not a settings file");
  values_ = std::move(parsed);
}

bool FilePreferences::parse(const std::string& text, std::map<std::string, int32_t>& out) {
  // Format: a header line, then "key value" lines, then "end <count>".
  // The trailer makes a truncated file recognisable.
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return false;
  std::map<std::string, int32_t> values;
  bool ended = false;
  while (std::getline(in, line)) {
    // Nothing may follow the trailer, not even an empty line.
    if (ended) return false;
    size_t sp = line.find(' ');
    if (sp == std::string::npos) return false;
    std::string key = line.substr(0, sp);
    std::string num = line.substr(sp + 1);
    if (num.empty()) return false;
    char* end = nullptr;
    // `strtoll` reports overflow only through errno, which has to be cleared first.
    errno = 0;
    long long v = std::strtoll(num.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    if (key == "end") {
      // The count catches lost lines: two entries followed by "end 3" are refused.
      if (v != (long long)values.size()) return false;
      ended = true;
      continue;
    }
    if (!validKey(key) || values.count(key)) return false;
    values[key] = int32_t(v);
  }
  if (!ended) return false;
  // `out` is written only here, so a failed parse leaves the caller's map as it was.
  out = std::move(values);
  return true;
}

// The map {a: 1, b: -2} becomes the header, "a 1", "b -2" and "end 2", in key order.
std::string FilePreferences::serialize(const std::map<std::string, int32_t>& values) {
  std::string s = std::string(kHeader) + "\n";
  for (const auto& [k, v] : values) s += k + " " + std::to_string(v) + "\n";
  s += "end " + std::to_string(values.size()) + "\n";
  return s;
}

void FilePreferences::setInt(const std::string& key, int32_t value) {
  if (!validKey(key)) {
    // A refused key is not kept in memory either, and no notice is given.
    lastWriteOk_ = false;
    return;
  }
  values_[key] = value;
  std::filesystem::path target(path_);
  std::string dir = target.parent_path().string();
  if (dir.empty()) dir = ".";
  ensureFolder(dir);
  // The temporary sits beside the target because rename cannot cross file systems. The process
  // number keeps two running games from writing the same one: "saves/prefs" in process 42 uses
  // "saves/.prefs.tmp42".
  std::string tmp = dir + "/." + target.filename().string() + ".tmp" + std::to_string(::getpid());
  std::string data = serialize(values_);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    lastWriteOk_ = false;
    cannotSave(std::strerror(errno));
    return;
  }
  ::flock(fd, LOCK_EX);  // marks the save in progress (see removeStaleTemporaries)
  int why = 0;
  // Without the flush before the rename, a power loss could leave the new name on data that never
  // reached the disk.
  bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  if (!ok) why = errno;
  // Closing can still report a write error. `why` keeps the first failure, since later calls may
  // change errno.
  if (::close(fd) != 0 && ok) ok = false, why = errno;
  if (ok && ::rename(tmp.c_str(), path_.c_str()) != 0) ok = false, why = errno;
  if (!ok) {
    // The old file stays as it was.
    ::unlink(tmp.c_str());
    cannotSave(std::strerror(why));
  } else {
    persistFolder(dir);
  }
  lastWriteOk_ = ok;
}

std::string preferencesFolder(const std::string& dataDir) {
  if (!dataDir.empty()) return dataDir;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, so the folder does not depend on where the game was
  // started.
  if (xdg && *xdg == '/') return std::string(xdg) + "/tressidor";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/tressidor";
  return ".tressidor";
}

bool ensureFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // `create_directories` returns false for a folder that already exists, so the result comes from
  // looking at the path itself. Errors end as false, not as exceptions.
  return std::filesystem::is_directory(folder, ec);
}

}  // namespace te
