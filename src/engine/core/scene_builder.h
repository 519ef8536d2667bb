#pragma once
// How the world comes by a scene: the scene layer reads the scene's file and
// builds its objects; the world only takes over what it is handed.
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace te {

class Component;
class Object;
class World;
struct SceneSource;

class SceneBuilder {
 public:
  virtual ~SceneBuilder() = default;
  // Builds every object of `source` into `objects` (parents first) and hands
  // the scene's settings to the world's systems. On any fault returns false
  // with one line in `error`; the world's objects are left as they were.
  virtual bool build(World& world, const SceneSource& source, std::vector<std::unique_ptr<Object>>& objects,
                     std::string& error) = 0;
  // Empties the component's references to any of `gone`.
  virtual void clearReferences(Component& c, const std::unordered_set<const Object*>& gone) = 0;
};

}  // namespace te
