// Stage 3's canal, pump house, jetty, quay and boatyard, each beat played from the
// checkpoint before it as a launch resumes there: what a careless player
// does fails, what a player who read the screen does passes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/platform/preferences.h"
#include "game/player/jogador.h"
#include "game/progress/salvar.h"
#include "game/pursuers/ia_cachorro.h"
#include "game/pursuers/ia_humano.h"
#include "scenario.h"

using namespace tressidor;

namespace {

// Scene "3" launched with checkpoint `n` stored, as a restart there (the
// title menu dismissed before); `script` times count from the checkpoint's load.
struct FromCheckpoint {
  FromCheckpoint(const std::string& name, int n, const std::string& script) : dir(testutil::scratchDir("beat_" + name)) {
    const auto data = dir / "data";
    std::filesystem::create_directories(data);
    {
      te::FilePreferences p((data / "preferences").string());
      p.setInt("i", 1);  // the title menu was dismissed earlier
      p.setInt("isave", n);
      p.setInt("fazeatual1", 3);
    }
    Options o;
    o.scene = "3";
    run = std::make_unique<testutil::Launch>(data, o, "0.1 click 640 290\n" + script);
  }
  ~FromCheckpoint() {
    run.reset();
    std::filesystem::remove_all(dir);
  }
  // The object at `path`, or else the first one of that name (a loose box
  // leaves its parent).
  te::Object& obj(const std::string& path) {
    te::Object* o = run->find(path);
    if (!o)
      for (auto& p : run->world().objects())
        if (p->name == path) o = p.get();
    if (!o) ADD_FAILURE() << "no object " << path;
    return o ? *o : *run->player();
  }
  te::Vec3 player() { return run->player()->position(); }
  void put(const char* path, float x, float y) { obj(path).setPosition(te::Vec3(x, y, 0)); }
  // Runs `seconds`, or until the player dies: whether he is alive at the end.
  bool survives(double seconds) {
    for (int i = 0, n = int(seconds * 60 + 0.5); i < n; ++i) {
      run->frame();
      if (!Jogador::vivo) return false;
    }
    return true;
  }
  std::filesystem::path dir;
  std::unique_ptr<testutil::Launch> run;
};

// Lane positions (docs/levels.md, "Stage 3"): the canal's plates and sluice,
// the gallery, the elevator, the pump house's roof, the yard's container,
// the jetty's door and its sill, the crane's cable, the quay ditch's ladder.
constexpr float kFloorPlate = 235, kGalleryPlate = 227.5f, kGalleryTop = -0.2f, kSluice = 239;
constexpr float kCanalFloor = -2.9f, kElevator = 249, kRoofTop = 3.0f;
constexpr float kYardExit = 296, kDoor = 314.3f, kSillTop = 1.6f, kCrane = 317, kDitchLadder = 344.5f;
// The boatyard: the shed's dog, the loft's end, its plate, the gate on the
// hull's cradle, the hoarding's far side.
constexpr float kShedDog = 371, kLoftEnd = 382, kDogPlate = 388, kCradleGate = 395.5f, kHoardingEnd = 409.5f;
// The slipway: the sluice gate, the culvert's end, the slip's ladder out.
constexpr float kSluiceGate = 417.6f, kCulvertEnd = 421, kSlipLadder = 442.5f;

// From checkpoint 26: into the gate, back to the gantry's ladder, up, along
// the gantry onto the rope's spot and pull (the pull ends at 15.7 s).
constexpr const char* kGantryPull =
    "0.5 hold D\n2.4 release D\n2.5 hold A\n3.8 hold W\n3.9 release A\n6.2 release W\n6.25 hold D\n7.5 release D\n"
    "7.7 click 1040 300\n";

// Knowing, from checkpoint 17: to the rope's spot by the shed's door, still
// while the dog listens (10 .. 14 s), the pull as it lies down, still again
// (24 .. 28 s), then up the ladder and along the loft over it while it sleeps.
constexpr const char* kShedRope = "0.5 hold D\n4.0 release D\n14.2 click 1040 300\n";
constexpr const char* kOverTheDog = "28.2 hold D\n28.6 hold W\n30.3 release W\n33.7 release D\n";

// Knowing: the launched box to the pump's intake (it lands on the gallery's
// plate), the plain box onto the floor plate, a hop over it.
constexpr const char* kCanalBoxes =
    "0.5 hold D\n0.9 release D\n0.95 hold RightShift\n1.95 hold D\n3.7 release D\n3.8 release RightShift\n"
    "4.3 hold D\n7.05 release D\n7.1 hold RightShift\n8.1 hold D\n10.0 release D\n10.1 release RightShift\n"
    "10.8 hold D\n10.8 press Space\n";

}  // namespace

