/*
 * Moves a glow level towards 1 while the tagged object is active and near, else towards 0, then
 * writes the tinted level into the meshes of the whole object tree.
 */
#include "engine/render/reach_glow.h"

#include <algorithm>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/render/parts.h"

namespace te {

void ReachGlow::update() {
  const Object* target = world().findWithTag(tag);
  bool near = target && target->activeInHierarchy() && distance(target->position(), object().position()) <= reach;
  float dt = time().frameDt;
  // With a fade of 0.15 and a frame of 1/60 second, a step is about 0.11, so nine frames fill it.
  float step = fade > 0 ? dt / fade : 1.f;
  level_ = std::clamp(level_ + (near ? step : -step), 0.f, 1.f);
  if (!world().app().drawn) return;  // the highlight only feeds the picture
  Vec4 glow(Vec3(color) * color.a * level_, 1.f);
  std::vector<Object*> todo{&object()};
  while (!todo.empty()) {
    Object* o = todo.back();
    todo.pop_back();
    for (Mesh* m : o->getAll<Mesh>()) m->highlight = glow;
    for (Object* c : o->children()) todo.push_back(c);
  }
}

}  // namespace te
