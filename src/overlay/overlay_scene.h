#pragma once
// What the level designer's overlay shows, gathered from the world in world
// coordinates: the colliders and triggers with their tags, the reaches, the
// probes' rays, the checkpoints, what each plate, button and rope drives, and
// the pursuers' wake-up and stop points. Drawing it is overlay.cpp's; this
// part knows no window and no GL, so it can be tested on a small scene.
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/physics.h"

namespace te {
class World;
}

namespace tressidor::overlay {

enum class Kind {
  Collider,    // a solid collider, labelled with its object's tag
  Trigger,     // a trigger collider, labelled with its tag
  Reach,       // a reach around an object (a button's, a checkpoint's, a lethal object's)
  Ray,         // a ray cast this frame, to its hit or its end
  Checkpoint,  // a checkpoint marker, labelled with its number
  Drive,       // an arrow from a plate, button or rope to what it moves
  Wake,        // a pursuer's wake-up reach around its wake-up point
  Stop,        // a stop point ("para") that halts a pursuer
  Count
};
const char* kindName(Kind k);

struct Segment {
  te::Vec3 a{0.f}, b{0.f};
};

// One mark: lines in world space and a label drawn at `at`.
struct Mark {
  Kind kind = Kind::Collider;
  std::vector<Segment> lines;
  te::Vec3 at{0.f};
  std::string label;
  float radius = 0;  // of a reach (Reach, Wake, Checkpoint): 0 for none
};

struct Scene {
  std::vector<Mark> marks;
  int count(Kind k) const;
  // The marks of one kind, in the order gathered.
  std::vector<const Mark*> of(Kind k) const;
};

// Gathers every live mark of the world; `rays` are the casts of the frame
// (PhysicsWorld::recordRays), may be empty.
Scene gather(te::World& w, const std::vector<te::PhysicsWorld::RayRecord>& rays);

}  // namespace tressidor::overlay
