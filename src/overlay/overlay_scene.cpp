/*
 * Turns the state of a world at the moment of the call into a flat list of marks: line segments in
 * world space, a label and the point it hangs at. gather() takes the colliders first, then the
 * rays handed in, then the game scripts type by type, and last the objects tagged as stops. Every
 * pass appends to the same Scene, so that order is also the order of the marks. Positions and
 * labels are copied into the marks, and nothing is kept between calls.
 */
#include "overlay/overlay_scene.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/animation.h"
#include "engine/core/object.h"
#include "engine/core/world.h"
#include "game/mechanisms/ativador.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/mechanisms/local_corda.h"
#include "game/mechanisms/obj_morte.h"
#include "game/player/jogador.h"
#include "game/progress/salvar.h"
#include "game/pursuers/ia_cachorro.h"
#include "game/pursuers/ia_humano.h"
#include "game/scenes/faze3.h"

namespace tressidor::overlay {

using te::Vec3;

// The names stand in the order of Kind, which indexes them directly. A new kind needs its name at
// the same place, and Count itself has none, so it must not be passed.
const char* kindName(Kind k) {
  static const char* const names[] = {"colliders", "triggers", "reaches", "rays", "checkpoints",
                                      "drives", "wake-ups", "stops"};
  return names[int(k)];
}

int Scene::count(Kind k) const {
  return int(std::count_if(marks.begin(), marks.end(), [k](const Mark& m) { return m.kind == k; }));
}

// The pointers lead into `marks`, so they go stale once that vector grows or the scene is
// replaced.
std::vector<const Mark*> Scene::of(Kind k) const {
  std::vector<const Mark*> out;
  for (const Mark& m : marks)
    if (m.kind == k) out.push_back(&m);
  return out;
}

namespace {

// 24 chords of 15 degrees each.
constexpr int kCircleSegments = 24;

// A circle of `r` round `c` in the lane's plane (x, y): the side view's reach.
void circle(Mark& m, Vec3 c, float r) {
  for (int i = 0; i < kCircleSegments; ++i) {
    // Both ends come from the index, so each chord starts where the last one ended, and the final
    // one (i + 1 = 24) closes the circle at a full turn.
    float a0 = float(i) / kCircleSegments * 6.2831853f, a1 = float(i + 1) / kCircleSegments * 6.2831853f;
    m.lines.push_back({c + Vec3(std::cos(a0), std::sin(a0), 0) * r, c + Vec3(std::cos(a1), std::sin(a1), 0) * r});
  }
}

// An arrow from a to b, its head in the lane's plane.
void arrow(Mark& m, Vec3 a, Vec3 b) {
  m.lines.push_back({a, b});
  Vec3 d = b - a;
  float len = glm::length(d);
  // Ends that coincide give no direction to divide by, so the mark keeps the shaft alone.
  if (len < 1e-4f) return;
  d /= len;
  // For an arrow along +x the cross product is (0, -1, 0), square to it in the lane's plane. An
  // arrow straight along z gives zero, and the tiny x leaves normalize something to work on.
  Vec3 side = glm::normalize(glm::cross(d, Vec3(0, 0, 1)) + Vec3(1e-6f, 0, 0));
  // The head is 30% of the length, capped at 0.5: an arrow 1 long gets 0.3, one 4 long gets 0.5.
  float head = std::min(0.5f, len * 0.3f);
  m.lines.push_back({b, b - d * head + side * head * 0.5f});
  m.lines.push_back({b, b - d * head - side * head * 0.5f});
}

bool live(const te::Component* c) { return c && c->live(); }

std::string tagOf(const te::Object& o) { return o.tag.empty() ? o.name : o.tag; }

void colliders(te::World& w, Scene& s) {
  auto kindOf = [](const te::Collider& c) { return c.isTrigger ? Kind::Trigger : Kind::Collider; };
  for (te::Component* c : w.ofType<te::BoxCollider>()) {
    auto* box = static_cast<te::BoxCollider*>(c);
    if (!live(box)) continue;
    Mark m{kindOf(*box), {}, {}, tagOf(box->object())};
    te::Mat4 t = box->object().worldMatrix();
    Vec3 corner[8];
    for (int i = 0; i < 8; ++i) {
      // Each bit of i picks a side on one axis: i = 5 (binary 101) is +x, -y, +z. The world matrix
      // then turns and scales the corner with its object.
      Vec3 unit((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
      corner[i] = Vec3(t * te::Vec4(box->center + unit * box->size, 1.f));
    }
    // An edge joins two corners whose numbers differ in one bit. Taking it only from the end where
    // that bit is clear gives 12 edges, none twice.
    for (int i = 0; i < 8; ++i)
      for (int bit : {1, 2, 4})
        if (!(i & bit)) m.lines.push_back({corner[i], corner[i | bit]});
    m.at = Vec3(t * te::Vec4(box->center + Vec3(0, 0.5f, 0) * box->size, 1.f));
    s.marks.push_back(std::move(m));
  }
  for (te::Component* c : w.ofType<te::SphereCollider>()) {
    auto* sphere = static_cast<te::SphereCollider*>(c);
    if (!live(sphere)) continue;
    Mark m{kindOf(*sphere), {}, {}, tagOf(sphere->object())};
    Vec3 sc = sphere->object().lossyScale();
    // The largest scale by size counts: radius 0.5 under a scale of (1, -3, 2) is drawn as 1.5.
    float r = sphere->radius * std::max({std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)});
    Vec3 centre = Vec3(sphere->object().worldMatrix() * te::Vec4(sphere->center, 1.f));
    circle(m, centre, r);
    m.at = centre + Vec3(0, r, 0);
    s.marks.push_back(std::move(m));
  }
  for (te::Component* c : w.ofType<te::CapsuleCollider>()) {
    auto* cap = static_cast<te::CapsuleCollider*>(c);
    if (!live(cap)) continue;
    Mark m{kindOf(*cap), {}, {}, tagOf(cap->object())};
    te::Mat4 t = cap->object().worldMatrix();
    Vec3 sc = cap->object().lossyScale();
    float r = cap->radius * std::max({std::abs(sc.x), std::abs(sc.y), std::abs(sc.z)});
    Vec3 axis(0.f);
    // Half the straight part between the round ends: height 2 and radius 0.5 give 0.5. A height of
    // no more than two radii gives 0, and both circles fall together.
    axis[std::clamp(cap->direction, 0, 2)] = std::max(0.f, cap->height * 0.5f - cap->radius);
    Vec3 a = Vec3(t * te::Vec4(cap->center - axis, 1.f)), b = Vec3(t * te::Vec4(cap->center + axis, 1.f));
    circle(m, a, r);
    circle(m, b, r);
    Vec3 along = b - a;
    // With both end centres in one place there is no axis to be square to, so the side is taken
    // along x.
    Vec3 side = glm::length(along) > 1e-4f ? glm::normalize(glm::cross(along, Vec3(0, 0, 1))) * r : Vec3(r, 0, 0);
    m.lines.push_back({a + side, b + side});
    m.lines.push_back({a - side, b - side});
    m.at = (a.y > b.y ? a : b) + Vec3(0, r, 0);
    s.marks.push_back(std::move(m));
  }
}

void reach(Scene& s, Kind k, const te::Object& o, float r, std::string label) {
  Mark m{k, {}, o.position(), std::move(label), r};
  circle(m, o.position(), r);
  s.marks.push_back(std::move(m));
}

// A missing target leaves no mark, so callers hand over optional references unchecked.
void drive(Scene& s, const te::Object& from, const te::Object* to, const char* what) {
  if (!to) return;
  Mark m{Kind::Drive, {}, (from.position() + to->position()) * 0.5f, what};
  arrow(m, from.position(), to->position());
  s.marks.push_back(std::move(m));
}

template <class T>
std::vector<T*> liveOf(te::World& w) {
  std::vector<T*> out;
  for (te::Component* c : w.ofType<T>())
    if (live(c)) out.push_back(static_cast<T*>(c));
  return out;
}

}  // namespace

Scene gather(te::World& w, const std::vector<te::PhysicsWorld::RayRecord>& rays) {
  Scene s;
  colliders(w, s);

  for (const auto& r : rays) {
    // A ray that hit nothing still gets its line, but no label.
    Mark m{Kind::Ray, {{r.origin, r.point}}, r.point, r.hit ? r.tag : ""};
    s.marks.push_back(std::move(m));
  }

  // Markers count from 1, and the number is the label; missing ones are skipped, and all share
  // their script's reach.
  for (Salvar* salvar : liveOf<Salvar>(w))
    for (int n = 1; n <= Salvar::kMarkers; ++n)
      if (te::Object* marker = salvar->marker(n)) reach(s, Kind::Checkpoint, *marker, salvar->dist, std::to_string(n));

  for (AtivarBotao* b : liveOf<AtivarBotao>(w)) {
    reach(s, Kind::Reach, b->object(), b->dist, "button");
    drive(s, b->object(), b->portao, "gate");
    drive(s, b->object(), b->objgrade, "grille");
    if (b->anim) drive(s, b->object(), &b->anim->object(), "animation");
  }
  for (ObjMorte* o : liveOf<ObjMorte>(w)) reach(s, Kind::Reach, o->object(), float(o->dist), "lethal");
  for (AumentaDist* o : liveOf<AumentaDist>(w))
    if (o->dist > 0) reach(s, Kind::Reach, o->object(), o->dist, "long fall");

  for (Ativador* p : liveOf<Ativador>(w)) drive(s, p->object(), p->portao, "plate");
  for (Ativador2* p : liveOf<Ativador2>(w)) {
    drive(s, p->object(), p->portao, "plate");
    if (p->caixa2) drive(s, *p->caixa2, p->portao, "plate");
  }
  // The ropes: the fire's lights stage 3's fires (any pull, where the script
  // names no rope: the player's); a spot's own rope hauls what its animator moves.
  for (Faze3* f : liveOf<Faze3>(w)) {
    std::vector<te::Object*> ropes;
    if (f->corda) ropes.push_back(f->corda);
    else
      for (Jogador* j : liveOf<Jogador>(w))
        if (j->cordaobj) ropes.push_back(j->cordaobj);
    // Every rope is joined to every fire that is set: two ropes and three fires make six arrows.
    for (te::Object* rope : ropes)
      for (te::Object* fire : {f->objfogo, f->objfogo2, f->objfogo3}) drive(s, *rope, fire, "rope");
  }
  for (LocalCorda* l : liveOf<LocalCorda>(w))
    if (l->corda && l->anim) drive(s, *l->corda, &l->anim->object(), "rope");

  for (IaCachorro* d : liveOf<IaCachorro>(w)) {
    // The reach is centred on the separate wake-up point if one is set, else on the dog itself.
    reach(s, Kind::Wake, d->ativa ? *d->ativa : d->object(), d->mindist, "dog wakes");
    // A dozing dog hears farther while it listens.
    if (d->sono > 0 && d->ouve > 0) reach(s, Kind::Wake, d->ativa ? *d->ativa : d->object(), d->ouve, "dog hears");
  }
  for (IaHumano* h : liveOf<IaHumano>(w)) {
    // Gone to look at a noise, he watches only round himself.
    const bool away = h->ouvindo || h->volta;
    reach(s, Kind::Wake, !away && h->ativa ? *h->ativa : h->object(), h->mindist, "guard wakes");
    if (h->ruido) drive(s, *h->ruido, h->posruido, "noise");
  }
  // Stop points are known by their tag alone, so this walks the objects themselves, and has to
  // test for activity here because liveOf() is not involved.
  for (auto& o : w.objects())
    if (o->tag == "para" && o->activeInHierarchy()) {
      Vec3 p = o->position();
      s.marks.push_back(Mark{Kind::Stop, {{p, p + Vec3(0, 2, 0)}}, p + Vec3(0, 2, 0), "stop"});
    }
  return s;
}

}  // namespace tressidor::overlay
