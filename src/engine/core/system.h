#pragma once
#include <string>
#include <vector>

namespace te {

class World;
class Object;
class JsonValue;

// An engine service that takes part in the frame: physics, animation,
// rendering, audio. Systems run in the order they were added.
class System {
 public:
  virtual ~System() = default;
  // One physics step of `dt` seconds, after every component's fixedUpdate.
  virtual void fixedStep(World&, float /*dt*/) {}
  // After every component's update.
  virtual void afterUpdate(World&) {}
  // After every component's lateUpdate.
  virtual void afterLateUpdate(World&) {}
  // Draw, mix: the output stage of the frame.
  virtual void render(World&) {}
  // True for a system that draws the world: adding one marks the world's
  // run as drawn (`Application::drawn`).
  virtual bool draws() const { return false; }
  // A new scene's "settings" block; return false and fill `error` to refuse it.
  virtual bool applySceneSettings(World&, const JsonValue& /*settings*/, std::string& /*error*/) { return true; }
  // Objects about to be deleted (scene load or destroy).
  virtual void objectsDestroyed(World&, const std::vector<Object*>&) {}
};

}  // namespace te
