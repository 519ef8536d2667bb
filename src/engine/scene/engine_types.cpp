/*
 * Tells the registry which component types a scene may use, which key fills which member, and
 * which values are acceptable. Each type is added with a chain of fields, a custom parser where a
 * plain member will not do, and a validator that returns false with a message in e. Most
 * validators look only at their own component. Those of Button and JointFollower follow pointers
 * to others, so their checks take effect only once these references are set.
 */
#include "engine/scene/engine_types.h"

#include "engine/animation/animation.h"
#include <cmath>

#include "engine/audio/audio.h"
#include "engine/core/numbers.h"
#include "engine/input/input.h"
#include "engine/audio/sound_library.h"
#include "engine/physics/physics.h"
#include "engine/render/building.h"
#include "engine/render/parts.h"
#include "engine/render/particles.h"
#include "engine/render/reach_glow.h"
#include "engine/scene/json.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"

namespace te {

namespace {

// Always returns false, so a validator can report and refuse in one return. The text reads like
// "field 'mass': must be greater than 0".
bool fieldError(std::string& e, const char* field, const char* what) {
  e = std::string("field '") + field + "': " + what;
  return false;
}

// Sizes, masses and distances beyond the scene limit are refused.
bool tooLarge(float v) { return !(std::fabs(v) <= kSceneLimit); }
// One component out of range is enough. The negated comparison in the float version makes NaN
// count as too large as well.
bool tooLarge(Vec3 v) { return tooLarge(v.x) || tooLarge(v.y) || tooLarge(v.z); }
// The number is written out here, while the test uses kSceneLimit; change the two together.
const char* const kBeyondLimit = "must not be beyond 100000";

// "material": {"friction": f, "bounciness": b}, both optional.
bool parseMaterial(RigidBody& b, const JsonValue& v, std::string& e) {
  // Only the kind of value is checked here. The ranges are left to the RigidBody validator, which
  // sees the same two members.
  if (!v.isObject()) {
    e = "expected {\"friction\": f, \"bounciness\": b}";
    return false;
  }
  for (const auto& [k, m] : v.members) {
    // Writes the same members as the plain "friction" and "bounciness" fields, so the block is
    // just another way to spell them. A null dst marks an unknown key.
    float* dst = k == "friction" ? &b.friction : k == "bounciness" ? &b.bounciness : nullptr;
    if (!dst) {
      e = "unknown material key '" + k + "' (friction, bounciness)";
      return false;
    }
    // Keys are stored as they are read, so an error in the second leaves the first already
    // changed.
    if (!readFloat(m, *dst)) {
      e = "material '" + k + "' must be a number";
      return false;
    }
  }
  return true;
}

}  // namespace


// Key strings are the scene format: renaming one breaks scenes that use it, while renaming a
// member only needs its pointer changed here. Within a validator the checks run from top to
// bottom, and only the first failure is reported.
void registerEngineTypes(Registry& r) {
  // Friction and bounciness can come from their own keys or from "material"; the validator judges
  // the resulting members, whichever way they were set.
  r.add<RigidBody>("RigidBody")
      .field("mass", &RigidBody::mass)
      .field("isKinematic", &RigidBody::isKinematic)
      .field("useGravity", &RigidBody::useGravity)
      .field("drag", &RigidBody::drag)
      .field("angularDrag", &RigidBody::angularDrag)
      .field("friction", &RigidBody::friction)
      .field("bounciness", &RigidBody::bounciness)
      .custom("material", parseMaterial)
      .field("freezePositionX", &RigidBody::freezePositionX)
      .field("freezePositionY", &RigidBody::freezePositionY)
      .field("freezePositionZ", &RigidBody::freezePositionZ)
      .field("freezeRotationX", &RigidBody::freezeRotationX)
      .field("freezeRotationY", &RigidBody::freezeRotationY)
      .field("freezeRotationZ", &RigidBody::freezeRotationZ)
      .validate([](RigidBody& b, std::string& e) {
        // Written as a negation so that NaN is refused together with zero and negative masses.
        if (!(b.mass > 0)) return fieldError(e, "mass", "must be greater than 0");
        if (tooLarge(b.mass)) return fieldError(e, "mass", kBeyondLimit);
        // Zero is allowed for both drags and for friction; only negative values are refused.
        if (b.drag < 0) return fieldError(e, "drag", "must not be negative");
        if (b.angularDrag < 0) return fieldError(e, "angularDrag", "must not be negative");
        if (b.friction < 0) return fieldError(e, "friction", "must not be negative");
        // Both ends are allowed: 0 and 1 pass, 1.1 does not.
        if (b.bounciness < 0 || b.bounciness > 1) return fieldError(e, "bounciness", "must be between 0 and 1");
        return true;
      });
  r.add<BoxCollider>("BoxCollider")
      .field("center", &BoxCollider::center)
      .field("isTrigger", &BoxCollider::isTrigger)
      .field("size", &BoxCollider::size)
      .validate([](BoxCollider& c, std::string& e) {
        // A side of 0 passes. NaN gets through this test, as comparisons with it are false, but
        // tooLarge stops it on the next line.
        if (c.size.x < 0 || c.size.y < 0 || c.size.z < 0) return fieldError(e, "size", "must not be negative");
        if (tooLarge(c.size)) return fieldError(e, "size", kBeyondLimit);
        // The centre may be negative, since tooLarge compares absolute values: -100 passes as
        // readily as 100.
        if (tooLarge(c.center)) return fieldError(e, "center", kBeyondLimit);
        return true;
      });
  r.add<CapsuleCollider>("CapsuleCollider")
      .field("center", &CapsuleCollider::center)
      .field("isTrigger", &CapsuleCollider::isTrigger)
      .field("radius", &CapsuleCollider::radius)
      .field("height", &CapsuleCollider::height)
      .field("direction", &CapsuleCollider::direction)
      .validate([](CapsuleCollider& c, std::string& e) {
        // The value is an axis index, so anything outside 0 to 2 names no axis.
        if (c.direction < 0 || c.direction > 2) return fieldError(e, "direction", "must be 0 (x), 1 (y) or 2 (z)");
        if (c.radius < 0) return fieldError(e, "radius", "must not be negative");
        if (c.height < 0) return fieldError(e, "height", "must not be negative");
        // These limits also catch a NaN radius or height, which the sign tests above let through.
        if (tooLarge(c.radius)) return fieldError(e, "radius", kBeyondLimit);
        if (tooLarge(c.height)) return fieldError(e, "height", kBeyondLimit);
        if (tooLarge(c.center)) return fieldError(e, "center", kBeyondLimit);
        return true;
      });
  r.add<SphereCollider>("SphereCollider")
      .field("center", &SphereCollider::center)
      .field("isTrigger", &SphereCollider::isTrigger)
      .field("radius", &SphereCollider::radius)
      .validate([](SphereCollider& c, std::string& e) {
        // A radius of 0 passes, as for the other colliders.
        if (c.radius < 0) return fieldError(e, "radius", "must not be negative");
        if (tooLarge(c.radius)) return fieldError(e, "radius", kBeyondLimit);
        if (tooLarge(c.center)) return fieldError(e, "center", kBeyondLimit);
        return true;
      });

  // Shape and texture are free strings as far as the field table goes, so the validator has to
  // compare them with the names it knows.
  r.add<Mesh>("Mesh")
      .field("shape", &Mesh::shape)
      .field("size", &Mesh::size)
      .field("color", &Mesh::color)
      .field("emissive", &Mesh::emissive)
      .field("castShadows", &Mesh::castShadows)
      .field("texture", &Mesh::texture)
      .field("textureScale", &Mesh::textureScale)
      .field("windows", &Mesh::windows)
      .field("windowPane", &Mesh::windowPane)
      .field("windowLit", &Mesh::windowLit)
      .field("windowColor", &Mesh::windowColor)
      .field("windowSeed", &Mesh::windowSeed)
      .field("highlight", &Mesh::highlight)
      .validate([](Mesh& m, std::string& e) {
        bool known = false;
        // The names appear again in the message below; a new shape must be added to both. The
        // comparison is exact, so "Box" is refused.
        for (const char* s : {"box", "capsule", "sphere", "cylinder", "plane"}) known = known || m.shape == s;
        if (!known) {
          e = "field 'shape': unknown shape '" + m.shape + "' (box, capsule, sphere, cylinder, plane)";
          return false;
        }
        bool pattern = false;
        // The empty string is in the list because it means no pattern; the message names only the
        // real ones.
        for (const char* s : {"", "earth", "concrete", "planks"}) pattern = pattern || m.texture == s;
        if (!pattern) {
          e = "field 'texture': unknown pattern '" + m.texture + "' (earth, concrete, planks)";
          return false;
        }
        // Refuses zero, negative values and NaN in one test.
        if (!(m.textureScale > 0)) {
          e = "field 'textureScale': must be above 0";
          return false;
        }
        // Zero is valid and turns windows off. The upper bound of 10000 is exclusive and also
        // keeps infinity out.
        if (!(m.windows.x >= 0 && m.windows.y >= 0 && m.windows.x < 1e4f && m.windows.y < 1e4f))
          return fieldError(e, "windows", "cell width and height of 0 (no windows) or more");
        // Comes after the range test, so hasWindows is asked only about sane cell sizes.
        if (m.hasWindows() && m.shape != "box") return fieldError(e, "windows", "only boxes have windows");
        // The pane is a share of its cell in each direction: (0.5, 1) passes, while (0, 0.5) would
        // leave no pane and is refused.
        if (!(m.windowPane.x > 0 && m.windowPane.x <= 1 && m.windowPane.y > 0 && m.windowPane.y <= 1))
          return fieldError(e, "windowPane", "fractions of the cell above 0, at most 1");
        // Both ends count: 0 and 1 are valid shares.
        if (!(m.windowLit >= 0 && m.windowLit <= 1)) return fieldError(e, "windowLit", "a share from 0 to 1");
        return true;
      });
  // A building repeats several of Mesh's settings under its own rules; a change to the shared
  // ones, such as the texture names, has to be made in both validators.
  r.add<Building>("Building")
      .field("size", &Building::size)
      .field("color", &Building::color)
      .field("texture", &Building::texture)
      .field("textureScale", &Building::textureScale)
      .field("floorHeight", &Building::floorHeight)
      .field("windowWidth", &Building::windowWidth)
      .field("windowPane", &Building::windowPane)
      .field("windowLit", &Building::windowLit)
      .field("windowColor", &Building::windowColor)
      .field("seed", &Building::seed)
      .field("antennas", &Building::antennas)
      .field("waterTank", &Building::waterTank)
      .field("stairHouse", &Building::stairHouse)
      .field("ledge", &Building::ledge)
      .field("sign", &Building::sign)
      .field("castShadows", &Building::castShadows)
      .validate([](Building& b, std::string& e) {
        // Unlike a collider, a building may not have a side of 0. Each side must also stay below
        // 10000.
        if (!(b.size.x > 0 && b.size.y > 0 && b.size.z > 0 && b.size.x < 1e4f && b.size.y < 1e4f && b.size.z < 1e4f))
          return fieldError(e, "size", "width, height and depth above 0");
        bool pattern = false;
        // The same list as for Mesh, with the empty string again meaning no pattern.
        for (const char* s : {"", "earth", "concrete", "planks"}) pattern = pattern || b.texture == s;
        if (!pattern) return fieldError(e, "texture", "unknown pattern (earth, concrete, planks)");
        if (!(b.textureScale > 0)) return fieldError(e, "textureScale", "must be above 0");
        // Either value may be 0, which stands for no windows.
        if (!(b.floorHeight >= 0 && b.windowWidth >= 0 && b.floorHeight < 1e4f && b.windowWidth < 1e4f))
          return fieldError(e, "floorHeight", "floor height and window width of 0 (no windows) or more");
        if (!(b.windowPane.x > 0 && b.windowPane.x <= 1 && b.windowPane.y > 0 && b.windowPane.y <= 1))
          return fieldError(e, "windowPane", "fractions of the cell above 0, at most 1");
        if (!(b.windowLit >= 0 && b.windowLit <= 1)) return fieldError(e, "windowLit", "a share from 0 to 1");
        // Both ends are allowed, so 0 gives a roof without antennas.
        if (b.antennas < 0 || b.antennas > 4) return fieldError(e, "antennas", "from 0 to 4");
        return true;
      });
  r.add<ReachGlow>("ReachGlow")
      .field("tag", &ReachGlow::tag)
      .field("reach", &ReachGlow::reach)
      .field("color", &ReachGlow::color)
      .field("fade", &ReachGlow::fade)
      .validate([](ReachGlow& g, std::string& e) {
        // A reach of 0 is valid; the bound of 10000 is exclusive.
        if (!(g.reach >= 0 && g.reach < 1e4f)) return fieldError(e, "reach", "a distance of 0 or more");
        // A fade of 0 is allowed, one of 60 seconds is not.
        if (!(g.fade >= 0 && g.fade < 60)) return fieldError(e, "fade", "seconds, 0 or more");
        return true;
      });
  // Most particle settings are plain numbers, so the validator's work is to keep NaN, infinity and
  // extreme values out of the simulation.
  r.add<Particles>("Particles")
      .field("emitting", &Particles::emitting)
      .field("rate", &Particles::rate)
      .field("burst", &Particles::burst)
      .field("maxParticles", &Particles::maxParticles)
      .field("lifetime", &Particles::lifetime)
      .field("lifetimeVariation", &Particles::lifetimeVariation)
      .field("area", &Particles::area)
      .field("direction", &Particles::direction)
      .field("speed", &Particles::speed)
      .field("speedVariation", &Particles::speedVariation)
      .field("spread", &Particles::spread)
      .field("gravity", &Particles::gravity)
      .field("drag", &Particles::drag)
      .field("sizeStart", &Particles::sizeStart)
      .field("sizeEnd", &Particles::sizeEnd)
      .field("colorStart", &Particles::colorStart)
      .field("colorEnd", &Particles::colorEnd)
      .field("blend", &Particles::blend)
      .field("stretch", &Particles::stretch)
      .field("worldSpace", &Particles::worldSpace)
      .field("seed", &Particles::seed)
      .validate([](Particles& p, std::string& e) {
        // Stricter than its name: the size must also be below 100000, so 2e5 is refused although
        // it is a finite float.
        auto finite = [](float v) { return std::isfinite(v) && std::abs(v) < 1e5f; };
        if (!(finite(p.rate) && p.rate >= 0)) return fieldError(e, "rate", "particles per second, 0 or more");
        // Both counts may be 0 and go up to 20000 inclusive. They are checked separately, so a
        // burst may be larger than maxParticles.
        if (p.burst < 0 || p.burst > 20000) return fieldError(e, "burst", "from 0 to 20000");
        if (p.maxParticles < 0 || p.maxParticles > 20000) return fieldError(e, "maxParticles", "from 0 to 20000");
        // A lifetime of 0 is refused, unlike most of the other amounts here, which may be 0.
        if (!(finite(p.lifetime) && p.lifetime > 0)) return fieldError(e, "lifetime", "seconds above 0");
        // No call to finite is needed for these shares: the negated range test already fails for
        // NaN and infinity.
        if (!(p.lifetimeVariation >= 0 && p.lifetimeVariation <= 1))
          return fieldError(e, "lifetimeVariation", "a share from 0 to 1");
        if (!(p.speedVariation >= 0 && p.speedVariation <= 1))
          return fieldError(e, "speedVariation", "a share from 0 to 1");
        // Both ends are allowed, from 0 up to 180 degrees.
        if (!(p.spread >= 0 && p.spread <= 180)) return fieldError(e, "spread", "degrees from 0 to 180");
        if (!(finite(p.speed) && finite(p.drag) && p.drag >= 0)) return fieldError(e, "drag", "0 or more");
        // Tests the nine components of three vectors in one loop. Negative and zero components
        // pass, since only finiteness and magnitude matter here.
        for (float v : {p.gravity.x, p.gravity.y, p.gravity.z, p.area.x, p.area.y, p.area.z, p.direction.x,
                        p.direction.y, p.direction.z})
          if (!finite(v)) return fieldError(e, "gravity", "vectors of finite numbers");
        // Each size may be 0 on its own, so particles can grow from nothing or shrink to nothing.
        if (!(finite(p.sizeStart) && finite(p.sizeEnd) && p.sizeStart >= 0 && p.sizeEnd >= 0))
          return fieldError(e, "sizeStart", "sizes of 0 or more");
        if (!(finite(p.stretch) && p.stretch >= 0)) return fieldError(e, "stretch", "seconds, 0 or more");
        // Compared exactly and with no empty default, so the member must hold one of these two
        // words.
        if (p.blend != "additive" && p.blend != "alpha") return fieldError(e, "blend", "additive or alpha");
        return true;
      });
  // The strings and ranges are checked for each light, whatever its kind: a directional light also
  // needs a valid range and coneAngle.
  r.add<Light>("Light")
      .field("kind", &Light::type)  // "type" names the component itself
      .field("color", &Light::color)
      .field("intensity", &Light::intensity)
      .field("range", &Light::range)
      .field("shadows", &Light::shadows)
      .field("halo", &Light::halo)
      .field("cone", &Light::cone)
      .field("coneAngle", &Light::coneAngle)
      .validate([](Light& l, std::string& e) {
        // A halo or cone of 0 switches that effect off; the bound of 1000 is exclusive.
        if (!(l.halo >= 0 && l.halo < 1e3f)) return fieldError(e, "halo", "a diameter of 0 (none) or more");
        if (!(l.cone >= 0 && l.cone < 1e3f)) return fieldError(e, "cone", "a length of 0 (none) or more");
        // Checked even when cone is 0, so an unused angle must still lie above 0 and below 80.
        if (!(l.coneAngle > 0 && l.coneAngle < 80)) return fieldError(e, "coneAngle", "degrees above 0, below 80");
        if (l.type != "directional" && l.type != "point") {
          e = "field 'kind': unknown light kind '" + l.type + "' (directional, point)";
          return false;
        }
        if (l.shadows < 0 || l.shadows > 1) {
          e = "field 'shadows': 0 (none) or 1 (soft)";
          return false;
        }
        // NaN passes this comparison and is caught by tooLarge just below.
        if (l.range <= 0) {
          e = "field 'range': must be above 0";
          return false;
        }
        if (tooLarge(l.range)) return fieldError(e, "range", kBeyondLimit);
        return true;
      });
  // Nothing limits depth here; activeCamera uses it to choose between cameras, and the highest
  // wins.
  r.add<Camera>("Camera")
      .field("background", &Camera::background)
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearPlane", &Camera::nearPlane)
      .field("farPlane", &Camera::farPlane)
      .field("depth", &Camera::depth)
      .validate([](Camera& c, std::string& e) {
        // Both ends are exclusive, so exactly 1 or 179 is refused. The opening has to stay well
        // inside 0 to 180 degrees, where a perspective projection is defined.
        if (!(c.fieldOfView > 1 && c.fieldOfView < 179)) {
          e = "field 'fieldOfView': degrees between 1 and 179";
          return false;
        }
        // A perspective projection breaks down with a near plane at 0 or with both planes at the
        // same distance. With 0.1 and 100 it passes; with 5 and 5 it fails.
        if (!(c.nearPlane > 0 && c.farPlane > c.nearPlane)) {
          e = "field 'nearPlane': must be above 0 and below 'farPlane'";
          return false;
        }
        // Limits nearPlane too, which the test above has shown to be smaller. An infinite far
        // plane also ends here.
        if (tooLarge(c.farPlane)) return fieldError(e, "farPlane", kBeyondLimit);
        return true;
      });

  r.add<Canvas>("Canvas")
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("match", &Canvas::match)
      .validate([](Canvas& c, std::string& e) {
        // Each side needs at least 1, so neither zero nor NaN can get in as a reference size.
        if (!(c.referenceResolution.x >= 1 && c.referenceResolution.y >= 1)) {
          e = "field 'referenceResolution': width and height of at least 1";
          return false;
        }
        return true;
      });

  r.add<Image>("Image")
      .field("position", &Image::position)
      .field("anchor", &Image::anchor)
      .field("size", &Image::size)
      .field("color", &Image::color)
      .field("shape", &Image::shape)
      .field("glyph", &Image::glyph)
      .field("glyphColor", &Image::glyphColor)
      .field("fullScreen", &Image::fullScreen)
      .field("layer", &Image::layer)
      .field("blocksTaps", &Image::blocksTaps)
      .validate([](Image& i, std::string& e) {
        // Exact names only; an empty shape is refused, unlike an empty texture on a Mesh.
        if (i.shape != "square" && i.shape != "round") {
          e = "field 'shape': unknown shape '" + i.shape + "' (square, round)";
          return false;
        }
        return true;
      });
  r.add<TextLabel>("TextLabel")
      .field("text", &TextLabel::text)
      .field("position", &TextLabel::position)
      .field("anchor", &TextLabel::anchor)
      .field("fontSize", &TextLabel::fontSize)
      .field("color", &TextLabel::color)
      .field("align", &TextLabel::align)
      .field("layer", &TextLabel::layer)
      .validate([](TextLabel& t, std::string& e) {
        // An empty string is refused too, so the member must hold one of the three words.
        if (t.align != "left" && t.align != "center" && t.align != "right") {
          e = "field 'align': left, center or right";
          return false;
        }
        // The top value equals the upper clamp in TextRenderer::font. A size such as 0.5 passes
        // here, as only 0 and below are refused at the lower end.
        if (!(t.fontSize > 0 && t.fontSize <= 512)) {
          e = "field 'fontSize': pixels above 0, at most 512";
          return false;
        }
        return true;
      });
  // The Button validator keeps this pointer to look up handlers, so the registry must stay alive,
  // and at the same address, for as long as that validator can run.
  const Registry* reg = &r;
  r.add<Button>("Button")
      .field("target", &Button::target)
      .field("component", &Button::component)
      .field("handler", &Button::handler)
      .field("argument", &Button::argument)
      .field("interactable", &Button::interactable)
      .field("key", &Button::key)
      .validate([reg](Button& b, std::string& e) {
        // Only receives the result of the lookup and is then dropped; the validator needs to know
        // whether the name is valid. An empty name means no key and is not looked up.
        Key k;
        if (!b.key.empty() && !keyFromName(b.key, k)) {
          e = "field 'key': unknown key '" + b.key + "'";
          return false;
        }
        if (!b.target) return true;  // an unbound button does nothing
        // The binding is held as strings, so it is checked in steps: the object, the component on
        // it, then the handler. A misspelt name is refused here, before the button is ever
        // pressed.
        Component* c = b.target->getByTypeName(b.component);
        if (!c) {
          e = "field 'component': object '" + b.target->name + "' has no component '" + b.component + "'";
          return false;
        }
        // Handlers belong to the registered type, so the component's TypeInfo is needed. A
        // component whose type has no info gives the same message as a missing handler.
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
      .field("volume", &Sound::volume)
      .validate([](Sound& s, std::string& e) {
        // The explicit finite test is needed because NaN would slip through both comparisons. Both
        // 0 and 4 are allowed.
        if (!std::isfinite(s.volume) || s.volume < 0 || s.volume > 4) {
          e = "field 'volume': must be between 0 and 4";
          return false;
        }
        std::string why;
        // The sound library decides whether the clip is usable, and its reason goes into the
        // message behind the field's name.
        if (!SoundLibrary::global().check(s.clip, why)) {
          e = "field 'clip': " + why;
          return false;
        }
        return true;
      });

  // Rigs and clip libraries are files in assets/clips/: a scene that names
  // one that is missing or broken is refused.
  r.add<ClipAnimation>("ClipAnimation")
      .field("rig", &ClipAnimation::rig)
      .field("library", &ClipAnimation::library)
      .field("clip", &ClipAnimation::clip)
      .validate([](ClipAnimation& a, std::string& e) { return a.prepare(e); });
  // Refers to a ClipAnimation and a joint by name, so its validator has to look into the rig of
  // that other component.
  r.add<JointFollower>("JointFollower")
      .field("animation", &JointFollower::animation)
      .field("joint", &JointFollower::joint)
      .field("offset", &JointFollower::offset)
      .field("followRotation", &JointFollower::followRotation)
      .validate([](JointFollower& f, std::string& e) {
        if (!f.animation) return true;  // left empty: follows nothing
        std::string why;
        // Prepares the other component here as well, so this check does not rely on that
        // component's validator having run first. It must come before the joint lookup, which
        // needs the rig.
        if (!f.animation->prepare(why)) {
          e = "field 'animation': the clip animation it names is unusable: " + why;
          return false;
        }
        // A negative index means the rig has no joint of that name.
        if (f.animation->jointIndex(f.joint) < 0) {
          // Used without a null check, which holds only because prepare has succeeded above. The
          // message lists the rig's joints so that the right name can be picked.
          const Rig* rig = f.animation->rigData();
          e = "field 'joint': rig '" + rig->name + "' has no joint '" + f.joint + "' (" + rig->jointList() + ")";
          return false;
        }
        return true;
      });
  // Tracks have a structure of their own, so they go through setTracks instead of a field. Their
  // targets are checked later, in the validator.
  r.add<Animator>("Animator")
      .field("loop", &Animator::loop)
      .field("length", &Animator::length)
      .custom("tracks", [](Animator& a, const JsonValue& v, std::string& e) { return a.setTracks(v, e); })
      .validate([](Animator& a, std::string& e) {
        // A length of 0 is accepted; only negative ones are refused.
        if (a.length < 0) {
          e = "field 'length': must not be below 0";
          return false;
        }
        std::string why;
        // Runs in the validator rather than in the "tracks" parser, so it works on the component
        // after its keys have been read, in whatever order they stood in the scene.
        if (!a.resolve(why)) {
          e = "field 'tracks': " + why;
          return false;
        }
        return true;
      });
}

}  // namespace te
