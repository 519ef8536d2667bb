/*
 * Turns a scene source into objects through the registry, then offers the scene's settings to the
 * world's systems one by one. The caller's object list is replaced only at the very end, so a
 * failed build returns false with an error and leaves that list untouched.
 */
#include "engine/scene/registry_scene_builder.h"

#include "engine/core/world.h"
#include "engine/scene/json.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"

namespace te {

bool RegistrySceneBuilder::build(World& world, const SceneSource& source,
                                 std::vector<std::unique_ptr<Object>>& objects, std::string& error) {
  SceneBuild build;
  if (!buildScene(source, registry_, build, error)) return false;
  for (auto& s : world.systems()) {
    std::string serr;
    if (!s->applySceneSettings(world, build.settings, serr)) {
      error = source.path + ":" + std::to_string(build.settings.line) + ": settings: " + serr;
      return false;
    }
  }
  // Has to follow the systems' turn: before it, keys they have yet to look at would be refused
  // too.
  if (world.refusesUnknownSettings())
    for (const JsonMember& m : build.settings.members)
      if (!m.second.looked) {
        error = source.path + ":" + std::to_string(m.second.line) + ": settings: unknown key " + oneLine(jsonQuote(m.first));
        return false;
      }
  objects = std::move(build.objects);
  return true;
}

void RegistrySceneBuilder::clearReferences(Component& c, const std::unordered_set<const Object*>& gone) {
  registry_.clearReferences(c, gone);
}

}  // namespace te
