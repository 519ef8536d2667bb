// The graphics quality of a run: --quality wins over the stored choice for
// that run without being stored, the settings menu takes over from it, and
// the first launch's measurement picks and stores a level.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/first_quality.h"
#include "engine/core/world.h"
#include "engine/platform/preferences.h"
#include "game/ui/ajustes.h"
#include "scenario.h"
#include "support.h"

namespace {

namespace fs = std::filesystem;
using tressidor::Ajustes;
using tressidor::FirstLaunchQuality;

// A launch of stage 1 past its title menu, on a data folder holding `stored`
// as the graphics choice (-1: none), with the options' quality if given.
struct QualityRun {
  fs::path dir;
  testutil::Launch run;
  QualityRun(const std::string& name, int stored, std::optional<te::QualitySettings> quality)
      : dir(seed(name, stored)), run(dir / "data", options(quality), "") {
    run.seconds(0.5);
  }
  ~QualityRun() {
    run.quit();
    fs::remove_all(dir);
  }
  static fs::path seed(const std::string& name, int stored) {
    fs::path d = testutil::scratchDir(name);
    fs::create_directories(d / "data");
    te::FilePreferences prefs((d / "data" / "preferences").string());
    prefs.setInt("i", 1);
    if (stored >= 0) prefs.setInt("igraficos", stored);
    return d;
  }
  static tressidor::Options options(std::optional<te::QualitySettings> q) {
    tressidor::Options o;
    o.scene = "1";
    o.quality = q;
    return o;
  }
  int level() { return run.world().app().quality.level; }
  int storedLevel() {
    te::FilePreferences p((dir / "data" / "preferences").string());
    return p.has("igraficos") ? p.getInt("igraficos") : -1;
  }
  Ajustes& menu() { return *run.find("StageUi/PauseMenu")->get<Ajustes>(); }
};

TEST(Quality, TheCommandLineWinsForTheRunAndIsNotStored) {
  struct Case {
    const char* name;
    int stored;
    const char* option;
    int level;
  } cases[] = {
      {"beautiful over a stored low", 0, "beautiful", 1},
      {"low over a stored beautiful", 1, "low", 0},
      {"beautiful with nothing stored", -1, "beautiful", 1},
      {"no option: the stored low", 0, nullptr, 0},
      {"no option: the stored beautiful", 1, nullptr, 1},
  };
  for (const Case& c : cases) {
    std::optional<te::QualitySettings> q;
    if (c.option) {
      tressidor::Options o;
      std::string error;
      const char* argv[] = {"tressidor", "--quality", c.option};
      ASSERT_TRUE(tressidor::parseOptions(3, const_cast<char**>(argv), o, error)) << error;
      q = o.quality;
    }
    QualityRun r("quality_option", c.stored, q);
    EXPECT_EQ(r.level(), c.level) << c.name;
    r.run.quit();
    EXPECT_EQ(r.storedLevel(), c.stored) << c.name << ": the stored choice is kept";
  }
}

TEST(Quality, TheSettingsMenuTakesOverFromTheCommandLine) {
  QualityRun r("quality_menu", 1, te::QualitySettings{1, 1, 1, 2, 1});
  r.menu().Graficoleve();
  r.run.seconds(0.1);
  EXPECT_EQ(r.level(), 0);
  r.menu().GraficoBom();
  r.run.seconds(0.1);
  EXPECT_EQ(r.level(), 1);
}

TEST(FirstLaunchQualityChoice, TheMedianFrameOfAStageDecides) {
  const float in = FirstLaunchQuality::kBudget * 0.8f, over = FirstLaunchQuality::kBudget * 1.5f;
  struct Case {
    std::vector<float> times;
    int level;
  } cases[] = {
      {{in, in, in}, 1},
      {{over, over, over}, 0},
      {{in, over, over}, 0},                     // the median, not the best frame
      {{in, in, over * 20}, 1},                  // one long frame (a hitch) does not decide
      {{FirstLaunchQuality::kBudget}, 1},        // exactly the budget keeps it
      {{}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FirstLaunchQuality::levelFor(c.times), c.level) << c.times.size();
}

TEST(FirstLaunchQualityChoice, MeasuresTheStageAtBeautifulThenStoresTheLevel) {
  for (float frame : {0.005f, 0.05f}) {
    QualityRun r("quality_first", -1, std::nullopt);
    FirstLaunchQuality probe(true);
    te::World& w = r.run.world();
    for (int i = 0; i < FirstLaunchQuality::kSettle + FirstLaunchQuality::kMeasured - 1; ++i) {
      probe.frame(w, frame);  // after each frame, as the window's loop does
      r.run.frame();
      ASSERT_EQ(r.level(), 1) << "measured at beautiful, frame " << i;
    }
    EXPECT_FALSE(w.prefs().has("igraficos"));
    probe.frame(w, frame);
    const int want = frame < FirstLaunchQuality::kBudget ? 1 : 0;
    EXPECT_FALSE(probe.active());
    EXPECT_EQ(w.prefs().getInt("igraficos"), want);
    r.run.seconds(0.1);
    EXPECT_EQ(r.level(), want);
  }
  // Not wanted (a stored choice, --quality, a script): the world is never touched.
  QualityRun r("quality_none", 0, std::nullopt);
  FirstLaunchQuality probe(false);
  for (int i = 0; i < 100; ++i) {
    r.run.frame();
    probe.frame(r.run.world(), 0.001f);
  }
  EXPECT_EQ(r.level(), 0);
  EXPECT_EQ(r.run.world().app().qualityOption, -1);
}

}  // namespace
