/*
 * Keeps one shared entry per clip name, holding its parsed recipe and then its samples or the
 * reason there are none. Lookups go through entry(), which reads the recipe the first time; clip()
 * renders on the calling thread, while poll() and request() queue the name for the worker in
 * work(). One mutex guards entries, queue and flags, and render() releases it while it computes.
 * The condition variable tells the worker of queued names and clip() of finished renders.
 */
#include "engine/audio/sound_library.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/memory.h"
#include "engine/core/threads.h"
#include "engine/scene/loader.h"

namespace te {

SoundLibrary& SoundLibrary::global() {
  static SoundLibrary library;
  return library;
}

SoundLibrary::SoundLibrary(std::string folder) : folder_(std::move(folder)) {}

SoundLibrary::~SoundLibrary() {
  {
    // Set under the lock, so the worker cannot test its condition, miss the flag and then sleep
    // through the notification. The join waits for a render under way to finish.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

std::string SoundLibrary::folder() const { return folder_.empty() ? assetRoot() + "/sounds" : folder_; }

bool SoundLibrary::plainClipName(const std::string& n) { return isPlainAssetName(n); }

std::shared_ptr<SoundLibrary::Entry> SoundLibrary::entry(const std::string& name) {
  std::string dir = folder();
  // A library that follows the asset root drops its cache here once the root has changed.
  if (dir != cachedFolder_) {
    entries_.clear();
    queue_.clear();
    cachedFolder_ = dir;
  }
  auto it = entries_.find(name);
  if (it != entries_.end()) return it->second;
  auto made = std::make_shared<Entry>();
  Entry& e = *made;
  // Stored before the file is read, so a failure is remembered too: later lookups return the same
  // error without reading again until the entry is forgotten.
  entries_[name] = made;
  const std::string shown = "sounds/" + name + ".json";
  std::string text;
  // The name is checked before a path is built from it: "../x" stops at the second test and no
  // file is opened.
  if (name.empty()) {
    e.error = "empty: name one of the sounds in the sounds folder";
  } else if (!plainClipName(name)) {
    e.error = "'" + name + "' is not a plain clip name (letters, digits, '_' and '-')";
  } else if (!readTextFile(dir + "/" + name + ".json", text)) {
    e.error = "no sound named '" + name + "' (no recipe " + shown + ")";
  } else if (parseRecipe(text, shown, e.recipe, e.error)) {
    e.parsed = true;
  }
  return made;
}

// The caller must hold its own shared_ptr to the entry, since clear() may drop the map's while the
// lock is released.
void SoundLibrary::render(Lock& lock, const std::string& name, Entry& e) {
  e.rendering = true;
  lock.unlock();
  auto pcm = std::make_shared<Pcm>();
  std::string why;
  const bool ok = renderRecipe(e.recipe, *pcm, why);  // the recipe is not written once parsed
  lock.lock();
  e.rendering = false;
  if (ok) e.pcm = std::move(pcm);
  else e.error = "sounds/" + name + ".json: " + why;
  changed_.notify_all();
}

bool SoundLibrary::check(const std::string& name, std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto e = entry(name);
  if (!e->parsed) {
    error = e->error;
    return false;
  }
  return true;
}

std::shared_ptr<const Pcm> SoundLibrary::clip(const std::string& name, std::string* error) {
  Lock lock(mutex_);
  auto e = entry(name);
  // Waits only for a render already under way. A clip that is merely queued is rendered here, and
  // the worker later finds nothing left to do.
  changed_.wait(lock, [&] { return !e->rendering; });
  if (e->needsRender()) render(lock, name, *e);
  if (!e->pcm && error) *error = e->error;
  return e->pcm;
}

bool SoundLibrary::enqueue(const std::string& name, Entry& e) {
  if (e.queued || e.rendering) return true;
  if (!threadsAvailable()) workerFailed_ = true;
  // The thread starts with the first queued clip and stays joinable until the destructor, so it is
  // not started twice. Its first step is to wait for the mutex held here.
  if (!worker_.joinable() && !workerFailed_) {
    try {
      worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
      workerFailed_ = true;  // a platform without threads
    }
  }
  if (workerFailed_) return false;
  e.queued = true;
  queue_.push_back(name);
  changed_.notify_all();
  return true;
}

SoundLibrary::Readiness SoundLibrary::poll(const std::string& name, std::shared_ptr<const Pcm>& out,
                                           std::string* error) {
  Lock lock(mutex_);
  auto e = entry(name);
  if (e->needsRender() && !enqueue(name, *e)) render(lock, name, *e);
  out = e->pcm;
  if (out) return Readiness::Ready;
  // Still unrendered means queued or being rendered; a recipe that did not parse falls through to
  // Failed.
  if (e->needsRender()) return Readiness::Pending;
  if (error) *error = e->error;
  return Readiness::Failed;
}

void SoundLibrary::request(const std::string& name) {
  Lock lock(mutex_);
  auto e = entry(name);
  if (e->needsRender() && !enqueue(name, *e)) render(lock, name, *e);
}

void SoundLibrary::work() {
  Lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    // The longest clip first: it needs the most scratch, and renders while the
    // library holds the fewest clips (and a scene's music and ambience, the
    // long ones, play from its start).
    auto next = queue_.begin();
    double longest = -1;
    for (auto q = queue_.begin(); q != queue_.end(); ++q) {
      auto found = entries_.find(*q);
      const double length = found != entries_.end() && found->second->parsed ? recipeLength(found->second->recipe) : 0;
      // The strict comparison keeps equal lengths in queue order: of 3, 20 and 20 the first 20 is
      // taken.
      if (length > longest) {
        longest = length;
        next = q;
      }
    }
    std::string name = std::move(*next);
    queue_.erase(next);
    auto it = entries_.find(name);
    if (it == entries_.end()) continue;  // forgotten meanwhile
    std::shared_ptr<Entry> e = it->second;
    e->queued = false;
    // clip() may have rendered it, or be rendering it, since it was queued.
    if (e->needsRender() && !e->rendering) render(lock, name, *e);
    if (queue_.empty()) {
      // The renders' scratch (several times a clip's size) goes back to the system.
      lock.unlock();
      // Called without the lock so that callers are not held up; the loop tests the queue again
      // afterwards, so a name queued meanwhile is not missed.
      returnFreeMemory();
      lock.lock();
    }
  }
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
  queue_.clear();
}

void SoundLibrary::keepOnly(const std::set<std::string>& keep) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = entries_.begin(); it != entries_.end();) {
    // Keeping an entry under render lets later callers share that render instead of starting a
    // second.
    if (!keep.count(it->first) && !it->second->rendering)
      it = entries_.erase(it);  // a queued name no longer found is passed over
    else
      ++it;
  }
}

int SoundLibrary::renderedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  int n = 0;
  for (const auto& [name, e] : entries_) n += e->pcm != nullptr;
  return n;
}

}  // namespace te
