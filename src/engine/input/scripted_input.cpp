/*
 * Turns script text into timed events and replays them as frame input. Parse::file reads a script
 * line by line, calling itself for an include, and the nested calls add to one event list and one
 * section list, which parseScript hands over when the whole parse succeeds. ScriptedInput::poll
 * walks that list with a single cursor, next_, applying events whose section has begun and whose
 * time has come, then writes the resulting keys, touches and pointer to the frame's state.
 * sceneStarted and checkpointStored leave notes that the next poll uses up, so they must be called
 * before the poll that should begin the section.
 */
#include "engine/input/scripted_input.h"

#include "engine/core/numbers.h"
#include "engine/core/one_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace te {

namespace {

// Screen points beyond this many pixels from the origin are refused: no
// screen is that large, and a 32-bit float would turn 1e300 into infinity.
constexpr double kPointLimit = 1e6;

// The range is tested on the double, before the narrowing to float. `out` keeps its old value on
// failure.
bool screenCoordinate(const std::string& s, float& out) {
  double v;
  if (!parseDecimal(s, v) || std::fabs(v) > kPointLimit) return false;
  out = float(v);
  return true;
}

// The end pointer must reach the terminator, so "12x" is refused rather than read as 12. errno is
// zeroed first because strtol sets it on overflow but does not reset it on success.
bool integer(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < -1000000 || v > 1000000) return false;
  out = int(v);
  return true;
}

}  // namespace

// For callers that never announce scenes or checkpoints: a section would wait for ever there, so a
// script with a "from" line is refused after parsing and the events already handed over are
// dropped.
bool parseScript(const std::string& text, const std::string& file, std::vector<ScriptEvent>& out, std::string& error) {
  ScriptSections sections;
  if (!parseScript(text, file, out, sections, error)) return false;
  if (!sections.scenes.empty()) {
    out.clear();
    error = file + ": \"from\" lines need a player that follows the scenes";
    return false;
  }
  return true;
}

namespace {

// Opened in binary so the bytes arrive unchanged. `text` is written on success alone, and an empty
// file succeeds with empty text.
bool readPlainFile(const std::string& path, std::string& text, std::string& why) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    why = "cannot open it";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) {
    why = "cannot read it";
    return false;
  }
  text = s.str();
  return true;
}

// The folder part of a script's path, with its separator ("" for none).
std::string folderOf(const std::string& file) {
  // The slash stays on so that a file name can be appended directly: "levels/all.script" gives
  // "levels/".
  size_t slash = file.find_last_of('/');
  return slash == std::string::npos ? "" : file.substr(0, slash + 1);
}

// A name that stays beside the including file: no folder, no "..".
bool plainName(const std::string& name) {
  // Both kinds of slash are refused, so the check does not depend on the platform's separator.
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos;
}

// The state shared by a script and its includes. Because lastTime, sections and events are common
// to them, an included file continues the including one's clock and section. `read` is a reference
// and has to outlive the parse. parseScript fills the members by position, so their order matters.
struct Parse {
  const ScriptFileReader& read;
  ScriptSections sections;
  std::vector<ScriptEvent> events;
  double lastTime = 0;
  std::vector<std::string> chain;  // the files being parsed, outermost first
  std::string error;

  bool file(const std::string& text, const std::string& name);
};

