/*
 * Fills the process-wide registry with the engine's parts and then the game's, and sets the
 * defaults for new worlds, so it has to run before a world is made.
 */
#include "app/registration.h"

#include <memory>

#include "engine/animation/register_animation.h"
#include "engine/audio/register_audio.h"
#include "engine/core/world.h"
#include "engine/physics/register_physics.h"
#include "engine/platform/platform.h"
#include "engine/render/register_render.h"
#include "engine/scene/registry.h"
#include "engine/scene/registry_scene_builder.h"
#include "engine/ui/register_ui.h"
#include "game/game.h"

namespace tressidor {

void registerAllParts() {
  te::Registry& r = te::Registry::global();
  // Parts that point at other parts come after them (a JointFollower's
  // ClipAnimation, a game component's RigidBody).
  te::registerPhysics(r);
  te::registerRender(r);
  te::registerUi(r);
  te::registerAudio(r);
  te::registerAnimation(r);
  registerGameTypes(r);

  // Static because the defaults keep its address after this function returns; a later call hands
  // over the same builder again.
  static te::RegistrySceneBuilder builder(r);
  te::WorldDefaults& defaults = te::WorldDefaults::global();
  defaults.sceneBuilder = &builder;
  defaults.makePlatform = [] { return std::make_shared<te::Platform>(); };
}

}  // namespace tressidor
