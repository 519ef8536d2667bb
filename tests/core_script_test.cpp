// Timed input scripts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/input/scripted_input.h"
#include "support.h"

namespace {

TEST(Script, ParsesEveryVerb) {
  std::vector<te::ScriptEvent> ev;
  std::string err;
  ASSERT_TRUE(te::parseScript(R"(# a walk
0 hold D
0.5 press Space   # jump
1 touch 1 down 100 80
1.1 touch 1 move 120 80
1.2 touch 1 up
1.3 pointer 10 20
1.4 click 640 360
2 call Player Jogador Apertabotao
2 call Ads Anuncio Mostra rewardedVideo
3 release D
9 quit
)",
                              "s.txt", ev, err))
      << err;
  // Twelve lines give eleven events, since the opening remark is none. The remark after "press
  // Space" must not count as an extra word either, or the line would be refused.
  ASSERT_EQ(ev.size(), 11u);
  EXPECT_EQ(ev[0].verb, te::ScriptEvent::Verb::Hold);
  EXPECT_EQ(ev[0].key, te::Key::D);
  EXPECT_EQ(ev[2].verb, te::ScriptEvent::Verb::TouchDown);
  EXPECT_EQ(ev[2].point, te::Vec2(100, 80));
  // The last word of a call is optional: ev[7] goes without it and ev[8] carries it.
  EXPECT_EQ(ev[8].call.argument, "rewardedVideo");
  EXPECT_EQ(ev[10].verb, te::ScriptEvent::Verb::Quit);
}

TEST(Script, RefusesBadLinesNamingTheLine) {
  const char* cases[][2] = {
      {"0 hold Q", "s.txt:1: unknown key 'Q'"},
      {"\n\nx hold D", "s.txt:3: expected a time"},
      {"1 hold D\n0.5 release D", "s.txt:2: times must not go backwards"},
      {"1 jump", "s.txt:1: unknown verb 'jump'"},
      {"1 touch 1 down 5", "s.txt:1: usage"},
      {"1 touch one down 5 5", "s.txt:1: expected a touch id"},
      {"1 click 5 abc", "s.txt:1: expected a screen point"},
      {"1 call A B", "s.txt:1: usage"},
      {"-1 quit", "s.txt:1: expected a time"},
      {"1 hold D extra", "s.txt:1: usage"},
      // Numbers are plain decimals that fit where they go.
      {"0x10 hold D", "s.txt:1: expected a time in seconds, found '0x10'"},
      {"inf quit", "s.txt:1: expected a time"},
      {"nan quit", "s.txt:1: expected a time"},
      {"1e400 quit", "s.txt:1: expected a time"},
      {"0.1 click 1e300 1e300", "s.txt:1: expected a screen point"},
      {"0.1 pointer 5 2e6", "s.txt:1: expected a screen point"},
      {"0.1 touch 1 down 0x20 5", "s.txt:1: expected a screen point"},
      {"0.1 touch 0x1 up", "s.txt:1: expected a touch id"},
      {"0 hold D\nfrom", "s.txt:2: usage: from SCENE"},
      {"from 3 now", "s.txt:1: usage: from SCENE"},
      {"from checkpoint x", "s.txt:1: from checkpoint: expected a checkpoint number, found 'x'"},
      {"from checkpoint 0", "s.txt:1: from checkpoint: expected a checkpoint number"},
      {"from checkpoint -4", "s.txt:1: from checkpoint: expected a checkpoint number"},
      {"from checkpoint 9 now", "s.txt:1: usage: from SCENE"},
      {"from 3\n1 hold D\n0.5 release D", "s.txt:3: times must not go backwards"},
  };
  for (auto& c : cases) {
    std::vector<te::ScriptEvent> ev;
    std::string err;
    EXPECT_FALSE(te::parseScript(c[0], "s.txt", ev, err)) << c[0];
    EXPECT_EQ(err.rfind(c[1], 0), 0u) << c[0] << " -> " << err;
  }
}

