// The input recorder: what the SDL devices report, written as a script,
// plays back as the same input in the same frames.
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/input/input_recorder.h"
#include "engine/input/scripted_input.h"
#include "engine/input/sdl_input.h"
#include "scenario.h"

namespace {

// Feeds made-up SDL events through the SDL backend while a recorder writes them as a script, then
// plays that script back and compares what the two sides deliver. recordFrames and replayFrames do
// this on bare input states, one batch of events a frame, with seen() turning a state into text to
// compare. The session test does the same with a whole Session and its trace lines. Both sides
// must use the same frame times, and the recorder must be gone before its script is read. The
// other tests check time stamps and the --record option.
SDL_Event keyEvent(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  return e;
}
SDL_Event down(SDL_Scancode c) { return keyEvent(SDL_KEYDOWN, c); }
SDL_Event up(SDL_Scancode c) { return keyEvent(SDL_KEYUP, c); }
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event mouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// What the game reads of a frame's input (keys held and pressed, touches,
// taps, the pointer), written out for comparison.
std::string seen(const te::InputState& st) {
  // Positions are written with one decimal, so a smaller rounding in the script does not count as
  // a difference. Release edges and touch phases are left out of the text and so are not compared.
  std::ostringstream s;
  for (int k = 0; k < int(te::Key::Count); ++k) {
    if (st.held[k]) s << "held " << te::keyName(te::Key(k)) << "; ";
    if (st.pressed[k]) s << "pressed " << te::keyName(te::Key(k)) << "; ";
  }
  char buf[96];
  for (const te::Touch& t : st.touches) {
    std::snprintf(buf, sizeof buf, "touch %d at %.1f,%.1f; ", t.id, double(t.position.x), double(t.position.y));
    s << buf;
  }
  for (te::Vec2 p : st.taps) {
    std::snprintf(buf, sizeof buf, "tap at %.1f,%.1f; ", double(p.x), double(p.y));
    s << buf;
  }
  std::snprintf(buf, sizeof buf, "pointer %.1f,%.1f", double(st.pointer.x), double(st.pointer.y));
  s << buf;
  return s.str();
}

// Recording and replay both work out a frame's time as its index times this, which is what lets a
// stamp land in the same frame on both sides.
constexpr double kDt = 1.0 / 60;

// Plays batches of SDL events, one batch a frame, through the recorder.
std::vector<std::string> recordFrames(const std::vector<std::vector<SDL_Event>>& frames, std::string& script) {
  te::SdlInput sdl;
  // Window and pixel sizes are equal, so mouse coordinates are not scaled: a click at 640,360
  // comes out as x 640.5 and y 720 - 360.5 = 359.5.
  sdl.setScreen(1280, 720, 1280, 720);
  std::FILE* out = std::tmpfile();
  std::vector<std::string> states;
  {
    // The recorder lives in this inner block so that whatever it writes while being destroyed is
    // in the file before the rewind below.
    te::InputRecorder rec(sdl, out, "test");
    for (size_t i = 0; i < frames.size(); ++i) {
      for (const SDL_Event& e : frames[i]) sdl.handle(e);
      // The state is new in each frame, so a key that is still down has to be reported by the poll
      // itself; nothing is carried over from the frame before.
      te::InputState st;
      st.beginFrame();
      rec.poll(st, double(i) * kDt, i);
      states.push_back(seen(st));
    }
  }
  std::rewind(out);
  script.clear();
  for (int c; (c = std::fgetc(out)) != EOF;) script += char(c);
  std::fclose(out);
  return states;
}

std::vector<std::string> replayFrames(const std::string& script, size_t frames, bool& quit) {
  std::vector<te::ScriptEvent> events;
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT returns without a value and this function has to
  // return one.
  EXPECT_TRUE(te::parseScript(script, "recorded", events, error)) << error << "\n" << script;
  te::ScriptedInput in(events);
  std::vector<std::string> states;
  te::InputState st;
  for (size_t i = 0; i < frames; ++i) {
    st.beginFrame();
    in.poll(st, double(i) * kDt, i);
    states.push_back(seen(st));
  }
  quit = st.quitRequested;
  return states;
}

TEST(InputRecorder, WhatThePlayerDidPlaysBackFrameForFrame) {
  std::vector<std::vector<SDL_Event>> frames = {
      {},
      {down(SDL_SCANCODE_D)},                                      // walk right
      {},
      {down(SDL_SCANCODE_SPACE), up(SDL_SCANCODE_SPACE)},          // a jump tapped within one frame
      {mouse(SDL_MOUSEMOTION, 300, 200)},                          // the pointer moves
      {finger(SDL_FINGERDOWN, 77, 0.1f, 0.9f)},                    // a finger on the left button
      {finger(SDL_FINGERMOTION, 77, 0.12f, 0.9f), down(SDL_SCANCODE_RSHIFT)},
      {finger(SDL_FINGERDOWN, 88, 0.9f, 0.8f)},                    // a second finger
      {finger(SDL_FINGERMOTION, 88, 0.8f, 0.8f), finger(SDL_FINGERUP, 88, 0.8f, 0.8f)},  // moved, then lifted
      {up(SDL_SCANCODE_D), finger(SDL_FINGERUP, 77, 0.12f, 0.9f)},
      {mouse(SDL_MOUSEBUTTONDOWN, 640, 360), mouse(SDL_MOUSEBUTTONUP, 640, 360)},  // a click
      {},
      {},
      {mouse(SDL_MOUSEBUTTONDOWN, 100, 100)},                      // pressed and dragged
      {mouse(SDL_MOUSEMOTION, 150, 100)},
      {mouse(SDL_MOUSEBUTTONUP, 150, 100), up(SDL_SCANCODE_RSHIFT)},
      {down(SDL_SCANCODE_W), up(SDL_SCANCODE_W), down(SDL_SCANCODE_LCTRL)},
      {up(SDL_SCANCODE_LCTRL), down(SDL_SCANCODE_LCTRL)},           // let go and pressed again
      {},
  };
  std::string script;
  std::vector<std::string> recorded = recordFrames(frames, script);
  bool quit = false;
  std::vector<std::string> replayed = replayFrames(script, frames.size(), quit);
  ASSERT_EQ(recorded.size(), replayed.size());
  for (size_t i = 0; i < recorded.size(); ++i) EXPECT_EQ(replayed[i], recorded[i]) << "frame " << i << "\n" << script;
  EXPECT_TRUE(quit) << "the replay ends where the recording did";

  // A person's script: a quick click is a click, a quick key a press.
  EXPECT_NE(script.find("0.1666 click 640.5 359.5"), std::string::npos) << script;
  // Space went down in batch 3, and 3/60 = 0.05 s. The click above was batch 10, its 0.16666...
  // cut to 0.1666.
  EXPECT_NE(script.find("0.0500 press Space"), std::string::npos) << script;
  EXPECT_EQ(script.rfind("# test", 0), 0u) << "the header comes first, as a comment";
}

TEST(InputRecorder, TimesAreCutNeverRoundedUpSoALineFallsDueInItsOwnFrame) {
  // Frame 1 is at 1/60 = 0.016666... s. Rounding would give 0.0167, later than that frame's time,
  // and the line would wait for frame 2; cutting to 0.0166 keeps it due in frame 1.
  struct Case {
    double time;
    const char* stamp;
  } cases[] = {{0, "0"}, {1.0 / 60, "0.0166"}, {2.0 / 3, "0.6666"}, {12.5, "12.5000"}, {59.99999, "59.9999"}};
  for (const Case& c : cases) EXPECT_EQ(te::InputRecorder::stamp(c.time), c.stamp) << c.time;
}

TEST(InputRecorder, ARecordedRunReplaysHeadlessToTheSameGame) {
  auto dir = testutil::scratchDir("recorder_session");
  std::string file = (dir / "played.script").string();
  // Walk right, run, jump twice, walk back: played through the SDL backend.
  std::map<int, std::vector<SDL_Event>> at = {
      {5, {down(SDL_SCANCODE_D)}},
      {100, {down(SDL_SCANCODE_SPACE)}},
      {103, {up(SDL_SCANCODE_SPACE)}},
      {160, {down(SDL_SCANCODE_SPACE), up(SDL_SCANCODE_SPACE)}},
      {220, {up(SDL_SCANCODE_D), down(SDL_SCANCODE_A)}},
      {300, {up(SDL_SCANCODE_A)}},
  };
  std::vector<std::string> recorded;
  {
    // The session ends with this block, so the recording is finished before the replay opens the
    // file.
    tressidor::Options o;
    o.headless = true;
    o.scene = "Sandbox";
    o.record = file;
    o.dataDir = (dir / "a").string();
    tressidor::Session s(o);
    std::string error;
    int status = 0;
    ASSERT_TRUE(s.start(error, status)) << error;
    te::SdlInput sdl;
    s.useInput(&sdl);
    for (int i = 0; i < 360; ++i) {
      // at[i] adds an empty batch for a frame that has none, so no lookup check is needed.
      for (const SDL_Event& e : at[i]) sdl.handle(e);
      s.step(float(kDt));
      recorded.push_back(s.traceLine());
    }
  }
  tressidor::Options o;
  o.scene = "Sandbox";
  o.script = file;
  testutil::ScenarioRun replay("recorder_replay", o, "");
  ASSERT_TRUE(replay.started());
  std::vector<std::string> replayed;
  // The recording has 360 frames; the limit of 400 turns a missing quit into a size mismatch
  // instead of an endless loop.
  while (!replay.session().shouldStop() && replayed.size() < 400) {
    replay.frame();
    replayed.push_back(replay.session().traceLine());
  }
  ASSERT_EQ(replayed.size(), recorded.size()) << "the recording's quit stops the replay at the same frame";
  for (size_t i = 0; i < recorded.size(); ++i) ASSERT_EQ(replayed[i], recorded[i]) << "frame " << i;
  // Frame 219 is the last before D is let go and A pressed, so the walk right has run its full
  // length. Two runs that both stood still would pass the comparison above; this rules that out.
  EXPECT_GT(testutil::traceValue(recorded[219], "player", 0), 5.0) << "the run went somewhere";
  std::filesystem::remove_all(dir);
}

TEST(InputRecorder, TheCommandLineTakesAFileAndRefusesToOverwriteTheScript) {
  struct Case {
    std::vector<const char*> args;
    bool ok;
  } cases[] = {
      {{"tressidor", "--record", "me.script"}, true},
      {{"tressidor", "--record"}, false},
      {{"tressidor", "--record", ""}, false},
      {{"tressidor", "--script", "a.script", "--record", "a.script"}, false},
  };
  for (const Case& c : cases) {
    tressidor::Options o;
    std::string error;
    std::vector<char*> argv;
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    EXPECT_EQ(tressidor::parseOptions(int(argv.size()), argv.data(), o, error), c.ok) << error;
  }
}

}  // namespace
