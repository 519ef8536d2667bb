/*
 * Ties scene names to the render components: each `add` names a component type, each `field` links
 * a name to a member, and `validate` gives the rules its values must meet. A validator runs its
 * checks in order and returns at the first that fails, with the reason in `e`, so one bad
 * component reports one problem at a time. Most numeric limits are written as a negated range,
 * which also refuses NaN, since every ordered comparison with NaN is false. The validators only
 * judge values and change none.
 */
#include "engine/render/register_render.h"

#include <cmath>

#include "engine/render/building.h"
#include "engine/render/particles.h"
#include "engine/render/parts.h"
#include "engine/render/reach_glow.h"
#include "engine/scene/field_checks.h"
#include "engine/scene/registry.h"

namespace te {

void registerRender(Registry& r) {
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
        // Shape names are compared exactly, so "Box" fails. A new shape has to join both this list
        // and the message.
        bool known = false;
        for (const char* s : {"box", "capsule", "sphere", "cylinder", "plane"}) known = known || m.shape == s;
        if (!known) {
          e = "field 'shape': unknown shape '" + m.shape + "' (box, capsule, sphere, cylinder, plane)";
          return false;
        }
        bool pattern = false;
        // The empty name passes and stands for no pattern. The other three are the ones
        // GlRenderer::Impl::makePatterns uploads, so a new pattern must be added there, here and
        // in Building's check.
        for (const char* s : {"", "earth", "concrete", "planks"}) pattern = pattern || m.texture == s;
        if (!pattern) {
          e = "field 'texture': unknown pattern '" + m.texture + "' (earth, concrete, planks)";
          return false;
        }
        // Written as "not above 0" and not as "0 or less", so that NaN is refused too.
        if (!(m.textureScale > 0)) {
          e = "field 'textureScale': must be above 0";
          return false;
        }
        // Each side of the cell may be 0 but must stay below 10000, which also keeps infinity out.
        if (!(m.windows.x >= 0 && m.windows.y >= 0 && m.windows.x < 1e4f && m.windows.y < 1e4f))
          return fieldError(e, "windows", "cell width and height of 0 (no windows) or more");
        // Comes after the range check above, so hasWindows judges only cell sizes already in
        // range.
        if (m.hasWindows() && m.shape != "box") return fieldError(e, "windows", "only boxes have windows");
        // The pane is a share of its cell on each axis: 1 fills the cell, 0.5 takes half its width
        // or height, and 0 is refused.
        if (!(m.windowPane.x > 0 && m.windowPane.x <= 1 && m.windowPane.y > 0 && m.windowPane.y <= 1))
          return fieldError(e, "windowPane", "fractions of the cell above 0, at most 1");
        if (!(m.windowLit >= 0 && m.windowLit <= 1)) return fieldError(e, "windowLit", "a share from 0 to 1");
        return true;
      });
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
        // All three sides need a real extent, so a flat building with a height of 0 is refused, as
        // is any side of 10000 or more.
        if (!(b.size.x > 0 && b.size.y > 0 && b.size.z > 0 && b.size.x < 1e4f && b.size.y < 1e4f && b.size.z < 1e4f))
          return fieldError(e, "size", "width, height and depth above 0");
        bool pattern = false;
        // The same names as Mesh accepts; keep the two lists in step.
        for (const char* s : {"", "earth", "concrete", "planks"}) pattern = pattern || b.texture == s;
        if (!pattern) return fieldError(e, "texture", "unknown pattern (earth, concrete, planks)");
        if (!(b.textureScale > 0)) return fieldError(e, "textureScale", "must be above 0");
        // One check covers both window measures, and its message speaks of both. Either may be 0.
        if (!(b.floorHeight >= 0 && b.windowWidth >= 0 && b.floorHeight < 1e4f && b.windowWidth < 1e4f))
          return fieldError(e, "floorHeight", "floor height and window width of 0 (no windows) or more");
        // The same limits as a Mesh's pane: above 0 and up to the whole cell, on each axis.
        if (!(b.windowPane.x > 0 && b.windowPane.x <= 1 && b.windowPane.y > 0 && b.windowPane.y <= 1))
          return fieldError(e, "windowPane", "fractions of the cell above 0, at most 1");
        if (!(b.windowLit >= 0 && b.windowLit <= 1)) return fieldError(e, "windowLit", "a share from 0 to 1");
        // Both ends count, so 0 and 4 pass while 5 fails.
        if (b.antennas < 0 || b.antennas > 4) return fieldError(e, "antennas", "from 0 to 4");
        return true;
      });
  r.add<ReachGlow>("ReachGlow")
      .field("tag", &ReachGlow::tag)
      .field("reach", &ReachGlow::reach)
      .field("color", &ReachGlow::color)
      .field("fade", &ReachGlow::fade)
      .validate([](ReachGlow& g, std::string& e) {
        // A reach of 0 passes; ReachGlow::update compares with "at most", so it then glows only
        // when the two positions coincide.
        if (!(g.reach >= 0 && g.reach < 1e4f)) return fieldError(e, "reach", "a distance of 0 or more");
        // A fade of 0 is allowed because ReachGlow::update then takes a full step of 1 and never
        // divides by it.
        if (!(g.fade >= 0 && g.fade < 60)) return fieldError(e, "fade", "seconds, 0 or more");
        return true;
      });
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
        // Refuses NaN, infinity and magnitudes from 100000 up, while letting negative numbers
        // through: -99999 passes. Fields that must not be negative add their own test beside it.
        auto finite = [](float v) { return std::isfinite(v) && std::abs(v) < 1e5f; };
        if (!(finite(p.rate) && p.rate >= 0)) return fieldError(e, "rate", "particles per second, 0 or more");
        // Both limits are 20000 and are tested apart, so a burst larger than maxParticles passes
        // here.
        if (p.burst < 0 || p.burst > 20000) return fieldError(e, "burst", "from 0 to 20000");
        if (p.maxParticles < 0 || p.maxParticles > 20000) return fieldError(e, "maxParticles", "from 0 to 20000");
        // Stricter than the rate: a lifetime of 0 is refused, while a rate of 0 is a valid
        // emitter.
        if (!(finite(p.lifetime) && p.lifetime > 0)) return fieldError(e, "lifetime", "seconds above 0");
        if (!(p.lifetimeVariation >= 0 && p.lifetimeVariation <= 1))
          return fieldError(e, "lifetimeVariation", "a share from 0 to 1");
        if (!(p.speedVariation >= 0 && p.speedVariation <= 1))
          return fieldError(e, "speedVariation", "a share from 0 to 1");
        // Both ends pass, so 0 and 180 degrees are valid spreads.
        if (!(p.spread >= 0 && p.spread <= 180)) return fieldError(e, "spread", "degrees from 0 to 180");
        // Drag must be 0 or more, but speed only has to be finite, so a negative speed passes.
        if (!(finite(p.speed) && finite(p.drag) && p.drag >= 0)) return fieldError(e, "drag", "0 or more");
        // Checks the nine components of the three vectors one by one. Their signs are free, and a
        // zero direction passes.
        for (float v : {p.gravity.x, p.gravity.y, p.gravity.z, p.area.x, p.area.y, p.area.z, p.direction.x,
                        p.direction.y, p.direction.z})
          if (!finite(v)) return fieldError(e, "gravity", "vectors of finite numbers");
        // Each size is checked alone, so particles may grow or shrink, and may start or end at 0.
        if (!(finite(p.sizeStart) && finite(p.sizeEnd) && p.sizeStart >= 0 && p.sizeEnd >= 0))
          return fieldError(e, "sizeStart", "sizes of 0 or more");
        if (!(finite(p.stretch) && p.stretch >= 0)) return fieldError(e, "stretch", "seconds, 0 or more");
        // Exactly these two words pass; an empty blend is refused.
        if (p.blend != "additive" && p.blend != "alpha") return fieldError(e, "blend", "additive or alpha");
        return true;
      });
  // SkyFade, FogReadable and Silhouette have no validator, so a limit on their fields would need
  // one added here.
  r.add<SkyFade>("SkyFade")
      .field("top", &SkyFade::top)
      .field("horizon", &SkyFade::horizon)
      .field("fogColor", &SkyFade::fogColor)
      .field("fogDensity", &SkyFade::fogDensity)
      .field("ambient", &SkyFade::ambient)
      .field("duration", &SkyFade::duration);
  r.add<FogReadable>("FogReadable").field("keep", &FogReadable::keep).field("rim", &FogReadable::rim);
  r.add<Silhouette>("Silhouette").field("color", &Silhouette::color).field("depth", &Silhouette::depth);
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
        // 0 turns the halo off and is valid; the cone's length below follows the same rule.
        if (!(l.halo >= 0 && l.halo < 1e3f)) return fieldError(e, "halo", "a diameter of 0 (none) or more");
        if (!(l.cone >= 0 && l.cone < 1e3f)) return fieldError(e, "cone", "a length of 0 (none) or more");
        // The angle must be above 0 even when the cone's length is 0, because the check does not
        // look at `cone`.
        if (!(l.coneAngle > 0 && l.coneAngle < 80)) return fieldError(e, "coneAngle", "degrees above 0, below 80");
        // Tested before the range, so a light with a wrong kind and a wrong range reports its
        // kind.
        if (l.type != "directional" && l.type != "point") {
          e = "field 'kind': unknown light kind '" + l.type + "' (directional, point)";
          return false;
        }
        if (l.shadows < 0 || l.shadows > 1) {
          e = "field 'shadows': 0 (none) or 1 (soft)";
          return false;
        }
        // Applies to both kinds, so a directional light needs a range above 0 as well.
        if (l.range <= 0) {
          e = "field 'range': must be above 0";
          return false;
        }
        if (tooLarge(l.range)) return fieldError(e, "range", kBeyondLimit);
        return true;
      });
  r.add<Camera>("Camera")
      .field("background", &Camera::background)
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearPlane", &Camera::nearPlane)
      .field("farPlane", &Camera::farPlane)
      .field("depth", &Camera::depth)
      .validate([](Camera& c, std::string& e) {
        // Both limits are excluded: 1 and 179 are refused, 60 passes.
        if (!(c.fieldOfView > 1 && c.fieldOfView < 179)) {
          e = "field 'fieldOfView': degrees between 1 and 179";
          return false;
        }
        // The two planes are checked together, as each is only valid against the other: 0.1 and
        // 100 pass, while 5 and 5 fail because no depth lies between them.
        if (!(c.nearPlane > 0 && c.farPlane > c.nearPlane)) {
          e = "field 'nearPlane': must be above 0 and below 'farPlane'";
          return false;
        }
        // Only the far plane needs the upper limit, since the near plane is already known to lie
        // below it.
        if (tooLarge(c.farPlane)) return fieldError(e, "farPlane", kBeyondLimit);
        return true;
      });
}

}  // namespace te
