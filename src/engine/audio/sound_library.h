#pragma once
// The game's sounds: one recipe file per clip name in the sounds folder
// (assets/sounds/<name>.json), parsed on first use and rendered once, either
// when first asked for or ahead of need on the library's own thread.
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/recipe.h"

namespace te {

class SoundLibrary {
 public:
  // The library of the asset folder (follows te::assetRoot()).
  static SoundLibrary& global();

  // A library over `folder`; an empty folder follows the asset root.
  explicit SoundLibrary(std::string folder = "");
  ~SoundLibrary();
  SoundLibrary(const SoundLibrary&) = delete;
  SoundLibrary& operator=(const SoundLibrary&) = delete;

  std::string folder() const;

  // True when `name` is a recipe that reads and parses. Otherwise false with
  // one line naming the recipe file, its line and field.
  bool check(const std::string& name, std::string& error);

  // The rendered clip (rendered once, then shared); nullptr with the reason.
  // Renders on the calling thread when nobody is rendering it yet, and
  // otherwise waits for the library's thread to finish it.
  std::shared_ptr<const Pcm> clip(const std::string& name, std::string* error = nullptr);

  enum class Readiness { Ready, Pending, Failed };
  // Never waits on a render: Ready with the clip in `out` once it is rendered,
  // Pending while the library's thread renders it (asked for here if need be),
  // Failed with the reason when it cannot be had.
  Readiness poll(const std::string& name, std::shared_ptr<const Pcm>& out, std::string* error = nullptr);
  // Asks the library's thread to render `name` ahead of its first use.
  void request(const std::string& name);

  // Every recipe name in the folder, sorted.
  std::vector<std::string> names() const;

  // Clips rendered and held now.
  int renderedCount() const;

  // Forgets every parsed recipe and rendered clip (a render under way finishes
  // into the forgotten entry).
  void clear();
  // Forgets the clips not named in `keep` (the samples of a voice still
  // playing one stay with the voice until it ends). A render under way is kept.
  void keepOnly(const std::set<std::string>& keep);

  // Clip names are plain: letters, digits, '_' and '-'.
  static bool plainClipName(const std::string& name);

 private:
  struct Entry {
    bool parsed = false;
    bool queued = false;     // waits for the library's thread
    bool rendering = false;  // a thread renders it now, outside the lock
    std::string error;  // parse or render fault, kept so it is reported each time
    SoundRecipe recipe;
    std::shared_ptr<const Pcm> pcm;
    bool needsRender() const { return parsed && !pcm && error.empty(); }
  };
  using Lock = std::unique_lock<std::mutex>;
  std::shared_ptr<Entry> entry(const std::string& name);  // with the lock held
  void render(Lock& lock, const std::string& name, Entry& e);  // lock held on entry and on return
  bool enqueue(const std::string& name, Entry& e);  // false when no thread can render it
  void work();

  std::string folder_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;  // a render finished, or work was queued
  std::string cachedFolder_;
  std::map<std::string, std::shared_ptr<Entry>> entries_;
  std::deque<std::string> queue_;
  std::thread worker_;
  bool workerFailed_ = false;  // no thread could be started: everything renders in place
  bool stopping_ = false;
};

}  // namespace te