TEST(Script, AppliesEventsAtTheFirstFrameAtOrAfterTheirTime) {
  std::vector<te::ScriptEvent> ev;
  std::string err;
  // Two events may share a time; only a smaller time than the one before is refused.
  ASSERT_TRUE(te::parseScript("0.05 hold D\n0.05 press Space\n0.1 release D\n0.1 click 10 20\n0.2 touch 3 down 1 2\n",
                              "s", ev, err));
  te::ScriptedInput in(ev);
  te::InputState st;
  // st lives on from frame to frame, so held keys carry over, while beginFrame followed by poll
  // gives each frame its own presses, releases and taps.
  auto frame = [&](double t) {
    st.beginFrame();
    in.poll(st, t, 0);
  };
  frame(0.0);
  EXPECT_FALSE(st.keyHeld(te::Key::D));
  // The first frame past 0.05, so the hold and the press both arrive here although no frame fell
  // on their time.
  frame(0.0501);
  EXPECT_TRUE(st.keyHeld(te::Key::D));
  EXPECT_TRUE(st.keyPressed(te::Key::D));
  EXPECT_TRUE(st.keyPressed(te::Key::Space));
  EXPECT_TRUE(st.keyHeld(te::Key::Space));  // a press holds for its one frame
  frame(0.07);
  EXPECT_TRUE(st.keyHeld(te::Key::D));
  EXPECT_FALSE(st.keyPressed(te::Key::D));
  EXPECT_FALSE(st.keyHeld(te::Key::Space));
  // The release and the click are both due now. A click takes two frames: the pointer goes down in
  // this one and comes up in the next, at 0.12, with no further event in the script.
  frame(0.1);
  EXPECT_FALSE(st.keyHeld(te::Key::D));
  EXPECT_TRUE(st.pointerDown);
  EXPECT_EQ(st.touchCount(), 1);  // the held mouse button counts as a touch
  EXPECT_TRUE(st.taps.empty());
  frame(0.12);
  EXPECT_FALSE(st.pointerDown);
  EXPECT_TRUE(st.pointerReleased);
  // The tap is recorded on release, at the point of the click, not when the pointer goes down.
  ASSERT_EQ(st.taps.size(), 1u);
  EXPECT_EQ(st.taps[0], te::Vec2(10, 20));
  EXPECT_EQ(st.touchCount(), 0);
  frame(0.2);
  ASSERT_EQ(st.touchCount(), 1);
  EXPECT_EQ(st.touches[0].id, 3);
}

// A whole game's script: each "from SCENE" section counts its seconds from
// the next start of its scene, and the sections begin in their order.
TEST(Script, SectionsCountFromTheStartOfTheirScenesInOrder) {
  std::vector<te::ScriptEvent> ev;
  te::ScriptSections sections;
  std::string err;
  ASSERT_TRUE(te::parseScript("0.5 hold D\nfrom 3\n0.2 release D\n1 press Space\nfrom Creditos\n0 quit\n", "s", ev,
                              sections, err))
      << err;
  // Events before the first "from" belong to section 0, so section n waits for scenes[n - 1].
  ASSERT_EQ(sections.scenes, (std::vector<std::string>{"3", "Creditos"}));
  ASSERT_EQ(ev.size(), 4u);
  EXPECT_EQ(ev[1].section, 1);
  // Times stay relative to their section and the order check starts afresh there, which is why 0.2
  // may follow the 0.5 of section 0.
  EXPECT_DOUBLE_EQ(ev[1].time, 0.2);
  EXPECT_EQ(ev[3].section, 2);

  te::ScriptedInput in(ev, sections);
  te::InputState st;
  auto frame = [&](double t) {
    st.beginFrame();
    in.poll(st, t, 0);
  };
  // No section names Intro, so this start changes nothing; the events of section 0 run without
  // waiting for a scene.
  in.sceneStarted("Intro");
  frame(0.0);
  frame(0.6);
  EXPECT_TRUE(st.keyHeld(te::Key::D));
  in.sceneStarted("Creditos");  // not yet: its section comes after the one of "3"
  frame(2.0);
  in.sceneStarted("1");
  frame(3.0);
  EXPECT_TRUE(st.keyHeld(te::Key::D)) << "the section of scene 3 has not begun";
  in.sceneStarted("3");
  // sceneStarted is given no time, so the section's clock starts at the first poll after it, here
  // 4.0. The release at 0.2 is then due at 4.2, which makes 4.15 too early, and the press at 1 is
  // due at 5.0.
  frame(4.0);
  frame(4.15);
  EXPECT_TRUE(st.keyHeld(te::Key::D));
  frame(4.2);
  EXPECT_FALSE(st.keyHeld(te::Key::D));
  frame(5.0);
  EXPECT_TRUE(st.keyPressed(te::Key::Space));
  in.sceneStarted("3");  // a restart of the same scene changes nothing
  frame(6.0);
  // Had the restart of scene 3 begun the next section, its quit at 0 would have fired in this
  // frame.
  EXPECT_FALSE(st.quitRequested);
  in.sceneStarted("Creditos");
  // An event at 0 fires in the very frame that starts its section's clock. It is also the last
  // event, so the script is finished.
  frame(7.0);
  EXPECT_TRUE(st.quitRequested);
  EXPECT_TRUE(in.finished());
}

