#pragma once
// Timed input read from a script, for headless runs and scenario tests.
//
//   <seconds> <verb> <args>      # comment
//   0.5 hold D | release D | press Space
//   1.0 touch 1 down 100 80 | touch 1 move 120 80 | touch 1 up
//   1.2 pointer 640 360 | click 640 360
//   2.0 call Player Jogador Apertabotao [ARG]
//   9.0 quit
//   from 3                       # the times below count from scene "3"
//   0.5 hold D
//   from checkpoint 22           # ... from when checkpoint 22 becomes the stored one
//   0.2 hold D
//   include stage3.script        # that file's lines, played here
//   alone 9.0 quit               # only when this file is the script run
//
// Each line applies at the first frame that starts at or after its time
// (unscaled seconds since launch). After a "from SCENE" line the times count
// from the first frame of the next start of that scene (the first one after
// the section above began), so a whole game's script is its scenes' scripts
// one after the other. After a "from checkpoint N" line they count from the
// first frame at which the game's stored checkpoint becomes N (taken in
// play, or the one the run started at), after the section above began: a
// section's lines do not depend on how long the sections before it took.
// Lines keep their order: a line waits for the lines
// above it. Screen points are pixels from the bottom-left, at most a million
// either way. Numbers are plain decimals (no hexadecimal).
//
// "include NAME" plays the lines of the script NAME in its place, in the
// section it is in: its times go on from the lines above it, and its "from"
// lines begin sections of the including script. NAME is a file beside the
// including one: a folder in the name, an absolute path or ".." is refused,
// as is a file that includes itself (or a file that includes it), and
// includes nest at most kMaxScriptIncludes deep. A line that starts with
// "alone" plays only when its file is the script being run, not when it is
// included (a stage's own "quit", say).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/input_state.h"

namespace te {

struct ScriptCall {
  std::string object, component, handler, argument;
  std::string file;  // the script the line is in (an included one, maybe)
  int line = 0;
};

struct ScriptEvent {
  enum class Verb { Hold, Release, Press, TouchDown, TouchMove, TouchUp, Pointer, Click, Call, Quit };
  double time = 0;
  Verb verb = Verb::Hold;
  Key key = Key::A;
  int touchId = 0;
  Vec2 point{0.f};
  ScriptCall call;
  int line = 0;
  int section = 0;  // 0: from launch; k: from the k-th "from" line
};

// What each "from" line waits for, in order (section k is entry k - 1): a
// scene's name, or (with an empty name) a checkpoint's number.
struct ScriptSections {
  std::vector<std::string> scenes;
  std::vector<int> checkpoints;     // 0 where the line waits for a scene
  std::vector<std::string> places;  // "file:line" of each "from" line, for messages
};

constexpr int kMaxScriptIncludes = 8;
// The most events one run's script may hold, included scripts counted in:
// hours of recorded play, and a bound on the memory a script file can take
// (each event costs some two hundred bytes, twenty times its line).
constexpr int kMaxScriptEvents = 1000000;

// Reads the script at `path` into `text`; false with `why` when it cannot.
using ScriptFileReader = std::function<bool(const std::string& path, std::string& text, std::string& why)>;

// Parses a script. On failure returns false with "file:line: what is wrong".
// Included scripts are read with `read` (a plain file read when empty).
bool parseScript(const std::string& text, const std::string& file, std::vector<ScriptEvent>& out, std::string& error);
bool parseScript(const std::string& text, const std::string& file, std::vector<ScriptEvent>& out,
                 ScriptSections& sections, std::string& error, const ScriptFileReader& read = {});

class ScriptedInput : public InputBackend {
 public:
  explicit ScriptedInput(std::vector<ScriptEvent> events = {}, ScriptSections sections = {});
  void setEvents(std::vector<ScriptEvent> events, ScriptSections sections = {});
  // A scene has started (its first frame is the next one): the next section
  // waiting for a scene of that name begins with that frame.
  void sceneStarted(const std::string& name);
  // The stored checkpoint became `n` during the frame just run: the next
  // section, if it waits for checkpoint n, begins with the next frame.
  void checkpointStored(int n);
  const ScriptSections& sections() const { return sections_; }
  void poll(InputState& state, double time, uint64_t frame) override;
  // Receives the script's "call" lines when they fall due.
  std::function<void(const ScriptCall&)> onCall;
  bool finished() const { return next_ >= events_.size(); }
  float screenWidth = 1280, screenHeight = 720;

 private:
  bool due(const ScriptEvent& e, double time) const;

  std::vector<ScriptEvent> events_;
  ScriptSections sections_;
  std::vector<double> sectionStart_{0.0};  // start time of each section begun so far
  bool sceneJustStarted_ = false;
  std::string startedScene_;
  int storedCheckpoint_ = 0;  // a checkpoint stored since the last frame, 0 for none
  size_t next_ = 0;
  bool held_[int(Key::Count)] = {};
  std::map<int, Vec2> touches_;
  std::map<int, bool> touchBegan_;
  Vec2 pointer_{0.f};
  bool clickPending_ = false;  // pointer button down since the last frame
  bool quit_ = false;
};

}  // namespace te
