// What the prefabs and scenes rely on without setting it: every mechanism's
// initial values as a fresh component holds them; and the mechanisms no
// stage test plays: the tram's timetable, the fan and the sign turning, the
// contact trigger that shows an object (AtivaAlgo), and a stage that opens
// paused (AtivaAlgo2).
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/ui.h"
#include "game/mechanisms/andaime.h"
#include "game/mechanisms/ativa_algo.h"
#include "game/mechanisms/ativador.h"
#include "game/mechanisms/ativar_botao.h"
#include "game/mechanisms/colisores.h"
#include "game/mechanisms/movers.h"
#include "game/mechanisms/muralha.h"
#include "game/mechanisms/obj_morte.h"
#include "game/player/jogador.h"
#include "game/ui/pausa.h"
#include "progress_fixture.h"
#include "scenario.h"

using namespace tressidor;

namespace {
// One field's value against its initial value: flags, whole numbers and measures alike.
struct Row {
  // Printed when a row fails, so the message says which component and member differed.
  const char* field;
  double value, expected;
  // Taking both values as templates lets bool, int and float members share one table. A bool
  // becomes 0 or 1, so a flag that starts set is written as 1 and a clear one as 0.
  template <class V, class E>
  Row(const char* f, V v, E e) : field(f), value(double(v)), expected(double(e)) {}
};
}  // namespace

// Loads bare components, copies their members into a table and compares them row by row. A changed
// default shows up here before it silently alters prefabs that leave the field out.
TEST(MechanismDefaults, AFreshComponentHoldsItsInitialValues) {
  // Each mechanism made by the loader with no field given, as a prefab that
  // leaves a field to its default gets it.
  progresstest::FlowWorld w;
  // Gatilhos carries three different components on one object. They can share it because each is
  // looked up below by object name together with its type.
  w.load(R"({"objects": [
    {"name": "Placa", "components": [{"type": "Ativador"}]},
    {"name": "Placas", "components": [{"type": "Ativador2"}]},
    {"name": "Botao", "components": [{"type": "AtivarBotao"}]},
    {"name": "Gatilhos", "components": [{"type": "AtivaAlgo1"}, {"type": "ObjMorte"}, {"type": "AumentaDist"}]},
    {"name": "Corpo", "components": [{"type": "Colisores"}]},
    {"name": "Muro", "components": [{"type": "Muralha"}]},
    {"name": "Bonde", "components": [{"type": "Transit"}]},
    {"name": "Placa1", "components": [{"type": "Rotor"}]},
    {"name": "Helice", "components": [{"type": "Rotor1"}]}
  ]})");
  auto& placa = w.comp<Ativador>("Placa");
  auto& placas = w.comp<Ativador2>("Placas");
  auto& botao = w.comp<AtivarBotao>("Botao");
  auto& anuncio = w.comp<AtivaAlgo1>("Gatilhos");
  auto& morte = w.comp<ObjMorte>("Gatilhos");
  auto& queda = w.comp<AumentaDist>("Gatilhos");
  // Values are copied while the table is being built, so it has to come after the load. The
  // AtivarBotao::fimdecena and Andaime entries are static members, read without an instance; no
  // object in this scene has an Andaime.
  const Row rows[] = {
      {"Ativador.dist", placa.dist, 0.5},
      {"Ativador.ok", placa.ok, 0},
      {"Ativador2.dist", placas.dist, 0.5},
      {"Ativador2.ok", placas.ok, 0},
      {"Ativador2.ok2", placas.ok2, 0},
      {"AtivarBotao.dist", botao.dist, 0.5},
      {"AtivarBotao.foi", botao.foi, 0},
      {"AtivarBotao.garagem", botao.garagem, 1},
      {"AtivarBotao.ultimagaragem", botao.ultimagaragem, 0},
      {"AtivarBotao.grade", botao.grade, 0},
      {"AtivarBotao.fimdecena", AtivarBotao::fimdecena, 0},
      {"AtivaAlgo1.mais", anuncio.mais, 0},
      {"AtivaAlgo1.fps", anuncio.fps, 0},
      {"ObjMorte.dist", morte.dist, 2},
      {"AumentaDist.dist", queda.dist, 0},
      {"Colisores.tempo", w.comp<Colisores>("Corpo").tempo, 0},
      {"Muralha.tempo", w.comp<Muralha>("Muro").tempo, 0},
      {"Transit.tempo", w.comp<Transit>("Bonde").tempo, 0},
      {"Rotor.vel", w.comp<Rotor>("Placa1").vel, 45},
      {"Rotor1.vel", w.comp<Rotor1>("Helice").vel, 45},
      {"Andaime.posx", Andaime::posx, 0},
      {"Andaime.cima", Andaime::cima, 0},
      {"Andaime.posz", Andaime::posz, 0},
      {"Andaime.t1", Andaime::t1, 0},
      {"Andaime.t2", Andaime::t2, 0},
      {"Andaime.t3", Andaime::t3, 0},
  };
  // EXPECT rather than ASSERT, so one wrong default does not hide the others. The expected
  // numbers, such as 0.5 and 45, are exact in float too, so widening to double adds no error.
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(r.value, r.expected) << r.field;
}