// A "from checkpoint N" section counts from the frame after checkpoint N
// became the stored one; another checkpoint, or N stored before the section
// above began, does not start it.
TEST(Script, CheckpointSectionsCountFromWhenTheirCheckpointIsStored) {
  std::vector<te::ScriptEvent> ev;
  te::ScriptSections sections;
  std::string err;
  ASSERT_TRUE(te::parseScript("0 hold D\nfrom 3\n0.5 release D\nfrom checkpoint 22\n0 hold W\n"
                              "from checkpoint 24\n1 quit\n", "s", ev, sections, err))
      << err;
  ASSERT_EQ(sections.checkpoints, (std::vector<int>{0, 22, 24}));
  ASSERT_EQ(sections.scenes, (std::vector<std::string>{"3", "", ""}));

  te::ScriptedInput in(ev, sections);
  te::InputState st;
  auto frame = [&](double t) {
    st.beginFrame();
    in.poll(st, t, 0);
  };
  in.sceneStarted("1");
  frame(0.0);
  in.checkpointStored(22);  // before scene 3's section began: too early
  frame(1.0);
  in.sceneStarted("3");
  frame(2.0);
  frame(2.5);
  EXPECT_FALSE(st.keyHeld(te::Key::D));
  in.checkpointStored(23);
  frame(3.0);
  EXPECT_FALSE(st.keyHeld(te::Key::W)) << "checkpoint 23 is not the one waited for";
  in.checkpointStored(22);
  frame(4.0);
  EXPECT_TRUE(st.keyHeld(te::Key::W));
  in.sceneStarted("3");  // scene starts do not begin a checkpoint's section
  frame(5.0);
  in.checkpointStored(24);
  frame(6.0);
  frame(6.9);
  EXPECT_FALSE(st.quitRequested);
  frame(7.0);
  EXPECT_TRUE(st.quitRequested);
}

// Sections need a player that follows the scenes; the plain reader refuses them.
TEST(Script, PlainReaderRefusesSections) {
  std::vector<te::ScriptEvent> ev;
  std::string err;
  // This overload has nowhere to return the scene names, so a caller could not tell when the
  // events of a section are due.
  EXPECT_FALSE(te::parseScript("from 3\n0 quit\n", "s.txt", ev, err));
  EXPECT_NE(err.find("from"), std::string::npos) << err;
}

}  // namespace

namespace {

// Scripts written into one scratch folder, parsed as the game reads them.
class ScriptIncludes : public ::testing::Test {
 protected:
  void put(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
  }
  bool parse(const std::string& name, std::vector<te::ScriptEvent>& ev, te::ScriptSections& sections,
             std::string& err) {
    std::ifstream in(dir_ / name);
    std::stringstream s;
    s << in.rdbuf();
    return te::parseScript(s.str(), (dir_ / name).string(), ev, sections, err);
  }
  std::filesystem::path dir_ = testutil::scratchDir("script_includes");
};

// The whole game's script plays a stage's script in its place: its lines
// follow the ones above, its "from" lines are sections of the whole, and its
// "alone" lines (its own quit) are left out.
TEST_F(ScriptIncludes, AnIncludedScriptPlaysInPlaceWithoutItsAloneLines) {
  put("stage.script", "1 hold D\n2 call Player Jogador Apertabotao\nalone 3 quit\n");
  put("truck.script", "from 3\n0.5 press Space\n");
  put("game.script", "0.5 click 1 1\ninclude stage.script\n2.5 release D\ninclude truck.script\n1 quit\n");
  std::vector<te::ScriptEvent> ev;
  te::ScriptSections sections;
  std::string err;
  ASSERT_TRUE(parse("game.script", ev, sections, err)) << err;
  std::vector<te::ScriptEvent::Verb> verbs;
  for (auto& e : ev) verbs.push_back(e.verb);
  using V = te::ScriptEvent::Verb;
  EXPECT_EQ(verbs, (std::vector<V>{V::Click, V::Hold, V::Call, V::Release, V::Press, V::Quit}));
  EXPECT_EQ(sections.scenes, (std::vector<std::string>{"3"}));
  EXPECT_EQ(ev[4].section, 1);
  EXPECT_EQ(ev[5].section, 1) << "the includer's lines after it stay in the included file's last section";
  EXPECT_EQ(ev[2].call.file, (dir_ / "stage.script").string()) << "a call's line is told in its own file";
  EXPECT_EQ(ev[2].call.line, 2);

  // Run alone, the stage's script keeps its quit.
  ASSERT_TRUE(parse("stage.script", ev, sections, err)) << err;
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[2].verb, V::Quit);
}

