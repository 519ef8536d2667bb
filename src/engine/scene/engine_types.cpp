#include "engine/scene/engine_types.h"

#include "engine/animation/animation.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/render/parts.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace te {


void registerEngineTypes(Registry& r) {
  r.add<RigidBody>("RigidBody")
      .field("mass", &RigidBody::mass)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("useGravity", &RigidBody::useGravity)
      .field("drag", &RigidBody::drag)
      .field("angularDrag", &RigidBody::angularDrag)
      .field("friction", &RigidBody::friction)
      .field("bounciness", &RigidBody::bounciness)
      .field("freezePositionX", &RigidBody::freezePositionX)
      .field("freezePositionY", &RigidBody::freezePositionY)
      .field("freezePositionZ", &RigidBody::freezePositionZ)
      .field("freezeRotationX", &RigidBody::freezeRotationX)
      .field("freezeRotationY", &RigidBody::freezeRotationY)
      .field("freezeRotationZ", &RigidBody::freezeRotationZ);
  r.add<BoxCollider>("BoxCollider")
      .field("center", &BoxCollider::center)
      .field("isTrigger", &BoxCollider::isTrigger)
      .field("size", &BoxCollider::size);
  r.add<CapsuleCollider>("CapsuleCollider")
      .field("center", &CapsuleCollider::center)
      .field("isTrigger", &CapsuleCollider::isTrigger)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction)
      .validate([](CapsuleCollider& c, std::string& e) {
        if (c.direction < 0 || c.direction > 2) {
          e = "field 'direction': must be 0 (x), 1 (y) or 2 (z)";
          return false;
        }
        return true;
      });
  r.add<SphereCollider>("SphereCollider")
      .field("center", &SphereCollider::center)
      .field("isTrigger", &SphereCollider::isTrigger)
      .field("radius", &SphereCollider::radius);

  r.add<Mesh>("Mesh")
      .field("shape", &Mesh::shape)
      .field("size", &Mesh::size)
      .field("color", &Mesh::color)
      .field("emissive", &Mesh::emissive)
      .field("castShadows", &Mesh::castShadows)
      .validate([](Mesh& m, std::string& e) {
        for (const char* s : {"box", "capsule", "sphere", "cylinder", "plane"})
          if (m.shape == s) return true;
        e = "field 'shape': unknown shape '" + m.shape + "' (box, capsule, sphere, cylinder, plane)";
        return false;
      });
  r.add<Light>("Light")
      .field("kind", &Light::type)
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("shadows", &Light::shadows);
  r.add<Camera>("Camera")
      .field("background", &Camera::background)
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearPlane", &Camera::nearPlane)
      .field("farPlane", &Camera::farPlane)
      .field("depth", &Camera::depth);

  r.add<Image>("Image")
      .field("position", &Image::position)
      .field("size", &Image::size)
      .field("color", &Image::color)
      .field("shape", &Image::shape)
      .field("glyph", &Image::glyph)
      .field("fullScreen", &Image::fullScreen)
      .field("layer", &Image::layer);
  r.add<TextLabel>("TextLabel")
      .field("text", &TextLabel::text)
      .field("position", &TextLabel::position)
      .field("fontSize", &TextLabel::fontSize)
      .field("color", &TextLabel::color)
      .field("align", &TextLabel::align)
      .field("layer", &TextLabel::layer);
  const Registry* reg = &r;
  r.add<Button>("Button")
      .field("target", &Button::target)
      .field("component", &Button::component)
      .field("handler", &Button::handler)
      .field("argument", &Button::argument)
      .field("interactable", &Button::interactable)
      .validate([reg](Button& b, std::string& e) {
        if (!b.target) return true;  // an unbound button does nothing
        Component* c = b.target->getByTypeName(b.component);
        if (!c) {
          e = "field 'component': object '" + b.target->name + "' has no component '" + b.component + "'";
          return false;
        }
        const TypeInfo* t = reg->infoOf(*c);
        if (!t || !t->handler(b.handler)) {
          e = "field 'handler': component '" + b.component + "' has no handler '" + b.handler + "'";
          return false;
        }
        return true;
      });
  r.add<Sound>("Sound")
      .field("clip", &Sound::clip)
      .field("loop", &Sound::loop)
      .field("volume", &Sound::volume);

  r.add<ClipAnimation>("ClipAnimation")
      .field("rig", &ClipAnimation::rig)
      .field("library", &ClipAnimation::library)
      .field("clip", &ClipAnimation::clip);
  r.add<Animator>("Animator").field("loop", &Animator::loop);
}

}  // namespace te