// Parses one file and adds its lines to the shared lists. The name is taken off the chain on
// success; a failure abandons the whole parse, so the chain is left as it stands.
bool Parse::file(const std::string& text, const std::string& file) {
  chain.push_back(file);
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    size_t hash = raw.find('#');
    if (hash != std::string::npos) raw.resize(hash);
    std::istringstream ls(raw);
    std::vector<std::string> w;
    for (std::string t; ls >> t;) w.push_back(t);
    if (w.empty()) continue;
    auto bad = [&](const std::string& what) {
      error = file + ":" + std::to_string(lineNo) + ": " + what;
      return false;
    };
    // A bare "alone" is an error even in an included file, but what follows the word is not
    // examined there. In the outermost script the word is removed and the rest is handled as an
    // ordinary line, so "alone include" and "alone from" work too.
    if (w[0] == "alone") {
      if (w.size() < 2) return bad("usage: alone LINE");
      if (chain.size() > 1) continue;
      w.erase(w.begin());
    }
    if (w[0] == "include") {
      if (w.size() != 2) return bad("usage: include FILE");
      if (!plainName(w[1]))
        return bad("include: '" + w[1] + "' is not a file beside this script (no folder, absolute path or '..')");
      std::string path = folderOf(file) + w[1];
      // Compares with the files still open, not with those already finished: a file may be
      // included twice in a row, while a.script including b.script including a.script is caught.
      for (const std::string& outer : chain)
        if (outer == path) return bad("include: " + w[1] + " includes itself");
      // The chain counts the outermost script too. With a limit of 8, a file eight includes down
      // has a chain of 9, and an include in it is refused.
      if (int(chain.size()) > kMaxScriptIncludes)
        return bad("include: scripts nest deeper than " + std::to_string(kMaxScriptIncludes));
      std::string inner, why;
      if (!(read ? read(path, inner, why) : readPlainFile(path, inner, why)))
        return bad("include: cannot read " + w[1] + ": " + why);
      // The inner call has already set an error naming the inner file and line, so it is passed up
      // unchanged.
      if (!this->file(inner, path)) return false;
      continue;
    }
    if (w[0] == "from") {
      int checkpoint = 0;
      if (w.size() == 3 && w[1] == "checkpoint") {
        // Zero is refused because a stored 0 marks a section that waits for a scene. The word
        // "checkpoint" is special in the three-word form; "from checkpoint" alone waits for a
        // scene of that name.
        if (!integer(w[2], checkpoint) || checkpoint <= 0)
          return bad("from checkpoint: expected a checkpoint number, found '" + w[2] + "'");
      } else if (w.size() != 2) {
        return bad("usage: from SCENE, or from checkpoint N");
      }
      // The three lists grow together, so one index describes the same section in them. The clock
      // check restarts, as times now count from the new section.
      sections.scenes.push_back(checkpoint ? "" : w[1]);
      sections.checkpoints.push_back(checkpoint);
      sections.places.push_back(file + ":" + std::to_string(lineNo));
      lastTime = 0;
      continue;
    }
    ScriptEvent e;
    e.line = lineNo;
    // The number of "from" lines met so far, those of included files counted in; lines before the
    // first one get 0.
    e.section = int(sections.scenes.size());
    if (!parseDecimal(w[0], e.time) || e.time < 0) return bad("expected a time in seconds, found '" + w[0] + "'");
    // Equal times are accepted and keep their written order. poll stops at the first event that is
    // not due, so within a section the times have to be sorted.
    if (e.time < lastTime) return bad("times must not go backwards");
    lastTime = e.time;
    if (w.size() < 2) return bad("expected a verb after the time");
    const std::string& verb = w[1];
    // `n` leaves out the time and the verb: "1.0 touch 1 down 100 80" has six words and therefore
    // four arguments.
    auto needArgs = [&](size_t n, const char* usage) -> bool {
      if (w.size() != n + 2) return bad(std::string("usage: <seconds> ") + usage);
      return true;
    };
    auto point = [&](size_t i, Vec2& p) -> bool {
      if (!screenCoordinate(w[i], p.x) || !screenCoordinate(w[i + 1], p.y))
        return bad("expected a screen point X Y in pixels, found '" + w[i] + " " + w[i + 1] + "'");
      return true;
    };
    if (verb == "hold" || verb == "release" || verb == "press") {
      if (!needArgs(1, (verb + " KEY").c_str())) return false;
      if (!keyFromName(w[2], e.key)) return bad("unknown key '" + w[2] + "'");
      e.verb = verb == "hold" ? ScriptEvent::Verb::Hold
               : verb == "release" ? ScriptEvent::Verb::Release
                                   : ScriptEvent::Verb::Press;
    } else if (verb == "touch") {
      // The exact count depends on w[3], so this first makes sure that w[2] and w[3] exist.
      if (w.size() < 4) return bad("usage: <seconds> touch ID down|move X Y, or touch ID up");
      if (!integer(w[2], e.touchId)) return bad("expected a touch id, found '" + w[2] + "'");
      if (w[3] == "down" || w[3] == "move") {
        if (!needArgs(4, "touch ID down|move X Y")) return false;
        if (!point(4, e.point)) return false;
        e.verb = w[3] == "down" ? ScriptEvent::Verb::TouchDown : ScriptEvent::Verb::TouchMove;
      } else if (w[3] == "up") {
        if (!needArgs(2, "touch ID up")) return false;
        e.verb = ScriptEvent::Verb::TouchUp;
      } else {
        return bad("a touch goes down, move or up");
      }
    } else if (verb == "pointer" || verb == "click") {
      if (!needArgs(2, (verb + " X Y").c_str())) return false;
      if (!point(2, e.point)) return false;
      e.verb = verb == "pointer" ? ScriptEvent::Verb::Pointer : ScriptEvent::Verb::Click;
    } else if (verb == "call") {
      if (w.size() != 5 && w.size() != 6) return bad("usage: <seconds> call OBJECT COMPONENT HANDLER [ARG]");
      e.verb = ScriptEvent::Verb::Call;
      e.call = {w[2], w[3], w[4], w.size() == 6 ? w[5] : "", file, lineNo};
    } else if (verb == "quit") {
      if (!needArgs(0, "quit")) return false;
      e.verb = ScriptEvent::Verb::Quit;
    } else {
      return bad("unknown verb '" + verb + "'");
    }
    // Tested before adding, so exactly kMaxScriptEvents events still pass.
    if (events.size() >= size_t(kMaxScriptEvents))
      return bad("a script holds at most " + std::to_string(kMaxScriptEvents) + " events, its includes' with it");
    events.push_back(std::move(e));
  }
  chain.pop_back();
  return true;
}

}  // namespace