namespace {

struct Played : testutil::ScenarioRun {
  // Input starts as a script holding just a comment line, so nothing is pressed until a test sets
  // events itself.
  explicit Played(const std::string& name, const std::string& scene)
      : ScenarioRun("wiring_" + name, testutil::dataScene(scene), "# by hand\n") {
    // Done in the constructor so that every test body starts with the title menu already out of
    // the way.
    dismissTitleMenu();
  }
  // Runs until `t` seconds of the run have passed.
  void to(double t) {
    while (world().time().unscaledSinceStart < t - 1e-6) frame();
  }
};

// Degrees between two directions.
float degreesBetween(te::Vec3 a, te::Vec3 b) {
  // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN
  // and every comparison on it fails; the clamp prevents that. Neither vector may have zero
  // length.
  return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f)));
}

}  // namespace

TEST(MechanismsPlay, TheTramKeepsItsTimetableAndTheFanAndSignTurn) {
  Played run("movers", "movers_showcase.json");
  ASSERT_TRUE(run.started());
  te::Object& tram = run.obj("Bonde/bonde");
  // Within each window of the timetable, at the stop that window names.
  const std::pair<double, const char*> stops[] = {{1, "pos1"},  {3, "pos2"},  {6, "pos3"}, {12, "pos4"},
                                                  {20, "pos3"}, {27, "pos5"}, {40, "pos2"}, {46, "pos2"}};
  // Times count from the start of the run, not from the previous stop, so they must ascend: after
  // the check at 1 s, the entry for 3 s runs only about two seconds more. A time already past
  // would run no frames and check the tram where it stands.
  for (auto [t, stop] : stops) {
    run.to(t);
    te::Vec3 at = run.obj(std::string("Bonde/") + stop).position();
    EXPECT_LT(glm::length(tram.position() - at), 1e-3f) << "at " << t << " s, expected at " << stop;
  }
  // The fan turns about its own forward axis, the sign about its own upright.
  struct Turner {
    const char* path;
    // The first function gives the direction that must stay fixed, the second one perpendicular to
    // it that must sweep round. Watching only one could not tell a proper spin from a tumble or
    // from standing still.
    std::function<te::Vec3(const te::Object&)> axis, turned;
  };
  const Turner turners[] = {
      {"Exaustor/rotor", [](const te::Object& o) { return o.forward(); }, [](const te::Object& o) { return o.up(); }},
      {"Letreiro/placa", [](const te::Object& o) { return o.up(); }, [](const te::Object& o) { return o.forward(); }},
  };
  for (const Turner& t : turners) {
    te::Object& o = run.obj(t.path);
    // Both directions are copied before time runs, since the object's own change as it turns.
    const te::Vec3 axis = t.axis(o), from = t.turned(o);
    run.seconds(0.25);
    EXPECT_LT(degreesBetween(t.axis(o), axis), 0.01f) << t.path << " turns about its own axis";
    // Five degrees in a quarter second means an average of at least 20 degrees per second.
    EXPECT_GT(degreesBetween(t.turned(o), from), 5.f) << t.path << " turns";
  }
}

TEST(MechanismsPlay, AContactTriggerShowsItsObjectWhenThePlayerWalksIntoIt) {
  Played run("ativa_algo", "triggers_sandbox.json");
  ASSERT_TRUE(run.started());
  run.seconds(0.5);
  te::Object& lamp = run.obj("Lampada");
  EXPECT_FALSE(lamp.activeSelf()) << "hidden from the start, though the scene has it on";
  // The key is held and never released, so he keeps walking right through both waits below.
  run.session().script()->setEvents({[] {
    te::ScriptEvent e;
    e.verb = te::ScriptEvent::Verb::Hold;
    e.key = te::Key::D;
    return e;
  }()});
  // A negative result means the time ran out. Stopping at 2.5 gives a point on the way where the
  // lamp must still be dark.
  ASSERT_GT(run.until(3, [&] { return run.player()->position().x > 2.5f; }), 0);
  EXPECT_FALSE(lamp.activeSelf()) << "not before he reaches it";
  ASSERT_GT(run.until(2, [&] { return lamp.activeSelf(); }), 0) << "shown once his body touches the trigger";
  // With the check at 2.5 this brackets the trigger: the lamp has to light while he is between 2.5
  // and 4.5, not merely at some time later.
  EXPECT_LT(run.player()->position().x, 4.5f);
}

TEST(MechanismsPlay, AStageCanOpenPausedWithItsMenuAndContinueResumesIt) {
  Played run("ativa_algo2", "paused_start.json");
  ASSERT_TRUE(run.started());
  run.seconds(0.3);
  EXPECT_TRUE(Pausa::pausado);
  EXPECT_EQ(run.world().time().timeScale, 0.f);
  EXPECT_TRUE(te::isActive(&run.obj("StageUi/PauseMenu/menu")));
  const te::Button* focus = run.world().system<te::UiSystem>()->focused();
  // Must stop the test here, because the next check dereferences the pointer.
  ASSERT_NE(focus, nullptr);
  EXPECT_EQ(focus->object().name, "continuar") << "a pad alone can resume";
  // Return goes to whichever button has focus, so this resumes the game only because the focus is
  // on continuar. No pointer position is involved.
  run.session().script()->setEvents({[] {
    te::ScriptEvent e;
    e.verb = te::ScriptEvent::Verb::Press;
    e.key = te::Key::Return;
    return e;
  }()});
  run.seconds(0.2);
  // Resuming has to undo all three parts of the pause checked earlier: the flag, the stopped time
  // scale and the visible menu.
  EXPECT_FALSE(Pausa::pausado);
  EXPECT_EQ(run.world().time().timeScale, 1.f);
  EXPECT_FALSE(te::isActive(&run.obj("StageUi/PauseMenu/menu")));
}
