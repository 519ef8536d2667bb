#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "engine/core/preferences.h"

namespace te {

// Kept in a file. Every write reaches the disk at once and atomically: the
// whole store goes to a temporary file in the same folder, is flushed, and
// replaces the old file by rename, so a crash leaves the old or the new file.
//
// At start-up the file is read only when it is a regular file of at most
// kMaxFileSize bytes holding a store of ours; anything else in its place (a
// folder, a FIFO, a device, a link to an endless file, a foreign or torn
// file) is set aside as "<file>.damaged" with one line and the store starts
// empty. An empty or missing file reads as empty without a word. Temporary
// files that an interrupted save left behind are removed. A folder that
// cannot be written is said once; the game plays on with its values in memory.
class FilePreferences : public MemoryPreferences {
 public:
  // Receives the one-line notices above (none when left empty).
  using Report = std::function<void(const std::string&)>;
  static constexpr size_t kMaxFileSize = 256 * 1024;

  explicit FilePreferences(std::string path, Report report = {});
  void setInt(const std::string& key, int32_t value) override;
  const std::string& path() const { return path_; }
  // False when the last write could not reach the disk (the value is kept in memory).
  bool lastWriteOk() const { return lastWriteOk_; }
  void reload();

  // Parses file contents; false for anything that is not a store of ours.
  static bool parse(const std::string& text, std::map<std::string, int32_t>& out);
  static std::string serialize(const std::map<std::string, int32_t>& values);

 private:
  void removeStaleTemporaries();
  void setAside(const std::string& why);
  void cannotSave(const std::string& why);
  std::string folder() const;

  std::string path_;
  Report report_;
  bool lastWriteOk_ = true;
  bool toldCannotSave_ = false;
};

// Where the preferences file lives: `dataDir` when given, else
// $XDG_DATA_HOME/tressidor, else ~/.local/share/tressidor.
std::string preferencesFolder(const std::string& dataDir);
// Creates the folder (and its parents) when missing.
bool ensureFolder(const std::string& folder);

}  // namespace te
