#include <cmath>

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/render/parts.h"
#include "engine/scene/json.h"

namespace te {

namespace {

bool readUnit(const JsonValue& v, float& out, float hi) {
  if (!v.isNumber() || !std::isfinite(v.number) || v.number < 0 || v.number > hi) return false;
  out = float(v.number);
  return true;
}

}  // namespace

bool SceneLook::parse(const JsonValue& s, RenderSettings& out, std::string& error) {
  RenderSettings r;
  if (const JsonValue* v = s.find("fog")) {
    if (!v->isBool()) return error = "\"fog\" must be true or false", false;
    r.fog = v->boolean;
  }
  if (const JsonValue* v = s.find("fogColor"); v && !readColor(*v, r.fogColor))
    return error = "\"fogColor\" must be [r, g, b] or \"#rrggbb\"", false;
  if (const JsonValue* v = s.find("fogDensity"); v && !readUnit(*v, r.fogDensity, 10.f))
    return error = "\"fogDensity\" must be a number from 0 to 10", false;
  if (const JsonValue* v = s.find("ambient"); v && !readColor(*v, r.ambient))
    return error = "\"ambient\" must be [r, g, b] or \"#rrggbb\"", false;
  if (const JsonValue* v = s.find("vignette")) {
    if (!v->isBool()) return error = "\"vignette\" must be true or false", false;
    r.vignette = v->boolean;
  }
  if (const JsonValue* v = s.find("vignetteStrength"); v && !readUnit(*v, r.vignetteStrength, 1.f))
    return error = "\"vignetteStrength\" must be a number from 0 to 1", false;
  if (const JsonValue* v = s.find("rimStrength"); v && !readUnit(*v, r.rimStrength, 4.f))
    return error = "\"rimStrength\" must be a number from 0 to 4", false;
  out = r;
  return true;
}

bool SceneLook::applySceneSettings(World&, const JsonValue& s, std::string& error) {
  return parse(s, settings, error);
}

RenderSettings* renderSettingsOf(World& w) {
  SceneLook* look = w.system<SceneLook>();
  return look ? &look->settings : nullptr;
}

RenderSettings* renderSettingsOf(const Component& c) {
  World* w = c.object().world();
  return w ? renderSettingsOf(*w) : nullptr;
}

Camera* activeCamera(World& w) {
  Camera* best = nullptr;
  for (auto& o : w.objects()) {
    if (!o->activeInHierarchy()) continue;
    for (Camera* c : o->getAll<Camera>()) {
      if (!c->live()) continue;
      if (!best || c->depth > best->depth) best = c;
    }
  }
  return best;
}

}  // namespace te
