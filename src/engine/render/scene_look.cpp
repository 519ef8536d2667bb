/*
 * Reads a scene's look (fog, ambient light, vignette, rim and character light, sky) from JSON into
 * RenderSettings, and finds a world's settings and camera for drawing. SceneLook::parse checks its
 * keys in turn and hands the "sky" block to parseSky, which reads most of it through the
 * table-driven readKeys. The first bad value ends the reading with a message in error. The
 * settings in use are replaced only after a whole parse succeeds.
 */
#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/parts.h"
#include "engine/scene/json.h"

namespace te {

namespace {

// Both bounds are allowed, and out is written only on success. The range is tested before
// narrowing to float: with 0 to 1, the value 1 passes and 1.01 fails.
bool readUnit(const JsonValue& v, float& out, float lo, float hi) {
  if (!v.isNumber() || !std::isfinite(v.number) || v.number < lo || v.number > hi) return false;
  out = float(v.number);
  return true;
}

// Reads the keys of `block` into fields: each entry names a key and how to read it.
struct Key {
  const char* name;
  enum Kind { Number, Colour, Direction } kind;
  // Untyped, so kind must match the target: a float for Number, a Vec4 for Colour, a Vec3 for
  // Direction. readKeys casts on the strength of kind alone.
  void* out;
  // Read for Number entries only; colours and directions ignore them.
  float lo = 0, hi = 1;
};

// `alsoKnown` names the block's keys read elsewhere, for the message.
bool readKeys(const JsonValue& block, const char* where, std::initializer_list<Key> keys, std::string& error,
              const char* alsoKnown = "") {
  // Walks the block's members rather than the table, so an absent key keeps its current value and
  // a misspelt one is noticed.
  for (const auto& [k, v] : block.members) {
    const Key* key = nullptr;
    for (const Key& c : keys)
      if (k == c.name) key = &c;
    if (!key) {
      std::string known;
      for (const Key& c : keys) known += std::string(known.empty() ? "" : ", ") + c.name;
      if (*alsoKnown) known += std::string(", ") + alsoKnown;
      // The comma operator sets error first and then yields false as the result.
      return error = std::string(where) + ": unknown key \"" + k + "\" (" + known + ")", false;
    }
    bool ok = false;
    char range[64];
    std::snprintf(range, sizeof range, "a number from %g to %g", double(key->lo), double(key->hi));
    const char* what = range;
    if (key->kind == Key::Number) {
      ok = readUnit(v, *static_cast<float*>(key->out), key->lo, key->hi);
    } else if (key->kind == Key::Colour) {
      ok = readColor(v, *static_cast<Vec4*>(key->out));
      what = "[r, g, b] or \"#rrggbb\"";
    } else {
      Vec3 d;
      // Near-zero vectors are refused because normalize divides by the length. A valid [0, 2, 0]
      // is stored as [0, 1, 0].
      ok = readVec3(v, d) && std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z) && glm::length(d) > 1e-6f;
      if (ok) *static_cast<Vec3*>(key->out) = glm::normalize(d);
      what = "a direction [x, y, z], not zero";
    }
    if (!ok) return error = std::string(where) + ": \"" + k + "\" must be " + what, false;
  }
  return true;
}

// Writes straight into sky, so a failure can leave it half filled. That stays hidden because
// SceneLook::parse passes in its local copy.
bool parseSky(const JsonValue& v, SkySettings& sky, std::string& error) {
  if (v.isBool()) {
    sky.enabled = v.boolean;
    // The short form: true brings the default rows, false drops the layers. Colours, moon and
    // stars keep their values either way.
    sky.skyline = sky.enabled ? SkySettings::defaultSkyline() : std::vector<SkylineLayer>{};
    return true;
  }
  if (!v.isObject()) return error = "\"sky\" must be true, false or an object", false;
  sky.enabled = true;
  // A copy, because v is const and the two keys handled outside readKeys must be taken out first.
  // Left in, they would be reported as unknown.
  JsonValue rest = v;
  if (const JsonValue* f = v.find("horizonFromCamera")) {
    if (!f->isBool()) return error = "\"sky\": \"horizonFromCamera\" must be true or false", false;
    sky.horizonFromCamera = f->boolean;
  }
  std::erase_if(rest.members, [](const JsonMember& m) { return m.first == "skyline" || m.first == "horizonFromCamera"; });
  if (!readKeys(rest, "\"sky\"",
                {{"top", Key::Colour, &sky.top},
                 {"horizon", Key::Colour, &sky.horizon},
                 {"haze", Key::Number, &sky.haze, 0, 1},
                 {"moonDirection", Key::Direction, &sky.moonDirection},
                 {"moonSize", Key::Number, &sky.moonSize, 0, 60},
                 {"moonColor", Key::Colour, &sky.moonColor},
                 {"moonGlow", Key::Number, &sky.moonGlow, 0, 4},
                 {"stars", Key::Number, &sky.stars, 0, 1},
                 {"base", Key::Number, &sky.base, -1e4f, 1e4f}},
                error, "skyline, horizonFromCamera"))
    return false;
  // Looked up in v, since rest has lost this key by now.
  const JsonValue* layers = v.find("skyline");
  if (!layers) {
    sky.skyline = SkySettings::defaultSkyline();
    return true;
  }
  // The skyline shader indexes uniform arrays of 4 entries by layer, so a higher limit needs
  // larger arrays there too. An empty list passes and gives a sky without a skyline.
  if (!layers->isArray() || layers->items.size() > 4)
    return error = "\"skyline\" must be a list of at most 4 layers", false;
  // The scene's list replaces whatever layers were there; it does not add to them.
  sky.skyline.clear();
  for (const JsonValue& item : layers->items) {
    if (!item.isObject()) return error = "a \"skyline\" layer must be an object", false;
    SkylineLayer l;
    if (!readKeys(item, "\"skyline\" layer",
                  {{"z", Key::Number, &l.z, -1e5f, 1e5f},
                   {"height", Key::Number, &l.height, 0, 1e4f},
                   {"variation", Key::Number, &l.variation, 0, 1},
                   {"width", Key::Number, &l.width, 0.1f, 1e4f},
                   {"color", Key::Colour, &l.color},
                   {"lights", Key::Number, &l.lights, 0, 1},
                   {"haze", Key::Number, &l.haze, 0, 1}},
                  error))
      return false;
    sky.skyline.push_back(l);
  }
  return true;
}

}  // namespace