bool parseScript(const std::string& text, const std::string& file, std::vector<ScriptEvent>& out,
                 ScriptSections& sectionsOut, std::string& error, const ScriptFileReader& read) {
  // Works on its own copy, so a failed parse leaves `out` and `sectionsOut` as the caller had
  // them.
  Parse p{read, {}, {}, 0, {}, {}};
  if (!p.file(text, file)) {
    error = oneLine(p.error);  // the words it quotes are the file's: a NUL or escape stays visible
    return false;
  }
  out = std::move(p.events);
  sectionsOut = std::move(p.sections);
  return true;
}

ScriptedInput::ScriptedInput(std::vector<ScriptEvent> events, ScriptSections sections)
    : events_(std::move(events)), sections_(std::move(sections)) {}

// Goes back to the first event with section 0 counting from time 0, and drops scene or checkpoint
// notes that belonged to the previous script.
void ScriptedInput::setEvents(std::vector<ScriptEvent> events, ScriptSections sections) {
  events_ = std::move(events);
  sections_ = std::move(sections);
  sectionStart_ = {0.0};
  sceneJustStarted_ = false;
  storedCheckpoint_ = 0;
  next_ = 0;
}

// Just leaves a note for the next poll; of two scenes started between polls, the later name
// counts.
void ScriptedInput::sceneStarted(const std::string& name) {
  sceneJustStarted_ = true;
  startedScene_ = name;
}

void ScriptedInput::checkpointStored(int n) { storedCheckpoint_ = n; }

bool ScriptedInput::due(const ScriptEvent& e, double time) const {
  return e.section < int(sectionStart_.size()) && sectionStart_[size_t(e.section)] + e.time <= time + 1e-9;
}

