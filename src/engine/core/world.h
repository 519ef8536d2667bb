#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/input_state.h"
#include "engine/core/object.h"
#include "engine/core/scene_manager.h"
#include "engine/core/system.h"
#include "engine/core/time.h"

namespace te {

class Preferences;
class Platform;
class SceneBuilder;

// What every new world starts with until it is told otherwise: the builder of
// its scenes and a fresh device platform of its own. The program's
// composition root sets them once at start-up; a world without a builder
// refuses every scene.
struct WorldDefaults {
  SceneBuilder* sceneBuilder = nullptr;
  std::function<std::shared_ptr<Platform>()> makePlatform;
  static WorldDefaults& global();
};

// The running game world: objects, time, input, systems and services.
class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Time& time() { return time_; }
  const Time& time() const { return time_; }
  // What the devices report this frame; the UI systems answer menus from it.
  InputState& input() { return input_; }
  const InputState& input() const { return input_; }
  // What the scene's components read (Component::input): the devices, or,
  // while a menu holds the play input (the title menu), no key, finger, tap
  // or pointer, only the screen's size and the focus and quit facts. The
  // hold ends with a scene load.
  const InputState& playInput() const { return playHeld_ ? heldInput_ : input_; }
  void holdPlayInput(bool on);
  bool playInputHeld() const { return playHeld_; }
  Application& app() { return app_; }
  SceneManager& scenes() { return scenes_; }
  SceneBuilder* sceneBuilder() const { return sceneBuilder_; }
  void setSceneBuilder(SceneBuilder* b) { sceneBuilder_ = b; }

  Preferences& prefs() { return *prefs_; }
  void setPreferences(Preferences* p) { prefs_ = p; }
  Platform& platform() { return *platform_; }
  void setPlatform(Platform* p) { platform_ = p; }

  void setInputBackend(InputBackend* b) { inputBackend_ = b; }

  // --- systems ---
  template <class T>
  T& addSystem(std::unique_ptr<T> s) {
    T& ref = *s;
    if (ref.draws()) app_.drawn = true;
    systemIndex_[std::type_index(typeid(T))] = s.get();
    systems_.push_back(std::move(s));
    return ref;
  }
  template <class T>
  T* system() const {
    auto it = systemIndex_.find(std::type_index(typeid(T)));
    return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
  }
  const std::vector<std::unique_ptr<System>>& systems() const { return systems_; }

  // --- objects ---
  // Creates a live root object (or child of `parent`) at once.
  Object& create(std::string name, Object* parent = nullptr);
  // Takes over objects built elsewhere (by the scene loader) and brings
  // them to life. Parents must come before their children.
  void adopt(std::vector<std::unique_ptr<Object>> objects);
  // Destroys the object and its children at the end of the frame.
  void destroy(Object* o);
  std::vector<Object*> roots() const;
  const std::vector<std::unique_ptr<Object>>& objects() const { return objects_; }
  // Finds by path from a root: "Player/boneco/mao". First match in scene order.
  Object* find(std::string_view path) const;
  // The first object in scene order with this tag, active or not (from an
  // index the world keeps: no scan).
  Object* findWithTag(std::string_view tag) const;
  bool contains(const Object* o) const;
  // Counts transform writes to any object of this world (see
  // Object::transformVersion); lets systems skip a sync when nothing moved.
  uint64_t transformWrites() const { return transformWrites_; }
  // Watched objects (Object::watchMoves) whose transform was written since
  // the last call, each once, in the order of their first write; the list
  // starts over. A destroyed object leaves it. For the one system that
  // watches (the physics layer).
  void takeWatchedMoves(std::vector<Object*>& out);
  bool hasWatchedMoves() const { return !watchedMoves_.empty(); }

  // --- the frame ---
  // Runs one frame of `realDt` seconds in the order the engine guarantees:
  // input, start-ups, physics steps, updates, late updates, render, scene load.
  void frame(float realDt);
  // Scene load now (outside a frame): used at launch. Returns false with
  // the reason in `error` when the scene cannot be built; nothing changes then.
  bool loadSceneNow(const SceneSource& source, std::string& error);
  // With this on, a key of a scene's "settings" that no system looked up
  // refuses the scene (a misspelt "fogg" would otherwise change nothing).
  // For a world that has every system of the game; off by default, so a
  // world built with a few systems still loads the game's scenes.
  void setRefusesUnknownSettings(bool on) { refusesUnknownSettings_ = on; }
  bool refusesUnknownSettings() const { return refusesUnknownSettings_; }

  // Calls `fn` for every live, started component (a stable snapshot).
  void forEachLive(const std::function<void(Component&)>& fn);

  // Every component in the world whose type is exactly T (live or not), in
  // creation order: systems walk their own parts without scanning the rest.
  template <class T>
  const std::vector<Component*>& ofType() const {
    static const std::vector<Component*> none;
    auto it = byType_.find(std::type_index(typeid(T)));
    return it == byType_.end() ? none : it->second;
  }

  // Phases, exposed for tests that want to drive one step at a time.
  void runPendingStarts();

 private:
  friend class Object;
  friend class Component;
  friend class Tag;
  void componentLiveChanged(Component& c, bool live);
  void joinScene(Object& o);  // appends to the scene order and the tag index
  void retag(Object& o, const std::string& oldTag);
  void destroyNow(const std::vector<Object*>& doomed);
  void clearReferencesTo(const std::vector<Object*>& doomed);

  void refreshHeldInput();

  Time time_;
  InputState input_;
  InputState heldInput_;
  bool playHeld_ = false;
  Application app_;
  SceneManager scenes_;
  SceneBuilder* sceneBuilder_ = nullptr;
  Preferences* prefs_ = nullptr;
  Platform* platform_ = nullptr;
  InputBackend* inputBackend_ = nullptr;
  std::vector<std::unique_ptr<System>> systems_;
  std::unordered_map<std::type_index, System*> systemIndex_;
  std::vector<std::unique_ptr<Object>> objects_;
  // Objects by tag, each list in scene order (Object::order_).
  std::map<std::string, std::vector<Object*>, std::less<>> byTag_;
  uint64_t nextOrder_ = 1;
  void enlist(Component* c);
  std::vector<Component*> components_;  // every component, creation order
  std::vector<Component*> fixedList_, updateList_, lateList_;  // those with each callback
  std::unordered_map<std::type_index, std::vector<Component*>> byType_;
  std::vector<Component*> pendingStart_;
  std::vector<Object*> pendingDestroy_;
  double accumulator_ = 0;
  uint64_t transformWrites_ = 0;
  std::vector<Object*> watchedMoves_;
  bool refusesUnknownSettings_ = false;
  std::unique_ptr<Preferences> defaultPrefs_;
  std::shared_ptr<Platform> defaultPlatform_;
};

}  // namespace te
