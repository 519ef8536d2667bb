#pragma once
// Writes what a person does as a script (see scripted_input.h): it sits
// between the frame and another input backend, lets that backend fill the
// frame's input, and writes each change (keys held, released or pressed for
// one frame, touches going down, moving and up, the pointer, quick clicks)
// as a line stamped with the frame's time. Played back with --script, the
// same input falls due in the same frames when the frame times match.
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/input_state.h"

namespace te {

class InputRecorder : public InputBackend {
 public:
  // Lines go to `out` (not owned); `header` is written first as comments.
  InputRecorder(InputBackend& inner, std::FILE* out, const std::string& header = "");
  ~InputRecorder() override;

  void poll(InputState& state, double time, uint64_t frame) override;
  // Writes anything held back and a "quit" at the last frame's time, so that
  // a replay stops where the recording did. Called once; the destructor
  // calls it when nobody has.
  void finish();

  // One script line's time: the frame's time cut (never rounded up) to the
  // script's precision, so the line falls due in that same frame.
  static std::string stamp(double time);

 private:
  void keys(const InputState& st, const std::string& t);
  void touches(const InputState& st, const std::string& t);
  void pointer(const InputState& st, const std::string& t);
  void line(const std::string& t, const std::string& what);
  void flushPendingDown();

  InputBackend& inner_;
  std::FILE* out_;
  bool finished_ = false;
  bool held_[int(Key::Count)] = {};
  std::map<int, Vec2> touches_;  // as the script will have them
  std::optional<Vec2> pointer_;
  // A mouse button that went down in the last frame: written as a click if
  // it comes up in this one where it went down, else as a touch.
  struct PendingDown {
    std::string time;
    Vec2 at{0.f};
    bool pointerMoved = false;
  };
  std::optional<PendingDown> pendingDown_;
  std::string lastTime_ = "0";
};

}  // namespace te
