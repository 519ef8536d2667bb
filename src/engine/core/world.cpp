/*
 * Owns the objects and runs them one frame at a time: input, starts, fixed steps, updates, late
 * updates, output, then deletions and at most one scene load. Objects enter through create() or
 * adopt(). A component going live is queued by componentLiveChanged() and becomes runnable once
 * runPendingStarts() has started it. The callback, type and tag lists hold bare pointers, so
 * destroyNow() purges them before it frees the objects.
 */
#include "engine/core/world.h"

#include "engine/core/memory.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "engine/core/preferences.h"
#include "engine/core/scene_builder.h"

namespace te {

// Worlds read these in their constructor, so a change reaches only worlds built later.
WorldDefaults& WorldDefaults::global() {
  static WorldDefaults d;
  return d;
}

World::World()
    : sceneBuilder_(WorldDefaults::global().sceneBuilder),
      defaultPrefs_(std::make_unique<MemoryPreferences>()),
      defaultPlatform_(WorldDefaults::global().makePlatform ? WorldDefaults::global().makePlatform() : nullptr) {
  // Bare pointers to the defaults owned by this world; platform_ is null when no factory was set.
  prefs_ = defaultPrefs_.get();
  platform_ = defaultPlatform_.get();
}

World::~World() {
  // Components leave the world before anything is deleted, so that parts can
  // unregister from their systems while those still exist.
  std::vector<Object*> all;
  for (auto& o : objects_) all.push_back(o.get());
  destroyNow(all);
  systems_.clear();
}

Object& World::create(std::string name, Object* parent) {
  auto o = std::make_unique<Object>(std::move(name));
  Object& ref = *o;
  o->world_ = this;
  // Growing the vector moves only the owning pointers, so `ref` stays valid.
  objects_.push_back(std::move(o));
  joinScene(ref);
  if (parent) ref.setParent(parent, false);
  ref.refreshLive();
  return ref;
}

// Sorts a component into the lists of the callbacks it declares, so that frame() visits only
// those. typeid gives the dynamic type: byType_ files it under its exact class, not its bases.
void World::enlist(Component* c) {
  components_.push_back(c);
  if (c->callbacks_ & Component::kFixedUpdate) fixedList_.push_back(c);
  if (c->callbacks_ & Component::kUpdate) updateList_.push_back(c);
  if (c->callbacks_ & Component::kLateUpdate) lateList_.push_back(c);
  byType_[std::type_index(typeid(*c))].push_back(c);
}

// Works in passes: every object of the batch is registered before the first onLoaded(), and every
// onLoaded() has run before the first refreshLive(), so the hooks can already find the whole batch
// in the world.
void World::adopt(std::vector<std::unique_ptr<Object>> objs) {
  std::vector<Object*> added;
  for (auto& o : objs) {
    o->world_ = this;
    for (auto& c : o->components_) enlist(c.get());
    added.push_back(o.get());
    objects_.push_back(std::move(o));
    joinScene(*added.back());
  }
  for (Object* o : added)
    for (auto& c : o->components_) c->onLoaded();
  for (Object* o : added)
    if (!o->parent_) o->refreshLive();
}

// Only queues: the object goes on taking part until the end of the frame. destroyed_ is not set
// yet, so a second call queues it twice, which frame() sorts out.
void World::destroy(Object* o) {
  if (!o || o->destroyed_) return;
  pendingDestroy_.push_back(o);
}

std::vector<Object*> World::roots() const {
  std::vector<Object*> r;
  for (auto& o : objects_)
    if (!o->parent_) r.push_back(o.get());
  return r;
}

// For "A/B/C" the root is "A" and "B/C" is looked up below it. When one root named "A" lacks that
// path, the next root of the same name is tried.
Object* World::find(std::string_view path) const {
  size_t slash = path.find('/');
  std::string_view head = path.substr(0, slash);
  for (auto& o : objects_) {
    if (o->parent_ || o->name != head) continue;
    if (slash == std::string_view::npos) return o.get();
    if (Object* d = o->findDescendant(path.substr(slash + 1))) return d;
  }
  return nullptr;
}

void World::joinScene(Object& o) {
  // The number only grows, so appending keeps each tag list sorted, as the binary search in
  // retag() needs.
  o.order_ = nextOrder_++;
  byTag_[o.tag.str()].push_back(&o);  // the newest object comes last in scene order
}

// Expects `o` to be listed under `oldTag` and o.tag to hold the new tag already. The object keeps
// its place in scene order: with orders 2, 5 and 9 in the new list, order 6 goes between 5 and 9.
void World::retag(Object& o, const std::string& oldTag) {
  if (auto it = byTag_.find(oldTag); it != byTag_.end()) {
    auto& list = it->second;
    list.erase(std::find(list.begin(), list.end(), &o));
    if (list.empty()) byTag_.erase(it);
  }
  auto& list = byTag_[o.tag.str()];
  list.insert(std::lower_bound(list.begin(), list.end(), &o,
                               [](const Object* a, const Object* b) { return a->order_ < b->order_; }),
              &o);
}

// Gives the earliest object in scene order, live or not. front() relies on emptied lists being
// removed from byTag_.
Object* World::findWithTag(std::string_view tag) const {
  auto it = byTag_.find(tag);
  return it == byTag_.end() ? nullptr : it->second.front();
}

void World::takeWatchedMoves(std::vector<Object*>& out) {
  out.clear();
  out.swap(watchedMoves_);
  // With the flag cleared, the object can be listed again at its next move.
  for (Object* o : out) o->moveListed_ = false;
}

// Compares addresses without reading through `o`, so a pointer to an object already deleted may be
// asked about.
bool World::contains(const Object* o) const {
  for (auto& p : objects_)
    if (p.get() == o) return true;
  return false;
}

void World::componentLiveChanged(Component& c, bool live) {
  c.live_ = live;
  // A component that was started before runs again at once; a new one has to wait for
  // runPendingStarts(), so its onEnable() comes before its start().
  c.runnable_ = live && c.started_;
  if (live) {
    if (!c.started_ && !c.pendingStart_) {
      c.pendingStart_ = true;
      pendingStart_.push_back(&c);
    }
    c.onEnable();
  } else {
    c.onDisable();
  }
}

void World::runPendingStarts() {
  // Starting may activate further objects; they start in this same pass.
  while (!pendingStart_.empty()) {
    std::vector<Component*> batch;
    // start() may queue more components, which would disturb a loop over pendingStart_ itself.
    batch.swap(pendingStart_);
    for (Component* c : batch) {
      c->pendingStart_ = false;
      if (c->started_) continue;
      if (!c->live_) continue;  // will be queued again when it goes live
      // Set before start(), so that a component switched off and on again inside it is not queued
      // a second time.
      c->started_ = true;
      c->runnable_ = c->live_;
      c->start();
    }
  }
}

void World::forEachLive(const std::function<void(Component&)>& fn) {
  // The count is taken first and the loop goes by index, because `fn` may add components: the
  // vector may then move, and the new ones are not visited.
  size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c->live_ && c->started_) fn(*c);
  }
}

