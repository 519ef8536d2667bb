/*
 * Takes a census of a world into one LiveCounts, prints it as one line, and reads the process's
 * memory from Linux's /proc. The physics, voice and GL counts are filled only when that part
 * exists; otherwise the defaults stay, zero for the first two and -1 for GL. Two censuses can then
 * be compared with operator==.
 */
#include "app/live_counts.h"

#include <unistd.h>

#include <cstdio>

#include "engine/audio/audio_system.h"
#include "engine/audio/sound_library.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/render/gl_renderer.h"

namespace tressidor {

LiveCounts liveCounts(te::World& w, const te::GlRenderer* renderer) {
  LiveCounts c;
  c.objects = long(w.objects().size());
  for (const auto& o : w.objects()) c.components += long(o->components().size());
  if (const te::PhysicsWorld* p = w.system<te::PhysicsWorld>()) {
    te::PhysicsWorld::Counts pc = p->counts();
    c.bodies = pc.bodies;
    c.colliders = pc.colliders;
    c.collisionObjects = pc.collisionObjects;
    c.retiredShapes = pc.retiredShapes;
  }
  if (const te::AudioSystem* a = w.system<te::AudioSystem>()) c.voices = a->voiceCount();
  c.clips = te::SoundLibrary::global().renderedCount();
  if (renderer) {
    te::GlRenderer::GpuCounts g = renderer->gpuCounts();
    c.textures = g.textures;
    c.buffers = g.buffers;
  }
  return c;
}

std::string LiveCounts::describe() const {
  char buf[320];
  std::snprintf(buf, sizeof buf,
                "objects %ld, components %ld, bodies %ld, colliders %ld, bullet objects %ld, retired shapes %ld, "
                "voices %ld, clips %ld",
                objects, components, bodies, colliders, collisionObjects, retiredShapes, voices, clips);
  std::string s = buf;
  // -1 marks a census taken without a renderer, so the GL part is left off instead of printing a
  // negative count.
  if (textures >= 0) s += ", textures " + std::to_string(textures) + ", GL buffers " + std::to_string(buffers);
  return s;
}

long residentKb() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  long pages = 0, resident = 0;
  int n = std::fscanf(f, "%ld %ld", &pages, &resident);
  std::fclose(f);
  // statm counts in pages: with 4096-byte pages, 2500 resident ones give 2500 * 4 = 10000 KB.
  return n == 2 ? resident * (::sysconf(_SC_PAGESIZE) / 1024) : 0;
}

}  // namespace tressidor
