// The level designer's overlay: what it gathers from a small scene (each kind
// of mark where the scene puts it, hidden objects left out), and F1 drawing
// it over the game and taking it away again.
#include <gtest/gtest.h>
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include "app/session.h"
#include "engine/physics/physics.h"
#include "game/pursuers/ia_humano.h"
#include "overlay/overlay.h"
#include "overlay/overlay_scene.h"
#include "render_support.h"
#include "scenario.h"

using namespace tressidor;
using overlay::Kind;

namespace {

// The smallest and largest x and y of a mark's lines.
struct Box2 {
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
};
Box2 extent(const overlay::Mark& m) {
  Box2 b;
  for (const overlay::Segment& s : m.lines)
    for (te::Vec3 p : {s.a, s.b}) {
      b.x0 = std::min(b.x0, p.x);
      b.x1 = std::max(b.x1, p.x);
      b.y0 = std::min(b.y0, p.y);
      b.y1 = std::max(b.y1, p.y);
    }
  return b;
}

}  // namespace

TEST(Overlay, GathersEachKindOfMarkWhereTheSceneHasIt) {
  testutil::ScenarioRun run("overlay_gather", testutil::dataScene("overlay_scene.json"), "");
  ASSERT_TRUE(run.started());
  run.frame();
  auto* physics = run.world().system<te::PhysicsWorld>();
  ASSERT_NE(physics, nullptr);
  std::vector<te::PhysicsWorld::RayRecord> rays;
  physics->recordRays(&rays);
  physics->raycast(te::Vec3(0, 3, 0), te::Vec3(0, -1, 0), 5);     // onto the ground
  physics->raycast(te::Vec3(0, 3, 0), te::Vec3(0, 1, 0), 2);      // into the air
  physics->recordRays(nullptr);
  physics->raycast(te::Vec3(0, 3, 0), te::Vec3(0, -1, 0), 5);     // not recorded
  overlay::Scene s = overlay::gather(run.world(), rays);

  const std::pair<Kind, int> counts[] = {
      {Kind::Collider, 2},  // the ground and the ball; the hidden wall is left out
      {Kind::Trigger, 1},   {Kind::Reach, 1},  // the button's
      {Kind::Ray, 2},       {Kind::Checkpoint, 2}, {Kind::Drive, 1},
      {Kind::Wake, 1},      {Kind::Stop, 1},
  };
  for (auto [kind, n] : counts) EXPECT_EQ(s.count(kind), n) << overlay::kindName(kind);

  // The ground's box: 12 edges over x -5..5, y -1..0, labelled with its tag.
  const overlay::Mark& ground = *s.of(Kind::Collider)[0];
  EXPECT_EQ(ground.label, "chao");
  EXPECT_EQ(ground.lines.size(), 12u);
  Box2 g = extent(ground);
  EXPECT_FLOAT_EQ(g.x0, -5);
  EXPECT_FLOAT_EQ(g.x1, 5);
  EXPECT_FLOAT_EQ(g.y0, -1);
  EXPECT_FLOAT_EQ(g.y1, 0);
  // The ball, scaled by 2: a circle of radius 1 round (-3, 2).
  Box2 ball = extent(*s.of(Kind::Collider)[1]);
  EXPECT_NEAR(ball.x0, -4, 1e-4);
  EXPECT_NEAR(ball.y1, 3, 1e-4);
  EXPECT_EQ(s.of(Kind::Trigger)[0]->label, "agua");

  // The rays: to the ground's top with its tag, and to their end in the air.
  const overlay::Mark& down = *s.of(Kind::Ray)[0];
  EXPECT_EQ(down.label, "chao");
  EXPECT_NEAR(down.lines[0].b.y, 0, 1e-4);
  const overlay::Mark& up = *s.of(Kind::Ray)[1];
  EXPECT_EQ(up.label, "");
  EXPECT_NEAR(up.lines[0].b.y, 5, 1e-4);

  // Checkpoints by number at their markers, with the reach that takes them.
  const overlay::Mark& cp2 = *s.of(Kind::Checkpoint)[1];
  EXPECT_EQ(cp2.label, "2");
  EXPECT_FLOAT_EQ(cp2.radius, 3);
  EXPECT_NEAR(extent(cp2).x1, 5, 1e-4);

  // The button's arrow runs from the button to its gate.
  const overlay::Mark& arrow = *s.of(Kind::Drive)[0];
  EXPECT_EQ(arrow.lines[0].a, te::Vec3(1, 1, 0));
  EXPECT_EQ(arrow.lines[0].b, run.obj("Portao").position()) << "where the gate stands now";
  EXPECT_FLOAT_EQ(s.of(Kind::Reach)[0]->radius, 0.5f);

  // The guard wakes within 4 of his wake-up point, not of himself.
  const overlay::Mark& wake = *s.of(Kind::Wake)[0];
  EXPECT_EQ(wake.at, te::Vec3(-1, 0, 0));
  EXPECT_FLOAT_EQ(wake.radius, 4);
  EXPECT_EQ(s.of(Kind::Stop)[0]->lines[0].a, te::Vec3(-2.5f, 0, 0));
}

