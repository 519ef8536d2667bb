#pragma once
#include "engine/core/scene_builder.h"

namespace te {

class Registry;

// Builds scenes from their JSON files with the parts of a registry, and hands
// each scene's "settings" block to the world's systems.
class RegistrySceneBuilder : public SceneBuilder {
 public:
  explicit RegistrySceneBuilder(const Registry& registry) : registry_(registry) {}
  bool build(World& world, const SceneSource& source, std::vector<std::unique_ptr<Object>>& objects,
             std::string& error) override;
  void clearReferences(Component& c, const std::unordered_set<const Object*>& gone) override;

 private:
  const Registry& registry_;
};

}  // namespace te
