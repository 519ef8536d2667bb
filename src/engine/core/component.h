#pragma once
#include <cstdint>
#include <string>
#include <type_traits>

namespace te {

class Object;
class World;
struct Time;
struct InputState;

// Base of every scene component: the game's components and the engine's own
// parts (rigid body, colliders, meshes, sounds...). A component belongs to one
// object for its whole life.
class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  Object& object() const { return *object_; }
  World& world() const;
  const Time& time() const;
  // The play input (World::playInput): nothing while a menu holds it.
  const InputState& input() const;

  // The component's own switch. The callbacks below reach a component only
  // while it is enabled and its object is active in the hierarchy ("live").
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool live() const { return live_; }
  bool started() const { return started_; }

  // Registered type name ("Jogador", "RigidBody"...), set by the registry.
  const std::string& typeName() const { return typeName_; }

  // Lifecycle. start() runs once, before the first other callback, on the
  // first frame phase in which the component is live.
  virtual void start() {}
  virtual void update() {}
  virtual void fixedUpdate() {}
  virtual void lateUpdate() {}
  virtual void onContactStart(Object& /*other*/) {}
  virtual void onContactStay(Object& /*other*/) {}
  virtual void onContactEnd(Object& /*other*/) {}
  virtual void onLevelLoaded(int /*index*/) {}

  // Engine hooks: called when the component becomes live or stops being live
  // (activation, enabling, entering or leaving the world).
  virtual void onEnable() {}
  virtual void onDisable() {}
  // Called once the whole scene the component belongs to has been built and
  // its references resolved, before it goes live. Parts use it to prepare.
  virtual void onLoaded() {}

 // Which of fixedUpdate, update and lateUpdate a type overrides: the frame
  // calls only those (see callbackMaskOf).
  enum : uint8_t { kFixedUpdate = 1, kUpdate = 2, kLateUpdate = 4, kAllCallbacks = 7 };
  uint8_t callbacks() const { return callbacks_; }
  void setCallbacks(uint8_t mask) { callbacks_ = mask; }

 private:
  friend class Object;
  friend class World;
  friend class Registry;
  uint8_t callbacks_ = kAllCallbacks;
  Object* object_ = nullptr;
  bool enabled_ = true;
  bool live_ = false;
  bool started_ = false;
  bool runnable_ = false;  // live and started: the frame calls it
  bool pendingStart_ = false;
  std::string typeName_;
};

// The frame callbacks that type C overrides, known at compile time.
template <class C>
constexpr uint8_t callbackMaskOf() {
  uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&C::fixedUpdate), void (Component::*)()>) m |= Component::kFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&C::update), void (Component::*)()>) m |= Component::kUpdate;
  if constexpr (!std::is_same_v<decltype(&C::lateUpdate), void (Component::*)()>) m |= Component::kLateUpdate;
  return m;
}

}  // namespace te