// The sluice needs both plates: the gallery's, out of the player's reach, is
// reached only by the box the pump blows out; a box carried onto the floor
// plate alone, or nothing, leaves it shut.
TEST(Stage3Beats, TheCanalsSluiceOpensOnlyWithTheBlownBoxOnTheGalleryPlate) {
  struct Case {
    const char* name;
    const char* script;
    bool plainOnFloor;  // the plain box put on the floor plate by hand
    bool passes;
  };
  const Case cases[] = {
      {"walks_up", "0.5 hold D\n", false, false},
      {"one_box", "0.5 hold D\n", true, false},
      {"pump", kCanalBoxes, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("sluice_") + c.name, 13, c.script);
    if (c.plainOnFloor) s.put("CaixaCanal", kFloorPlate, -2.6f);
    ASSERT_TRUE(s.survives(14));
    EXPECT_EQ(s.player().x > kSluice + 1, c.passes) << "at x " << s.player().x;
    if (c.passes) {
      te::Vec3 box = s.obj("Lancada").position();
      EXPECT_NEAR(box.x, kGalleryPlate, 0.6f) << "blown onto the gallery's plate";
      EXPECT_GT(box.y, kGalleryTop);
    }
  }
}

// The lock keeper's beat and the elevator both start when the player lands in
// the canal, not at the stage's load: from a restart at checkpoint 15 nothing
// moves, and wherever he lands later, the keeper walks the same beat from then.
TEST(Stage3Beats, TheLockKeepersBeatStartsWhenThePlayerLandsInTheCanal) {
  float keeperAfterLanding[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const double wait = i == 0 ? 3 : 14;  // seconds before he is put in the canal
    FromCheckpoint s(std::string("keeper_start_") + std::to_string(i), 15, "");
    te::Object& keeper = s.obj("Canal/Vigia/corpo");
    const te::Vec3 start = keeper.position();
    const float floorAtRest = s.obj("Canal/Elevador/piso").position().y;
    ASSERT_TRUE(s.survives(wait));
    EXPECT_LT(te::distance(keeper.position(), start), 0.01f) << "still at his post";
    EXPECT_FLOAT_EQ(s.obj("Canal/Elevador/piso").position().y, floorAtRest) << "the elevator waits too";
    s.put("Player", 212.5f, kCanalFloor);
    ASSERT_TRUE(s.survives(7));
    keeperAfterLanding[i] = keeper.position().x;
  }
  EXPECT_LT(keeperAfterLanding[0], 242.f) << "out at the far end of his beat 7 s after the landing";
  EXPECT_NEAR(keeperAfterLanding[0], keeperAfterLanding[1], 0.05f);
}

