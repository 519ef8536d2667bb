/*
 * Looks up sound recipes by clip name, caching the parse result and the rendered samples. Both
 * check() and clip() take the mutex and go through entry(), which reads and parses a recipe on the
 * first request for its name; clip() then renders it on demand. Faults are cached like successes,
 * so a bad name or recipe keeps giving the same message until clear() or a change of folder
 * empties the cache.
 */
#include "engine/audio/sound_library.h"

#include <algorithm>
#include <filesystem>

#include "engine/scene/loader.h"

namespace te {

SoundLibrary& SoundLibrary::global() {
  static SoundLibrary library;
  return library;
}

SoundLibrary::SoundLibrary(std::string folder) : folder_(std::move(folder)) {}

std::string SoundLibrary::folder() const { return folder_.empty() ? assetRoot() + "/sounds" : folder_; }

bool SoundLibrary::plainClipName(const std::string& n) { return isPlainAssetName(n); }

// The caller must hold the mutex, and the reference lasts only until the map is next cleared. An
// empty folder_ follows the asset root, so a changed root drops entries read from the old one.
SoundLibrary::Entry& SoundLibrary::entry(const std::string& name) {
  std::string dir = folder();
  if (dir != cachedFolder_) {
    entries_.clear();
    cachedFolder_ = dir;
  }
  auto it = entries_.find(name);
  if (it != entries_.end()) return it->second;
  Entry& e = entries_[name];
  const std::string shown = "sounds/" + name + ".json";
  std::string text;
  if (name.empty()) {
    e.error = "empty: name one of the sounds in the sounds folder";
  } else if (!plainClipName(name)) {
    e.error = "'" + name + "' is not a plain clip name (letters, digits, '_' and '-')";
  } else if (!readTextFile(dir + "/" + name + ".json", text)) {
    e.error = "no sound named '" + name + "' (no recipe " + shown + ")";
  } else if (parseRecipe(text, shown, e.recipe, e.error)) {
    e.parsed = true;
  }
  return e;
}

bool SoundLibrary::check(const std::string& name, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  Entry& e = entry(name);
  if (!e.parsed) {
    error = e.error;
    return false;
  }
  return true;
}

std::shared_ptr<const Pcm> SoundLibrary::clip(const std::string& name, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  Entry& e = entry(name);
  // Rendering is tried once: a failure fills e.error, which blocks further attempts, while parsed
  // stays true, so check() still accepts the name.
  if (e.parsed && !e.pcm && e.error.empty()) {
    auto pcm = std::make_shared<Pcm>();
    std::string why;
    if (renderRecipe(e.recipe, *pcm, why)) e.pcm = std::move(pcm);
    else e.error = "sounds/" + name + ".json: " + why;
  }
  if (!e.pcm && error) *error = e.error;
  return e.pcm;
}

std::vector<std::string> SoundLibrary::names() const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(folder(), ec)) {
    if (!f.is_regular_file(ec) || f.path().extension() != ".json") continue;
    std::string stem = f.path().stem().string();
    if (plainClipName(stem)) out.push_back(stem);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void SoundLibrary::clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
}

int SoundLibrary::renderedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& [name, e] : entries_) n += e.pcm != nullptr;
  return n;
}

}  // namespace te
