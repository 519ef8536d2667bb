/*
 * Turns scene names into sources and holds at most one load request until the world collects it.
 * load() resolves a name and passes it to loadSource(), takePending() empties the slot at the end
 * of the frame, and setCurrent() records what was loaded. The frame numbers kept by the last two
 * let loadSource() drop repeated requests.
 */
#include "engine/core/scene_manager.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/asset_names.h"

namespace te {

SceneManager::SceneManager() : buildOrder_{"Intro", "1", "2", "3", "Creditos"} {}

int SceneManager::buildIndex(std::string_view name) const {
  for (size_t i = 0; i < buildOrder_.size(); ++i)
    if (buildOrder_[i] == name) return int(i);
  return -1;
}

void SceneManager::registerFile(const std::string& name, const std::string& path) {
  // The index is fixed here: a later setBuildOrder() does not change it for names already
  // registered.
  registered_[name] = SceneSource{name, path, "", buildIndex(name)};
}

void SceneManager::registerText(const std::string& name, const std::string& text) {
  registered_[name] = SceneSource{name, "<" + name + ">", text, buildIndex(name)};
}

void SceneManager::clearRegistrations() { registered_.clear(); }

bool SceneManager::resolve(std::string_view name, SceneSource& out) const {
  // A registration wins over a file of the same name in the folder.
  auto it = registered_.find(name);
  if (it != registered_.end()) {
    out = it->second;
    return true;
  }
  // Scene names never become paths outside the scene folder.
  if (!isPlainAssetName(name) || folder_.empty()) return false;
  std::string path = folder_ + "/" + std::string(name) + ".json";
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  out = SceneSource{std::string(name), path, "", buildIndex(name)};
  return true;
}

void SceneManager::load(std::string_view name) {
  SceneSource src;
  if (!resolve(name, src)) {
    if (firstRefusal(name))
      std::fprintf(stderr, "tressidor: no scene named '%.*s'; staying in '%s'\n", int(name.size()), name.data(),
                   current_.name.c_str());
    return;
  }
  loadSource(std::move(src));
}

bool SceneManager::firstRefusal(std::string_view name) {
  return refused_.emplace(name).second;
}

void SceneManager::loadSource(SceneSource source) {
  if (pending_ && pending_->name == source.name) return;
  // A scene loaded at the end of frame 7 ignores requests for itself in frame 8 and accepts them
  // from frame 9. Without the UINT64_MAX test the sum would wrap to 0 and match frame 0.
  if (lastLoadFrame_ != UINT64_MAX && frame_ == lastLoadFrame_ + 1 && current_.name == source.name) return;
  // A request for a different scene replaces the one waiting.
  pending_ = std::move(source);
}

std::optional<SceneSource> SceneManager::takePending(uint64_t frame) {
  frame_ = frame;
  auto p = std::move(pending_);
  // A moved-from optional still counts as holding a value.
  pending_.reset();
  return p;
}

void SceneManager::setCurrent(const SceneSource& s, uint64_t frame) {
  current_ = s;
  current_.text.clear();
  lastLoadFrame_ = frame;
  ++loads_;
}

}  // namespace te