// A guard given a noise: an arrow from the noise to where he goes to look, and
// while he is away his wake-up reach is round himself.
TEST(Overlay, AGuardsNoiseAndHisWatchWhileHeIsAway) {
  testutil::ScenarioRun run("overlay_noise", testutil::dataScene("overlay_scene.json"), "");
  ASSERT_TRUE(run.started());
  run.frame();
  auto* guard = run.obj("Guarda").get<IaHumano>();
  ASSERT_NE(guard, nullptr);
  guard->ruido = &run.obj("Portao");
  guard->posruido = &run.obj("Acorda");
  for (bool away : {false, true}) {
    guard->ouvindo = away;
    overlay::Scene s = overlay::gather(run.world(), {});
    std::vector<const overlay::Mark*> noise;
    for (const overlay::Mark* m : s.of(Kind::Drive))
      if (m->label == "noise") noise.push_back(m);
    ASSERT_EQ(noise.size(), 1u);
    EXPECT_EQ(noise[0]->lines[0].a, run.obj("Portao").position());
    EXPECT_EQ(s.of(Kind::Wake)[0]->at, away ? run.obj("Guarda").position() : te::Vec3(-1, 0, 0)) << away;
  }
}

// Stage 3's boatyard: the fire's rope and only it points at the scrapyard's
// fires, the shed's rope at the door it hauls, and the dozing dog shows both
// its wake-up reach and its hearing.
TEST(Overlay, EachRopeDrivesWhatItPullsAndADozingDogShowsItsHearing) {
  testutil::ScenarioRun run("overlay_ropes", "", "3");
  ASSERT_TRUE(run.started());
  run.world().find("Player")->setPosition(te::Vec3(354, 0.1f, 0));  // into the boatyard: its dog comes in
  for (int i = 0; i < 3; ++i) run.frame();
  overlay::Scene s = overlay::gather(run.world(), {});
  const te::Vec3 fireRope = run.obj("Patio/Roldana/corda").position();
  const te::Vec3 shedRope = run.obj("Estaleiro/Cordame/corda").position();
  int toFires = 0, toDoor = 0;
  for (const overlay::Mark* m : s.of(Kind::Drive)) {
    if (m->label != "rope") continue;
    if (m->lines[0].a == fireRope) ++toFires;
    if (m->lines[0].a == shedRope) {
      ++toDoor;
      EXPECT_EQ(m->lines[0].b, run.obj("Estaleiro/Guincho").position());
    }
  }
  EXPECT_EQ(toFires, 3);
  EXPECT_EQ(toDoor, 1);
  std::vector<float> dog;
  for (const overlay::Mark* m : s.of(Kind::Wake))
    if (m->at == run.obj("Estaleiro/Cao/ativa").position()) dog.push_back(m->radius);
  EXPECT_EQ(dog, (std::vector<float>{2.5f, 13.f}));
}

namespace {

class OverlayRender : public testutil::OffscreenSession<> {
 protected:
  // The window's pixels as they stand (before the swap).
  std::vector<uint8_t> screen() {
    std::vector<uint8_t> px(size_t(w_) * size_t(h_) * 4);
    glReadPixels(0, 0, w_, h_, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
  }
  // One windowed frame: the game, then the overlay; the pixels before and after it.
  void frame(std::vector<uint8_t>& game, std::vector<uint8_t>& shown) {
    overlay_.beforeFrame(world(), *renderer_);
    session_->step(1.f / 60);
    renderer_->present();
    game = screen();
    overlay_.draw(world(), *renderer_, 16.f);
    shown = screen();
  }
  static int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); i += 4)
      if (a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2]) ++n;
    return n;
  }
  overlay::DevOverlay overlay_;
};

}  // namespace

TEST_F(OverlayRender, F1DrawsItOverTheGameAndF1AgainTakesItAway) {
  if (!openWindow("overlay", 1280, 720, "overlay_render")) return;
  tressidor::Options o;
  o.scene = "Sandbox";
  startSession(o);
  std::string error;
  ASSERT_TRUE(overlay_.open(window_.window(), window_.context(), error)) << error;
  SDL_Event f1{};
  f1.type = SDL_KEYDOWN;
  f1.key.keysym.scancode = SDL_SCANCODE_F1;

  std::vector<uint8_t> game, shown;
  for (int i = 0; i < 3; ++i) frame(game, shown);
  EXPECT_FALSE(overlay_.visible()) << "off until F1";
  EXPECT_EQ(differing(game, shown), 0) << "nothing drawn over the game";

  EXPECT_TRUE(overlay_.handle(f1)) << "F1 is the overlay's own, not the game's";
  for (int i = 0; i < 3; ++i) frame(game, shown);
  ASSERT_TRUE(overlay_.visible());
  EXPECT_GT(overlay_.scene().count(Kind::Collider), 10);
  EXPECT_GT(overlay_.scene().count(Kind::Ray), 0) << "the player's probes";
  EXPECT_GT(overlay_.scene().count(Kind::Checkpoint), 0);
  EXPECT_GT(differing(game, shown), w_ * h_ / 100) << "the marks and the panel are drawn";
  // The panel stands at the top left, in Dear ImGui's dark window colour.
  const uint8_t* p = &shown[(size_t(h_ - 1 - 40) * size_t(w_) + 40) * 4];
  EXPECT_LT(p[0], 60);
  EXPECT_LT(p[1], 60);

  overlay_.handle(f1);
  for (int i = 0; i < 2; ++i) frame(game, shown);
  EXPECT_FALSE(overlay_.visible());
  EXPECT_EQ(differing(game, shown), 0) << "gone again";
  overlay_.close();
}