std::vector<SkylineLayer> SkySettings::defaultSkyline() {
  // Three rows of blocks, nearest the darkest and most lit.
  SkylineLayer near{90.f, 20.f, 0.7f, 9.f, {0.03f, 0.035f, 0.05f, 1.f}, 0.07f, 0.6f};
  SkylineLayer mid{150.f, 34.f, 0.6f, 13.f, {0.04f, 0.045f, 0.065f, 1.f}, 0.05f, 0.75f};
  SkylineLayer far{260.f, 60.f, 0.5f, 20.f, {0.05f, 0.055f, 0.08f, 1.f}, 0.03f, 0.88f};
  // Farthest first, the reverse of the declarations above.
  return {far, mid, near};
}

bool SceneLook::parse(const JsonValue& s, RenderSettings& out, std::string& error) {
  // Starts from the defaults, so a key missing from this scene goes back to its default instead of
  // keeping the value of the scene before.
  RenderSettings r;
  if (const JsonValue* v = s.find("fog")) {
    if (!v->isBool()) return error = "\"fog\" must be true or false", false;
    r.fog = v->boolean;
  }
  // Here and below, an absent key gives a null v and is skipped; only a key that is present can
  // fail.
  if (const JsonValue* v = s.find("fogColor"); v && !readColor(*v, r.fogColor))
    return error = "\"fogColor\" must be [r, g, b] or \"#rrggbb\"", false;
  if (const JsonValue* v = s.find("fogDensity"); v && !readUnit(*v, r.fogDensity, 0.f, 10.f))
    return error = "\"fogDensity\" must be a number from 0 to 10", false;
  if (const JsonValue* v = s.find("ambient"); v && !readColor(*v, r.ambient))
    return error = "\"ambient\" must be [r, g, b] or \"#rrggbb\"", false;
  if (const JsonValue* v = s.find("vignette")) {
    if (!v->isBool()) return error = "\"vignette\" must be true or false", false;
    r.vignette = v->boolean;
  }
  if (const JsonValue* v = s.find("vignetteStrength"); v && !readUnit(*v, r.vignetteStrength, 0.f, 1.f))
    return error = "\"vignetteStrength\" must be a number from 0 to 1", false;
  if (const JsonValue* v = s.find("rimStrength"); v && !readUnit(*v, r.rimStrength, 0.f, 4.f))
    return error = "\"rimStrength\" must be a number from 0 to 4", false;
  if (const JsonValue* v = s.find("characterLight"); v && !readUnit(*v, r.characterLight, 0.f, 10.f))
    return error = "\"characterLight\" must be a number from 0 to 10", false;
  if (const JsonValue* v = s.find("characterRim"); v && !readUnit(*v, r.characterRim, 0.f, 10.f))
    return error = "\"characterRim\" must be a number from 0 to 10", false;
  if (const JsonValue* v = s.find("sky"); v && !parseSky(*v, r.sky, error)) return false;
  // Reached only when every key was accepted, so a failed parse leaves out unchanged.
  out = r;
  return true;
}

bool SceneLook::applySceneSettings(World&, const JsonValue& s, std::string& error) {
  return parse(s, settings, error);
}

// Null when the world has no SceneLook system. The pointer leads into that system, so changes
// through it act on the live settings.
RenderSettings* renderSettingsOf(World& w) {
  SceneLook* look = w.system<SceneLook>();
  return look ? &look->settings : nullptr;
}

// Also null when the component's object is in no world.
RenderSettings* renderSettingsOf(const Component& c) {
  World* w = c.object().world();
  return w ? renderSettingsOf(*w) : nullptr;
}

// Scans the objects afresh on each call and returns null when no live camera sits on an active
// object.
Camera* activeCamera(World& w) {
  Camera* best = nullptr;
  for (auto& o : w.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (Camera* c : o->getAll<Camera>()) {
      if (!c->live()) continue;
      // Strictly greater, so of two cameras with equal depth the one met first wins.
      if (!best || c->depth > best->depth) best = c;
    }
  }
  return best;
}

}  // namespace te
