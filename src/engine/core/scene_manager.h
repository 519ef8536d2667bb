#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace te {

// Where a scene comes from: a file, or text held in memory (tests).
struct SceneSource {
  std::string name;      // "1", "Creditos", "Sandbox"...
  std::string path;      // file to read, or a display name for `text`
  std::string text;      // used when non-empty
  int index = -1;        // position in the build order, -1 when not in it
};

// Knows the scenes by name and queues load requests for the end of the frame.
class SceneManager {
 public:
  SceneManager();

  // The build order: the index of a name is its position (Intro 0, "1" 1, ...).
  void setBuildOrder(std::vector<std::string> names) { buildOrder_ = std::move(names); }
  int buildIndex(std::string_view name) const;

  // Folder holding <name>.json for scenes not registered explicitly.
  void setSceneFolder(std::string folder) { folder_ = std::move(folder); }
  const std::string& sceneFolder() const { return folder_; }
  // Serves `name` from another file (the sandbox standing in for a stage).
  void registerFile(const std::string& name, const std::string& path);
  // Serves `name` from text (test fixtures).
  void registerText(const std::string& name, const std::string& text);
  void clearRegistrations();

  // Finds a scene by name: false when no such scene exists.
  bool resolve(std::string_view name, SceneSource& out) const;

  // Requests a load at the end of the frame. An unknown name is refused with
  // one line on stderr (once per name in a run: game code asks again every
  // frame) and the current scene goes on. Requests for the scene
  // already requested in this frame, or for the scene loaded at the end of
  // the previous frame, are the same load.
  void load(std::string_view name);
  void loadSource(SceneSource source);

  const std::string& currentName() const { return current_.name; }
  int currentIndex() const { return current_.index; }
  const SceneSource& current() const { return current_; }
  bool hasPending() const { return pending_.has_value(); }
  std::optional<SceneSource> takePending(uint64_t frame);
  void setCurrent(const SceneSource& s, uint64_t frame);
  int loadsPerformed() const { return loads_; }
  // True the first time a scene of this name is refused: its one line is due.
  bool firstRefusal(std::string_view name);

 private:
  std::vector<std::string> buildOrder_;
  std::string folder_;
  std::map<std::string, SceneSource, std::less<>> registered_;
  std::optional<SceneSource> pending_;
  std::set<std::string, std::less<>> refused_;
  SceneSource current_;
  uint64_t lastLoadFrame_ = UINT64_MAX;
  uint64_t frame_ = 0;
  int loads_ = 0;
  friend class World;
};

}  // namespace te