void World::holdPlayInput(bool on) {
  playHeld_ = on;
  // Refreshed at once, so that no state from an earlier hold is seen before the next frame.
  if (on) refreshHeldInput();
}

void World::refreshHeldInput() {
  // Whatever is not copied below stays at its default, so play sees no other input while held.
  heldInput_ = InputState{};
  heldInput_.screenWidth = input_.screenWidth;
  heldInput_.screenHeight = input_.screenHeight;
  heldInput_.quitRequested = input_.quitRequested;
  heldInput_.focusLost = input_.focusLost;
  heldInput_.touchSeen = input_.touchSeen;
}

void World::frame(float realDt) {
  if (realDt < 0) realDt = 0;
  // A hitch of 2 seconds counts as a third of a second, which bounds the number of physics steps
  // that follow.
  time_.unscaledDt = std::min(realDt, Time::kMaxFrameDt);
  time_.frameDt = app_.suspended ? 0.f : time_.unscaledDt * time_.timeScale;
  time_.inFixedStep = false;
  // loadSource() compares this number with the frame of the last load.
  scenes_.frame_ = time_.frame;

  // 1. Input.
  input_.beginFrame();
  if (inputBackend_) inputBackend_->poll(input_, time_.unscaledSinceStart, time_.frame);
  input_.noteTouchOrKeys();
  if (playHeld_) refreshHeldInput();

  // 2. Start-ups.
  runPendingStarts();

  // 3. Physics steps at the fixed interval.
  accumulator_ += double(time_.frameDt);
  const double fixed = double(time_.fixedInterval);
  // With an interval of 0.02, a frame of 0.05 runs two steps and leaves about 0.01 for the next
  // frame. The small tolerance keeps rounding from delaying a step that is due; it can leave a
  // tiny negative rest, which is set to 0 after the loop.
  while (time_.frameDt > 0 && accumulator_ + 1e-7 >= fixed) {
    accumulator_ -= fixed;
    time_.inFixedStep = true;
    // Components that went live in the previous step start before this one.
    runPendingStarts();
    // Components added during the loop wait for the next step.
    size_t n = fixedList_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = fixedList_[i];
      if (c->runnable_) c->fixedUpdate();
    }
    for (auto& s : systems_) s->fixedStep(*this, time_.fixedInterval);
    time_.inFixedStep = false;
  }
  if (accumulator_ < 0) accumulator_ = 0;

  // 4. Frame updates, then late updates.
  runPendingStarts();
  {
    size_t n = updateList_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = updateList_[i];
      if (c->runnable_) c->update();
    }
  }
  for (auto& s : systems_) s->afterUpdate(*this);
  runPendingStarts();
  {
    size_t n = lateList_.size();
    for (size_t i = 0; i < n; ++i) {
      Component* c = lateList_[i];
      if (c->runnable_) c->lateUpdate();
    }
  }
  for (auto& s : systems_) s->afterLateUpdate(*this);

  // 5. Output.
  for (auto& s : systems_) s->render(*this);

  // Clocks advance after the output, so the callbacks above see the time at which the frame began.
  time_.sinceStart += time_.frameDt;
  time_.unscaledSinceStart += time_.unscaledDt;

  // Objects destroyed during the frame.
  if (!pendingDestroy_.empty()) {
    std::vector<Object*> doomed;
    std::unordered_set<Object*> seen;
    std::vector<Object*> stack(pendingDestroy_.begin(), pendingDestroy_.end());
    pendingDestroy_.clear();
    while (!stack.empty()) {
      Object* o = stack.back();
      stack.pop_back();
      // An object may be queued twice, or both by itself and through its parent; it is gathered
      // once.
      if (!seen.insert(o).second) continue;
      doomed.push_back(o);
      for (Object* c : o->children_) stack.push_back(c);
    }
    destroyNow(doomed);
  }

  // 6. Scene load requested during the frame.
  if (auto pending = scenes_.takePending(time_.frame)) {
    std::string error;
    // The load is tried on each request; only the message is limited to the first failure of a
    // name.
    if (!loadSceneNow(*pending, error) && scenes_.firstRefusal(pending->name))
      std::fprintf(stderr, "tressidor: %s; staying in '%s'\n", error.c_str(), scenes_.currentName().c_str());
  }
  ++time_.frame;
}

