// Contacts: which pairs Bullet looks at, the touching pairs of a step
// compared with the step before, and the start / stay / end callbacks.
#include "engine/physics/world_impl.h"

#include <algorithm>
#include <unordered_set>

#include "engine/core/object.h"

namespace te {

using namespace phys;

namespace {

// Manifold points closer than this count as touching.
constexpr float kTouching = 0.01f;

}  // namespace

namespace phys {

// Components are walked by index, and the size is read again on each turn, so a callback that adds
// a component to the receiver does not break the loop.
void dispatch(const std::vector<ContactEvent>& events) {
  for (const ContactEvent& e : events) {
    const auto& comps = e.receiver->components();
    for (size_t i = 0; i < comps.size(); ++i) {
      Component* c = comps[i].get();
      if (!c->live() || !c->started()) continue;
      switch (e.phase) {
        case ContactPhase::Start: c->onContactStart(*e.other); break;
        case ContactPhase::Stay: c->onContactStay(*e.other); break;
        case ContactPhase::End: c->onContactEnd(*e.other); break;
      }
    }
  }
}

}  // namespace phys

// Settles each pair from the two ActorRefs. If either object carries none, the group and mask test
// decides, and both sides must accept.
bool PhysicsWorld::Impl::PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  auto* a = static_cast<const ActorRef*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
  auto* b = static_cast<const ActorRef*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
  if (!a || !b)
    return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
           (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
  // A body's trigger colliders carry that body in their ActorRef, so they never report the body's
  // own solids.
  if (a->body && a->body == b->body) return false;  // parts of one body
  if (!a->body && !b->body) return false;           // level against level
  bool dynA = a->body && !a->body->impl()->applied.kinematic;
  bool dynB = b->body && !b->body->impl()->applied.kinematic;
  if (dynA || dynB) return true;
  return a->trigger || b->trigger;  // kinematic and static meet only through triggers
}

// A ref that names a collider belongs to a trigger or a bodiless collider. Otherwise the hit is on
// a body's combined shape, and `index` is the child number, which matches `solids` because
// rebuildBody adds the children in that order. A lone solid is used without a compound, so its
// index is ignored.
Collider* PhysicsWorld::Impl::colliderAt(const ActorRef& r, int index) {
  if (r.collider) return r.collider;
  const auto& solids = r.body->impl()->solids;
  if (solids.size() == 1) return solids[0];
  if (index < 0 || index >= int(solids.size())) return nullptr;
  return solids[size_t(index)];
}

// Records the contact for c's object and, if c's body sits on another object, for that one too. A
// collider on a child of its body thus gives two records. An object is never paired with itself.
void PhysicsWorld::Impl::addSides(Collider& c, Collider& other) {
  const Collider::Impl& ci = *c.impl();
  Object* o = &other.object();
  uint64_t ok = other.impl()->objectKey;
  if (&c.object() != o) scratch.push_back({ci.objectKey, ok, &c.object(), o});
  if (ci.body && &ci.body->object() != &c.object() && &ci.body->object() != o)
    scratch.push_back({ci.body->impl()->objectKey, ok, &ci.body->object(), o});
}

void PhysicsWorld::Impl::collectContacts(std::vector<ContactEvent>& events) {
  scratch.clear();
  int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    int points = m->getNumContacts();
    int touching = -1;
    // One point within kTouching is enough: a distance of 0.004 counts, 0.02 does not.
    for (int j = 0; j < points; ++j)
      if (m->getContactPoint(j).getDistance() <= kTouching) {
        touching = j;
        break;
      }
    if (touching < 0) continue;
    auto* ra = static_cast<const ActorRef*>(m->getBody0()->getUserPointer());
    auto* rb = static_cast<const ActorRef*>(m->getBody1()->getUserPointer());
    if (!ra || !rb) continue;
    const btManifoldPoint& p = m->getContactPoint(touching);
    Collider* ca = colliderAt(*ra, p.m_index0);
    Collider* cb = colliderAt(*rb, p.m_index1);
    if (!ca || !cb) continue;
    addSides(*ca, *cb);
    addSides(*cb, *ca);
  }
  // Several colliders of one body can yield the same pair. Sorting puts duplicates side by side
  // for `unique`, and the merge below needs both lists in this order.
  std::sort(scratch.begin(), scratch.end());
  scratch.erase(std::unique(scratch.begin(), scratch.end(), [](const Contact& a, const Contact& b) { return a.sameKey(b); }),
                scratch.end());
  // With A, C before and A, B now, the merge gives Stay A, Start B, End C.
  size_t i = 0, j = 0;
  while (i < contacts.size() || j < scratch.size()) {
    if (j == scratch.size() || (i < contacts.size() && contacts[i] < scratch[j])) {
      events.push_back({ContactPhase::End, contacts[i].receiver, contacts[i].other});
      ++i;
    } else if (i == contacts.size() || scratch[j] < contacts[i]) {
      events.push_back({ContactPhase::Start, scratch[j].receiver, scratch[j].other});
      ++j;
    } else {
      events.push_back({ContactPhase::Stay, scratch[j].receiver, scratch[j].other});
      ++i;
      ++j;
    }
  }
  contacts.swap(scratch);
}

void PhysicsWorld::objectsDestroyed(World&, const std::vector<Object*>& objects) {
  Impl& w = *impl_;
  std::unordered_set<const Object*> gone(objects.begin(), objects.end());
  std::vector<ContactEvent> events;
  std::vector<Contact> kept;
  kept.reserve(w.contacts.size());
  for (const Contact& c : w.contacts) {
    // Tested first, so a pair with both objects gone ends silently.
    if (gone.count(c.receiver)) continue;
    if (gone.count(c.other)) {
      events.push_back({ContactPhase::End, c.receiver, c.other});
      continue;
    }
    kept.push_back(c);
  }
  // Filtering keeps the sort order the next merge relies on. The list is replaced before the
  // callbacks run, so these pairs cannot end twice.
  w.contacts.swap(kept);
  for (const Object* o : objects) w.objectKeys.erase(o);
  dispatch(events);
}

}  // namespace te
