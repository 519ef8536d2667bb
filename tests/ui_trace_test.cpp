// What the trace tells of the menus: the time scale, the listener volume, the
// quality level and the fog; advertisement requests with their outcomes and
// opened addresses on the line of the frame they happened in; and for a
// watched object its light, its label, its animator and its sound.
#include <gtest/gtest.h>

#include <fstream>

#include "game/scenes/naoapaga.h"
#include "scenario.h"

using testutil::ScenarioRun;
using testutil::traceValue;

namespace {

// Runs a small scripted scene with tracing on and reads the trace back as text. The scene holds a
// light, a sound and a disabled animator to watch, and the two prefabs the script calls. The
// script and a direct openUrl call cause the events while the run lives. The run ends with its
// inner block; after that, single lines are picked by index to check state, and all lines are
// scanned to count events.
const char* kScene = R"({
  "settings": {"fogDensity": 0.05},
  "objects": [
    {"name": "Lua", "components": [{"type": "Light", "kind": "directional", "intensity": 0.7}]},
    {"name": "Musica", "components": [{"type": "Sound", "clip": "musica_noite"}]},
    {"name": "Portao", "components": [{"type": "Animator", "enabled": false, "tracks": [
      {"path": ".", "position": [[0, [0, 0, 0]], [1, [0, 2, 0]]]}]}]},
    {"prefab": "PauseMenu", "name": "Menus"},
    {"prefab": "AdOffer", "name": "AdOffer"}
  ]
})";

// A file that can't be opened gives an empty list, which the size check in the test turns into a
// failure.
std::vector<std::string> lines(const std::filesystem::path& file) {
  std::vector<std::string> out;
  std::ifstream in(file);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace

TEST(MenusTrace, CarriesTheSwitchesTheEventsAndTheWatchedParts) {
  auto dir = testutil::scratchDir("menus_trace");
  std::ofstream(dir / "cena.json") << kScene;
  tressidor::Options o;
  o.sceneFile = (dir / "cena.json").string();
  o.trace = (dir / "t.jsonl").string();
  // Makes the ad requests of this run end as "skipped", the outcome expected in the trace.
  o.ads = te::AdResult::Skipped;
  o.watch = {"Lua", "Menus/menu/pausado", "Portao", "Musica", "AdOffer/tela/oferta/foi"};
  {
    // The leading numbers are seconds. The calls from 1.0 on must still come although the pause at
    // 0.5 has set the time scale to 0.
    ScenarioRun s("menus_trace_run", o,
                  "0.5 call Menus Pausa Pausa\n"
                  "1.0 call Menus Ajustes GraficoBom\n"
                  "1.5 call AdOffer AnuncioControle OnShow\n"
                  "1.6 call AdOffer AnuncioControle OnShow video\n");
    ASSERT_TRUE(s.started());
    s.seconds(1.2);
    s.session().platform().openUrl("https://example.org/store");
    s.seconds(0.8);
  }
  auto t = lines(dir / "t.jsonl");
  ASSERT_GE(t.size(), 110u);
  const std::string& first = t[2];
  EXPECT_EQ(traceValue(first, "timeScale"), 1);
  EXPECT_EQ(traceValue(first, "volume"), 1);
  EXPECT_EQ(traceValue(first, "quality"), 0);
  EXPECT_NEAR(traceValue(first, "fogDensity"), 0.05, 1e-6);
  // 0.7 has no exact float; the nearest one prints as 0.699999988 with nine digits.
  EXPECT_NE(first.find(R"("Lua":{"position":[0,0,0],"active":true,"light":0.699999988})"), std::string::npos) << first;
  EXPECT_NE(first.find(R"("Menus/menu/pausado":{"position":[0,0,0],"active":false,"text":"Game Paused"})"), std::string::npos);
  EXPECT_NE(first.find(R"("animator":false)"), std::string::npos);
  EXPECT_NE(first.find(R"("Musica":{"position":[0,0,0],"active":true,"sound":true})"), std::string::npos);
  const std::string& paused = t[50];
  EXPECT_EQ(traceValue(paused, "Pausa.pausado"), 1);
  EXPECT_EQ(traceValue(paused, "timeScale"), 0);
  EXPECT_EQ(traceValue(paused, "volume"), 0);
  EXPECT_EQ(traceValue(t[70], "quality"), 1);
  // Each event on one line only.
  int requests = 0, outcomes = 0, opened = 0;
  for (const auto& l : t) {
    // Counts lines, not events: the OnShow calls are 0.1 s apart, so two lines are expected, and a
    // request repeated on the next line would raise the count.
    requests += l.find("\"adRequests\"") != std::string::npos;
    outcomes += l.find("\"adOutcomes\"") != std::string::npos;
    opened += l.find(R"("opened":["https://example.org/store"])") != std::string::npos;
    // Holds on the first line with a request only, as the count was raised just above.
    if (l.find("\"adRequests\"") != std::string::npos && requests == 1) {
      EXPECT_NE(l.find(R"("adRequests":["rewardedVideo"])"), std::string::npos) << l;
      EXPECT_NE(l.find(R"("adOutcomes":[{"placement":"rewardedVideo","outcome":"skipped"}])"), std::string::npos) << l;
      EXPECT_NE(l.find(R"("AdOffer/tela/oferta/foi":{"position":[0,0,0],"active":false})"), std::string::npos)
          << "the offer itself is hidden: " << l;
    }
  }
  EXPECT_EQ(requests, 2);
  EXPECT_EQ(outcomes, 2);
  EXPECT_EQ(opened, 1);
  std::filesystem::remove_all(dir);
}