// Doomed objects are skipped, as their own references go with them.
void World::clearReferencesTo(const std::vector<Object*>& doomed) {
  if (!sceneBuilder_) return;
  std::unordered_set<const Object*> gone(doomed.begin(), doomed.end());
  for (auto& o : objects_) {
    if (gone.count(o.get())) continue;
    for (auto& c : o->components_) sceneBuilder_->clearReferences(*c, gone);
  }
}

// `doomed` has to hold whole subtrees, children included, as the callers here provide. The order
// matters: the disable hooks, the systems and the reference clearing all need the objects still in
// memory, so freeing comes last.
void World::destroyNow(const std::vector<Object*>& doomed) {
  if (doomed.empty()) return;
  std::unordered_set<Object*> gone(doomed.begin(), doomed.end());
  // Take them out of the live set first (children first).
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    Object* o = *it;
    o->destroyed_ = true;
    for (auto& c : o->components_)
      if (c->live_) componentLiveChanged(*c, false);
  }
  for (auto& s : systems_) s->objectsDestroyed(*this, doomed);
  clearReferencesTo(doomed);
  // Detach survivors parented under doomed objects, and doomed objects from survivors.
  for (Object* o : doomed) {
    // True only at the top of a doomed subtree; links inside it need no care, since both ends go.
    if (o->parent_ && !gone.count(o->parent_)) {
      auto& sib = o->parent_->children_;
      sib.erase(std::remove(sib.begin(), sib.end(), o), sib.end());
      o->parent_ = nullptr;
    }
  }
  watchedMoves_.erase(std::remove_if(watchedMoves_.begin(), watchedMoves_.end(),
                                     [&](Object* o) { return gone.count(o) > 0; }),
                      watchedMoves_.end());
  auto isGone = [&](Component* c) { return gone.count(&c->object()) > 0; };
  for (auto* list : {&components_, &fixedList_, &updateList_, &lateList_})
    list->erase(std::remove_if(list->begin(), list->end(), isGone), list->end());
  for (auto& [type, list] : byType_) list.erase(std::remove_if(list.begin(), list.end(), isGone), list.end());
  pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                     [&](Component* c) { return gone.count(&c->object()); }),
                      pendingStart_.end());
  std::unordered_set<std::string_view> tags;
  for (Object* o : doomed) tags.insert(o->tag.str());
  // The keys are copied, because each is erased from byTag_ only after the sweep.
  std::vector<std::string> emptied;
  for (std::string_view t : tags) {
    auto it = byTag_.find(t);
    if (it == byTag_.end()) continue;
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(), [&](Object* o) { return gone.count(o) > 0; }), list.end());
    if (list.empty()) emptied.push_back(it->first);
  }
  for (const std::string& t : emptied) byTag_.erase(t);
  // This frees the objects. The filters above read through each component to its object, so they
  // must run earlier.
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [&](const std::unique_ptr<Object>& o) { return gone.count(o.get()); }),
                 objects_.end());
}