// The second ride up arrives while the keeper stands by the ladder: he seizes
// the player there. The third comes up with him out at the far end, and the
// player climbs onto the pump house's roof. (Both plates are loaded by hand.)
TEST(Stage3Beats, TheElevatorIsTakenWhileTheLockKeeperIsOutAtTheFarEnd) {
  struct Case {
    const char* name;
    double board;  // seconds from the landing in the canal (the checkpoint's load)
    bool survives;
  };
  const Case cases[] = {{"second_ride", 12.2, false}, {"third_ride", 24.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string script = std::to_string(c.board) + " hold D\n" + std::to_string(c.board + 6.4) +
                               " hold W\n" + std::to_string(c.board + 9) + " release W\n";
    FromCheckpoint s(std::string("elevator_") + c.name, 13, script);
    s.put("Lancada", kGalleryPlate, 0.2f);
    s.put("CaixaCanal", kFloorPlate, -2.6f);
    ASSERT_TRUE(s.survives(5));
    s.put("Player", kElevator - 3, kCanalFloor);
    const bool alive = s.survives(c.board + 9.5 - 5);
    EXPECT_EQ(alive, c.survives);
    if (c.survives) {
      EXPECT_GT(s.player().y, kRoofTop) << "up on the roof";
      EXPECT_GT(s.player().x, kElevator + 8);
    }
  }
}

// The yard's guard stands in the way and seizes whoever walks in; the bell's
// button draws him off to the back gate for 11 s in every 20. The yard's
// gate opens only with the box carried onto its plate, in his reach (pushed
// along, the box stops at the plate's step): one ring to carry it there and
// come back out, the next to go through and climb out.
TEST(Stage3Beats, TheAlarmBellDrawsTheYardsGuardOffWhileItRings) {
  // Push the box to the edge of his reach, step back onto the button, press.
  const std::string ring = "0.5 hold D\n2.6 release D\n2.7 hold A\n3.15 release A\n3.5 press Return\n";
  // Carry the box onto the plate, put it down.
  const std::string carry = "5.6 hold D\n5.95 release D\n6.0 hold RightShift\n7.0 hold D\n10.9 release D\n"
                            "11.0 release RightShift\n";
  struct Case {
    const char* name;
    std::string script;
    bool passes;  // out over the container, alive
  };
  const Case cases[] = {
      {"no_bell", "0.5 hold D\n5.0 hold Space\n", false},
      {"box_pushed_along", ring + "5.6 hold D\n9.0 press Space\n11.0 hold Space\n", false},
      {"box_then_the_next_ring", ring + carry + "11.7 hold A\n13.4 release A\n23.6 hold D\n25.0 press Space\n"
                                               "27.5 hold Space\n29.7 release Space\n",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("bell_") + c.name, 14, c.script);
    const bool alive = s.survives(32);
    EXPECT_EQ(alive && s.player().x > kYardExit, c.passes) << "at x " << s.player().x << (alive ? "" : ", seized");
  }
}

// The jetty's door rises only while something weighs on its plate at the
// curb, and its sill is out of a jump's reach: the big box pushed onto the
// plate is both. Alone on the plate the player opens the door and stays below.
TEST(Stage3Beats, TheBigBoxIsTheStepUnderTheJettysDoor) {
  struct Case {
    const char* name;
    float from;          // where he is put on the jetty at 0.5 s
    const char* script;  // from 1 s on
    bool boxAway;        // the big box put back out of the way
    bool passes;
  };
  const Case cases[] = {
      {"alone_on_the_plate", 312.7f, "1.0 hold D\n1.5 hold Space\n", true, false},
      {"box_at_the_curb", 302.5f, "1.0 hold D\n9.2 hold Space\n11.5 release Space\n", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("jetty_") + c.name, 14, c.script);
    ASSERT_TRUE(s.survives(0.5));
    if (c.boxAway) s.put("CaixaGrande", 299.5f, 0.8f);
    s.put("Player", c.from, 0.1f);
    const float shut = s.obj("Cais/Porta/trilho/portao").position().y;
    bool doorRose = false, underTheDoor = false;
    for (int i = 0; i < 14 * 60 && Jogador::vivo; ++i) {
      s.run->frame();
      doorRose = doorRose || s.obj("Cais/Porta/trilho/portao").position().y > shut + 0.6f;
      const te::Vec3 p = s.player();
      underTheDoor = underTheDoor || (p.x > kDoor + 0.5f && p.y > kSillTop);
    }
    ASSERT_TRUE(Jogador::vivo);
    EXPECT_TRUE(doorRose) << "the plate opens the door";
    EXPECT_EQ(underTheDoor, c.passes) << "at (" << s.player().x << ", " << s.player().y << ")";
  }
}

// The crane's cable swings its live end down over the jetty's wall every 4 s
// (down from 2 to 2.8 s of its loop, which runs from the load): who walks on
// as it comes down is killed, who waits under the door for it to swing up
// passes.
TEST(Stage3Beats, TheCranesCableIsPassedWhenItHasSwungUp) {
  struct Case {
    const char* name;
    double go;  // seconds from the load when he walks on along the wall's top
    bool survives;
  };
  const Case cases[] = {{"as_it_swings_down", 9.6, false}, {"once_it_is_up", 11.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("crane_") + c.name, 14, std::to_string(c.go) + " hold D\n");
    ASSERT_TRUE(s.survives(8));
    s.put("Player", kDoor + 0.9f, kSillTop + 0.1f);
    const bool alive = s.survives(c.go + 2.5 - 8);
    EXPECT_EQ(alive, c.survives) << "at x " << s.player().x;
    if (c.survives) {
      EXPECT_GT(s.player().x, kCrane + 1.5f) << "past the cable";
    }
  }
}

// The quay's watchman walks the ditch's edge with his lantern and stands over
// its ladder from 6 to 12 s of his beat (which starts as the player comes
// down onto the quay): who climbs out on arriving there is caught, who waits
// in the ditch until he walks back goes on.
TEST(Stage3Beats, TheQuaysDitchIsLeftWhenTheWatchmanHasWalkedBack) {
  struct Case {
    const char* name;
    double climb;  // seconds from the checkpoint's load
    bool survives;
  };
  const Case cases[] = {{"climbs_at_once", 6.0, false}, {"waits_below", 13.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("ditch_") + c.name, 15,
                     "0.5 hold D\n" + std::to_string(c.climb) + " hold W\n" + std::to_string(c.climb + 2.5) +
                         " release W\n");
    bool inTheDitch = false;
    bool alive = true;
    for (int i = 0; i < int((c.climb + 4) * 60) && alive; ++i) {
      s.run->frame();
      alive = Jogador::vivo;
      inTheDitch = inTheDitch || s.player().y < kCanalFloor + 0.2f;
    }
    EXPECT_TRUE(inTheDitch) << "he went down into it";
    EXPECT_EQ(alive, c.survives) << "at (" << s.player().x << ", " << s.player().y << ")";
    if (c.survives) {
      EXPECT_GT(s.player().x, kDitchLadder + 1) << "out on the quay";
    }
  }
}

// The penned dog by the boatyard's gate dozes as the shed's dog does and
// shows the rule where it costs nothing: walked past while it sleeps it lies
// on; while it listens it gets up and runs at him, and its pen holds it.
TEST(Stage3Beats, ThePennedDogShowsTheDozeWhereItCostsNothing) {
  struct Case {
    const char* name;
    const char* script;
    bool wakes;
  };
  const Case cases[] = {
      {"walks_while_it_sleeps", "0.5 hold D\n1.5 release D\n", false},
      {"walks_while_it_listens", "6.5 hold D\n7.5 release D\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("pen_") + c.name, 17, c.script);
    te::Object& dog = s.obj("Estaleiro/CaoPreso/corpo");
    const te::Vec3 lay = dog.position();
    ASSERT_TRUE(s.survives(11));
    const float lunge = te::distance(dog.position(), lay);
    EXPECT_EQ(lunge > 0.5f, c.wakes) << "moved " << lunge;
    EXPECT_GT(dog.position().z, 1.4f) << "inside its pen";
  }
}

// The shed's rope is pulled while its dog sleeps: a pull that runs into its
// listening wakes it, and it comes out under the rising door; pulled as it
// lies down, the door is up by the time it listens again, and the loft takes
// the player over it while it sleeps.
TEST(Stage3Beats, TheShedsRopeIsPulledWhileItsDogSleeps) {
  struct Case {
    const char* name;
    std::string script;
    bool passes;
  };
  const Case cases[] = {
      {"pulls_at_once", "0.5 hold D\n4.0 release D\n4.2 click 1040 300\n", false},
      {"walks_in_under_the_loft", std::string(kShedRope) + "28.2 hold D\n", false},
      {"pulls_as_it_lies_down", std::string(kShedRope) + kOverTheDog, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("shed_") + c.name, 17, c.script);
    EXPECT_EQ(s.survives(36), c.passes) << "at x " << s.player().x;
    if (c.passes) {
      EXPECT_GT(s.player().x, kLoftEnd) << "over the dog";
      EXPECT_TRUE(s.obj("Estaleiro/Cao/corpo").get<IaCachorro>()->passivo) << "it slept through";
      EXPECT_TRUE(s.obj("Estaleiro/Guincho/Porta").position().y > 4) << "the door hauled up";
      EXPECT_FALSE(te::isActive(&s.obj("Patio/Fogo1"))) << "this rope lights no fire in the scrapyard";
    }
  }
}

// The gate on the hull's cradle opens while something heavy is on its plate,
// and only the dog can be: left asleep it holds nothing; the player alone on
// the plate opens the gate where he cannot reach it; woken on purpose (a step
// while it listens), it runs after him and stops on the plate before the
// cradle's stop marker.
TEST(Stage3Beats, TheDogLedOntoThePlateHoldsTheCradlesGateOpen) {
  struct Case {
    const char* name;
    const char* script;
    bool passes;
  };
  const Case cases[] = {
      {"dog_left_asleep", "0.5 hold D\n2.5 hold Space\n4.5 release Space\n", false},
      {"on_the_plate_himself", "0.3 hold D\n0.75 release D\n3 hold D\n4.5 hold Space\n6.5 release Space\n", false},
      {"wakes_the_dog", "0.3 hold A\n0.9 release A\n10.3 hold D\n12.3 hold Space\n14.5 release Space\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("dogplate_") + c.name, 18, c.script);
    ASSERT_TRUE(s.survives(20));
    EXPECT_EQ(s.player().x > kCradleGate + 0.5f, c.passes) << "at x " << s.player().x;
    if (c.passes) {
      EXPECT_NEAR(s.obj("Estaleiro/Cao/corpo").position().x, kDogPlate, 0.6f) << "on the plate";
    }
  }
}

// The hoarding comes down 6.5 s after the button starts its hoist: crawled
// under at once after the press he is through; a player who waits is under
// it when it crashes; without the press it stays down.
TEST(Stage3Beats, TheHoardingIsCrawledUnderBeforeItCrashesDown) {
  struct Case {
    const char* name;
    const char* script;
    bool survives, passes;
  };
  const Case cases[] = {
      {"no_press", "0.5 hold D\n", true, false},
      {"waits_after_the_press", "0.3 hold D\n0.55 release D\n0.8 press Return\n4.6 hold D\n", false, false},
      {"crawls_at_once", "0.3 hold D\n0.55 release D\n0.8 press Return\n2.9 hold D\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("hoarding_") + c.name, 19, c.script);
    EXPECT_EQ(s.survives(10), c.survives) << "at x " << s.player().x;
    EXPECT_EQ(s.player().x > kHoardingEnd, c.passes) << "at x " << s.player().x;
  }
}

// The sluice gate rises only as the gantry's rope is pulled and drops 4.6 s
// after the pull: off the gantry at once, the crawl takes him under it; a
// player who stops under it is crushed; one who comes too late finds it shut
// and the rope hanging down again for another pull.
TEST(Stage3Beats, TheSluiceGateIsCrawledUnderBeforeItDropsAfterThePull) {
  struct Case {
    const char* name;
    std::string script;
    bool survives, passes;
  };
  const Case cases[] = {
      {"comes_too_late", std::string(kGantryPull) + "15.75 hold A\n16.6 release A\n19.8 hold D\n", true, false},
      {"stops_under_it", std::string(kGantryPull) + "15.75 hold A\n16.6 release A\n17.0 hold D\n18.8 release D\n", false,
       false},
      {"goes_at_once", std::string(kGantryPull) + "15.75 hold A\n16.6 release A\n17.0 hold D\n20.6 release D\n", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("sluicegate_") + c.name, 26, c.script);
    EXPECT_EQ(s.survives(23), c.survives) << "at x " << s.player().x;
    if (c.survives) {
      EXPECT_EQ(s.player().x > kCulvertEnd, c.passes) << "at x " << s.player().x;
    }
    if (c.survives && !c.passes) {
      EXPECT_LT(s.player().x, kSluiceGate) << "the gate came down before him";
      EXPECT_NEAR(s.obj("Varadouro/Cordame/corda").localPosition().y, 0.4f, 1e-4f) << "the rope hangs down again";
    }
  }
}

// The winch cart runs the slip from its landing on: under the boathouse (its
// wall down to 2.6 over the floor) no jump clears it; waited for at the foot
// of the drop and followed back, it is jumped where the slip is open.
TEST(Stage3Beats, TheSlipsCartIsJumpedWhereTheSlipIsOpen) {
  struct Case {
    const char* name;
    const char* script;
    bool passes;
  };
  const Case cases[] = {
      {"runs_at_once", "0.5 hold D\n", false},
      {"jumps_under_the_boathouse", "0.5 hold D\n1.9 press Space\n", false},
      {"follows_and_jumps", "8.8 hold D\n11.25 press Space\n12.2 hold W\n14.7 release W\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FromCheckpoint s(std::string("cart_") + c.name, 27, c.script);
    EXPECT_EQ(s.survives(16), c.passes) << "at x " << s.player().x;
    if (c.passes) {
      EXPECT_GT(s.player().x, kSlipLadder) << "out of the slip";
      EXPECT_GT(s.player().y, 0) << "on the quay wall";
    }
  }
}
