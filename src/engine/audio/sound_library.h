#pragma once
// The game's sounds: one recipe file per clip name in the sounds folder
// (assets/sounds/<name>.json), parsed on first use and rendered once.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/audio/recipe.h"

namespace te {

class SoundLibrary {
 public:
  // The library of the asset folder (follows te::assetRoot()).
  static SoundLibrary& global();

  // A library over `folder`; an empty folder follows the asset root.
  explicit SoundLibrary(std::string folder = "");

  std::string folder() const;

  // True when `name` is a recipe that reads and parses. Otherwise false with
  // one line naming the recipe file, its line and field.
  bool check(const std::string& name, std::string& error);

  // The rendered clip (rendered once, then shared); nullptr with the reason.
  std::shared_ptr<const Pcm> clip(const std::string& name, std::string* error = nullptr);

  // Every recipe name in the folder, sorted.
  std::vector<std::string> names() const;

  // Clips rendered and held now.
  int renderedCount() const;

  // Forgets every parsed recipe and rendered clip.
  void clear();

  // Clip names are plain: letters, digits, '_' and '-'.
  static bool plainClipName(const std::string& name);

 private:
  struct Entry {
    bool parsed = false;
    std::string error;  // parse or render fault, kept so it is reported each time
    SoundRecipe recipe;
    std::shared_ptr<const Pcm> pcm;
  };
  Entry& entry(const std::string& name);  // with the lock held

  std::string folder_;
  mutable std::mutex mutex_;
  std::string cachedFolder_;
  std::map<std::string, Entry> entries_;
};

}  // namespace te