void ScriptedInput::poll(InputState& st, double time, uint64_t) {
  bool pressedNow[int(Key::Count)] = {};
  bool releasedNow[int(Key::Count)] = {};
  // A click's button goes up one frame after it went down.
  if (clickPending_) {
    // Done before this frame's events are read, so a click falling due now starts a new touch
    // instead of being ended at once.
    clickPending_ = false;
    touches_.erase(-1);
    st.pointerReleased = true;
    st.taps.push_back(pointer_);
  }
  // The next section begins with the first frame of the scene it waits for,
  // or the first one after its checkpoint became the stored one.
  size_t begun = sectionStart_.size();  // sections 0 .. begun - 1 have begun
  // `begun` is at least 1, since section 0 begins at launch, so begun - 1 is the entry of the next
  // "from" line. At most one section begins per poll.
  if (begun - 1 < sections_.scenes.size()) {
    int checkpoint = begun - 1 < sections_.checkpoints.size() ? sections_.checkpoints[begun - 1] : 0;
    if (checkpoint ? storedCheckpoint_ == checkpoint
                   : sceneJustStarted_ && sections_.scenes[begun - 1] == startedScene_)
      sectionStart_.push_back(time);
  }
  // Cleared whether or not they matched: a scene that started while another was awaited must not
  // begin a later section.
  sceneJustStarted_ = false;
  storedCheckpoint_ = 0;
  // Stops at the first event not yet due, which keeps the script's order. After a long frame
  // several events are applied in one poll.
  while (next_ < events_.size() && due(events_[next_], time)) {
    const ScriptEvent& e = events_[next_++];
    switch (e.verb) {
      case ScriptEvent::Verb::Hold:
        // Holding a key that is already down gives no second press, and releasing one that is up
        // gives no release.
        if (!held_[int(e.key)]) pressedNow[int(e.key)] = true;
        held_[int(e.key)] = true;
        break;
      case ScriptEvent::Verb::Release:
        if (held_[int(e.key)]) releasedNow[int(e.key)] = true;
        held_[int(e.key)] = false;
        break;
      case ScriptEvent::Verb::Press:
        pressedNow[int(e.key)] = true;
        break;
      case ScriptEvent::Verb::TouchDown:
        touches_[e.touchId] = e.point;
        touchBegan_[e.touchId] = true;
        break;
      case ScriptEvent::Verb::TouchMove:
        if (touches_.count(e.touchId)) touches_[e.touchId] = e.point;
        break;
      case ScriptEvent::Verb::TouchUp:
        // The tap lands at the touch's last position. A touch that goes down and up in the same
        // poll leaves a tap but no entry in st.touches.
        if (touches_.count(e.touchId)) {
          st.taps.push_back(touches_[e.touchId]);
          touches_.erase(e.touchId);
        }
        break;
      case ScriptEvent::Verb::Pointer:
        pointer_ = e.point;
        break;
      case ScriptEvent::Verb::Click:
        pointer_ = e.point;
        touches_[-1] = e.point;  // the mouse button also counts as a touch
        touchBegan_[-1] = true;
        clickPending_ = true;
        break;
      case ScriptEvent::Verb::Call:
        // Runs in the middle of the poll, before this frame's keys and touches are written to
        // `st`, and passes a reference into events_. Without a receiver the line is used up with
        // no effect.
        if (onCall) onCall(e.call);
        break;
      case ScriptEvent::Verb::Quit:
        quit_ = true;
        break;
    }
  }
  for (int k = 0; k < int(Key::Count); ++k) {
    // A "press" holds the key for this frame only.
    st.pressed[k] = pressedNow[k];
    st.released[k] = releasedNow[k];
    st.held[k] = held_[k] || pressedNow[k];
  }
  st.touches.clear();
  for (auto& [id, p] : touches_) {
    Touch t;
    t.id = id;
    t.position = p;
    t.phase = touchBegan_[id] ? Touch::Phase::Began : Touch::Phase::Stationary;
    // Began is reported in one poll; clearing the mark here makes the following ones Stationary.
    touchBegan_[id] = false;
    st.touches.push_back(t);
  }
  st.pointer = pointer_;
  st.pointerDown = clickPending_;
  st.screenWidth = screenWidth;
  st.screenHeight = screenHeight;
  if (quit_) st.quitRequested = true;
}

}  // namespace te