bool World::loadSceneNow(const SceneSource& source, std::string& error) {
  if (!sceneBuilder_) {
    error = source.path + ": no scene builder: the scene layer was not set up";
    return false;
  }
  std::vector<std::unique_ptr<Object>> built;
  // Built before anything is removed, so a faulty scene leaves the running one in place.
  if (!sceneBuilder_->build(*this, source, built, error)) return false;
  // Everything not marked to survive goes.
  std::vector<Object*> doomed;
  for (auto& o : objects_) {
    Object* r = o.get();
    while (r->parent_) r = r->parent_;
    // The root decides for its whole tree: a child's own flag is not looked at.
    if (!r->survives_) doomed.push_back(o.get());
  }
  std::vector<Object*> ordered;  // parents before children
  {
    std::unordered_set<Object*> set(doomed.begin(), doomed.end());
    std::unordered_set<Object*> placed;
    std::vector<Object*> up;  // without recursion: the depth is the scene data's
    for (Object* o : doomed) {
      up.clear();
      // For C under B under A, with C met first, the climb gathers C, B, A and the reverse walk
      // places A, B, C. It stops at an ancestor already placed, so nothing is listed twice.
      // destroyNow() walks this list backwards and so disables children first.
      for (Object* q = o; q && set.count(q) && !placed.count(q); q = q->parent_) up.push_back(q);
      for (auto it = up.rbegin(); it != up.rend(); ++it) {
        placed.insert(*it);
        ordered.push_back(*it);
      }
    }
  }
  destroyNow(ordered);
  // Listed before adopt() adds the new objects, which would otherwise be notified twice.
  std::vector<Object*> survivors;
  for (auto& o : objects_) survivors.push_back(o.get());
  // The new scene does not inherit the old one's unspent fraction of a physics step.
  accumulator_ = 0;
  playHeld_ = false;
  // Set before adopt(), so that the hooks it runs already see the new scene as current.
  scenes_.setCurrent(source, time_.frame);
  std::vector<Object*> added;
  for (auto& o : built) added.push_back(o.get());
  adopt(std::move(built));
  // It is -1 for a scene outside the build order. New components get this call before their
  // start(), which waits for the next frame.
  int index = source.index;
  // The notification reaches live components of the survivors and the new scene.
  for (Object* o : survivors)
    for (auto& c : o->components_)
      if (c->live_) c->onLevelLoaded(index);
  for (Object* o : added)
    for (auto& c : o->components_)
      if (c->live_) c->onLevelLoaded(index);
  // What the old scene and the loader's scratch held goes back to the system.
  returnFreeMemory();
  return true;
}

}  // namespace te
