#include "engine/platform/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace te {

namespace {
constexpr const char* kHeader = "tressidor-preferences 1";

bool validKey(const std::string& k) {
  if (k.empty() || k.size() > 256) return false;
  for (char c : k)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f) return false;
  return true;
}

bool writeAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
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

int32_t MemoryPreferences::getInt(const std::string& key) const {
  auto it = values_.find(key);
  return it == values_.end() ? 0 : it->second;
}

FilePreferences::FilePreferences(std::string path) : path_(std::move(path)) { reload(); }

void FilePreferences::reload() {
  values_.clear();
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;
  std::stringstream ss;
  ss << in.rdbuf();
  std::map<std::string, int32_t> parsed;
  if (parse(ss.str(), parsed)) values_ = std::move(parsed);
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
    if (ended) return false;
    size_t sp = line.find(' ');
    if (sp == std::string::npos) return false;
    std::string key = line.substr(0, sp);
    std::string num = line.substr(sp + 1);
    if (num.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(num.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
    if (key == "end") {
      if (v != (long long)values.size()) return false;
      ended = true;
      continue;
    }
    if (!validKey(key) || values.count(key)) return false;
    values[key] = int32_t(v);
  }
  if (!ended) return false;
  out = std::move(values);
  return true;
}

std::string FilePreferences::serialize(const std::map<std::string, int32_t>& values) {
  std::string s = std::string(kHeader) + "\n";
  for (const auto& [k, v] : values) s += k + " " + std::to_string(v) + "\n";
  s += "end " + std::to_string(values.size()) + "\n";
  return s;
}

void FilePreferences::setInt(const std::string& key, int32_t value) {
  if (!validKey(key)) {
    lastWriteOk_ = false;
    return;
  }
  values_[key] = value;
  std::filesystem::path target(path_);
  std::string dir = target.parent_path().string();
  if (dir.empty()) dir = ".";
  ensureFolder(dir);
  std::string tmp = dir + "/." + target.filename().string() + ".tmp" + std::to_string(::getpid());
  std::string data = serialize(values_);
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    lastWriteOk_ = false;
    return;
  }
  bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(tmp.c_str(), path_.c_str()) == 0;
  if (!ok) {
    ::unlink(tmp.c_str());
  } else {
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  lastWriteOk_ = ok;
}

std::string preferencesFolder(const std::string& dataDir) {
  if (!dataDir.empty()) return dataDir;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return std::string(xdg) + "/tressidor";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.local/share/tressidor";
  return ".tressidor";
}

bool ensureFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return std::filesystem::is_directory(folder, ec);
}

}  // namespace te