TEST_F(ScriptIncludes, RefusesIncludesThatLeaveTheFolderLoopOrGoTooDeep) {
  std::filesystem::create_directories(dir_ / "sub");
  put("sub/inner.script", "0 hold D\n");
  put("self.script", "include self.script\n");
  put("ping.script", "include pong.script\n");
  put("pong.script", "0 hold D\ninclude ping.script\n");
  put("late.script", "1 hold D\n");
  // deep1 includes deep2 ... includes deepN+1: from deep1 one more than allowed, from deep2 just so many.
  const int n = te::kMaxScriptIncludes;
  for (int i = 1; i <= n + 1; ++i)
    put("deep" + std::to_string(i) + ".script", i <= n ? "include deep" + std::to_string(i + 1) + ".script\n" : "0 quit\n");
  const std::pair<std::string, std::string> cases[] = {
      {"include sub/inner.script", "main.script:1: include: 'sub/inner.script' is not a file beside"},
      {"include ../x.script", "main.script:1: include: '../x.script' is not a file beside"},
      {"include " + (dir_ / "late.script").string(), "main.script:1: include: '" + (dir_ / "late.script").string()},
      {"include ..", "main.script:1: include: '..' is not a file beside"},
      {"include", "main.script:1: usage: include FILE"},
      {"include a b", "main.script:1: usage: include FILE"},
      {"include missing.script", "main.script:1: include: cannot read missing.script"},
      {"include self.script", "self.script:1: include: self.script includes itself"},
      {"\ninclude ping.script", "pong.script:2: include: ping.script includes itself"},
      {"2 hold A\ninclude late.script", "late.script:1: times must not go backwards"},
      {"include deep1.script", "deep" + std::to_string(n) + ".script:1: include: scripts nest deeper than 8"},
      {"alone", "main.script:1: usage: alone LINE"},
  };
  for (const auto& [text, want] : cases) {
    put("main.script", text + "\n");
    std::vector<te::ScriptEvent> ev;
    te::ScriptSections sections;
    std::string err;
    EXPECT_FALSE(parse("main.script", ev, sections, err)) << text;
    std::string folder = dir_.string() + "/";
    ASSERT_EQ(err.rfind(folder, 0), 0u) << "the file is named as it was reached: " << err;
    EXPECT_EQ(err.rfind(want, folder.size()), folder.size()) << text << " -> " << err;
  }
  // The deepest nesting allowed plays.
  put("main.script", "include deep2.script\n");
  std::vector<te::ScriptEvent> ev;
  te::ScriptSections sections;
  std::string err;
  EXPECT_TRUE(parse("main.script", ev, sections, err)) << err;
  EXPECT_EQ(ev.size(), 1u);
}

}  // namespace

namespace {

// A script is outside data: its events are counted across its includes and
// refused past the limit at the line of the first one too many, before the
// memory a huge file would take (the line pins the limit: one fewer event is taken).
TEST_F(ScriptIncludes, AScriptHoldsAtMostItsEventLimitWithItsIncludes) {
  const int limit = te::kMaxScriptEvents;
  std::string lines;
  lines.reserve(size_t(limit) * 9);
  for (int i = 0; i < limit - 1; ++i) lines += "0 hold D\n";
  put("many.script", lines);
  put("two.script", "0 hold D\n0 hold A\n");
  const struct {
    const char* main;
    bool ok;
    const char* where;  // of the refusal
  } cases[] = {
      {"include many.script\ninclude two.script\n", false, "two.script:2:"},
  };
  for (const auto& c : cases) {
    put("main.script", c.main);
    std::vector<te::ScriptEvent> ev;
    te::ScriptSections sections;
    std::string err;
    EXPECT_EQ(parse("main.script", ev, sections, err), c.ok) << c.main << ": " << err;
    if (c.ok) {
      EXPECT_EQ(ev.size(), size_t(limit)) << c.main;
    } else {
      EXPECT_EQ(err, (dir_ / c.where).string() + " a script holds at most " + std::to_string(limit) +
                         " events, its includes' with it")
          << c.main;
    }
  }
}

}  // namespace
