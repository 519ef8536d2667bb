/*
 * Records input by comparing what the inner backend reports with what the script already says.
 * poll() lets the backend fill the state, then touches(), keys() and pointer() write the
 * differences through line() and update held_, touches_ and pointer_ to match. A mouse press is
 * held back for one frame in pendingDown_, because only the next frame shows whether it was a
 * click. finish() writes what is still held back and closes the script.
 */
#include "engine/input/input_recorder.h"

#include <cmath>
#include <limits>

namespace te {

namespace {

constexpr int kMouseTouch = -1;  // the mouse button's touch id, in scripts too

std::string num(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", double(v));
  // Two decimals are always printed, so the stripping stops at the dot: 100.00 gives "100", 1.50
  // gives "1.5", and -0.001 goes from "-0.00" to "-0" to "0".
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

std::string point(Vec2 p) { return num(p.x) + " " + num(p.y); }

// Compared as written, so a move too small to change the text, such as 10.001 to 10.004, yields no
// line.
bool samePoint(Vec2 a, Vec2 b) { return point(a) == point(b); }

}  // namespace

InputRecorder::InputRecorder(InputBackend& inner, std::FILE* out, const std::string& header)
    : inner_(inner), out_(out) {
  if (!out_) return;
  size_t from = 0;
  while (from < header.size()) {
    size_t end = header.find('\n', from);
    if (end == std::string::npos) end = header.size();
    std::fprintf(out_, "# %s\n", header.substr(from, end - from).c_str());
    from = end + 1;
  }
}

InputRecorder::~InputRecorder() { finish(); }

std::string InputRecorder::stamp(double time) {
  if (!(time > 0)) return "0";
  // 1/60 s becomes 166.67, is cut to 166 and written as 0.0166; rounded to 0.0167 it would fall
  // due a frame late. The 1e-6 keeps a product like 2.9999999 from dropping to 2.
  double cut = std::floor(time * 10000.0 + 1e-6) / 10000.0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", cut);
  return buf;
}

void InputRecorder::line(const std::string& t, const std::string& what) {
  if (out_) std::fprintf(out_, "%s %s\n", t.c_str(), what.c_str());
}

void InputRecorder::flushPendingDown() {
  if (!pendingDown_) return;
  if (pendingDown_->pointerMoved) line(pendingDown_->time, "pointer " + point(pendingDown_->at));
  line(pendingDown_->time, "touch -1 down " + point(pendingDown_->at));
  pendingDown_.reset();
}

void InputRecorder::poll(InputState& st, double time, uint64_t frame) {
  // Polled even after finish(), so the game keeps its input when recording has ended.
  inner_.poll(st, time, frame);
  if (finished_) return;
  std::string t = stamp(time);
  lastTime_ = t;
  // A click held back from the last frame is written first, under its own time.
  touches(st, t);
  keys(st, t);
  pointer(st, t);
  if (out_) std::fflush(out_);
}

void InputRecorder::keys(const InputState& st, const std::string& t) {
  for (int k = 0; k < int(Key::Count); ++k) {
    std::string name = keyName(Key(k));
    bool was = held_[k];
    bool down = st.pressed[k], up = st.released[k];
    if (was) {
      if (up) line(t, "release " + name);
      if (up && down) line(t, "hold " + name);  // let go and pressed again between two frames
      else if (!st.held[k] && !up) line(t, "release " + name);
      // A key released and pressed again within the frame stays held; otherwise the reported state
      // decides, even when no release edge came with it.
      held_[k] = (up && down) || (!up && st.held[k]);
    } else if (down) {
      // Down and already up again by this frame: held for this frame only.
      if (up) line(t, "press " + name);
      else line(t, "hold " + name);
      held_[k] = !up;
    } else if (st.held[k]) {
      line(t, "hold " + name);
      held_[k] = true;
    }
  }
}

void InputRecorder::touches(const InputState& st, const std::string& t) {
  std::map<int, Vec2> now;
  for (const Touch& touch : st.touches) now[touch.id] = touch.position;

  // Touches gone since the last frame, each with the tap it left.
  std::vector<Vec2> taps = st.taps;
  auto takeTap = [&taps](Vec2 near) -> std::optional<Vec2> {
    if (taps.empty()) return std::nullopt;
    size_t best = 0;
    float bestD = std::numeric_limits<float>::max();
    for (size_t i = 0; i < taps.size(); ++i) {
      float d = distance(taps[i], near);
      if (d < bestD) bestD = d, best = i;
    }
    Vec2 p = taps[best];
    // A used tap is removed, so two touches lifted in one frame cannot claim the same one.
    taps.erase(taps.begin() + long(best));
    return p;
  };

  if (pendingDown_) {
    bool up = !now.count(kMouseTouch);
    std::optional<Vec2> tap;
    if (up) tap = takeTap(pendingDown_->at);
    // Pressed at 100 50 and gone in the next frame with a tap at 100 50, this is a click. With the
    // tap elsewhere, the press is written as a touch and the tap goes back for the loop below,
    // which adds the move and the up.
    if (up && tap && samePoint(*tap, pendingDown_->at)) {
      line(pendingDown_->time, "click " + point(pendingDown_->at));
      pointer_ = pendingDown_->at;
      touches_.erase(kMouseTouch);
      pendingDown_.reset();
    } else {
      flushPendingDown();
      if (tap) taps.push_back(*tap);  // handled below as a touch going up
    }
  }

  for (auto it = touches_.begin(); it != touches_.end();) {
    if (now.count(it->first)) {
      ++it;
      continue;
    }
    if (std::optional<Vec2> tap = takeTap(it->second); tap && !samePoint(*tap, it->second))
      line(t, "touch " + std::to_string(it->first) + " move " + point(*tap));
    line(t, "touch " + std::to_string(it->first) + " up");
    it = touches_.erase(it);
  }
  for (auto& [id, p] : now) {
    auto known = touches_.find(id);
    if (known == touches_.end()) {
      touches_[id] = p;
      if (id == kMouseTouch) {
        // Taking over the pointer here stops pointer() from writing the move now;
        // flushPendingDown() writes it under the press's own time if no click follows.
        pendingDown_ = PendingDown{t, p, !pointer_ || !samePoint(*pointer_, st.pointer)};
        pointer_ = st.pointer;
      } else {
        line(t, "touch " + std::to_string(id) + " down " + point(p));
      }
    } else if (!samePoint(known->second, p)) {
      known->second = p;
      line(t, "touch " + std::to_string(id) + " move " + point(p));
    }
  }
}

void InputRecorder::pointer(const InputState& st, const std::string& t) {
  if (pointer_ && samePoint(*pointer_, st.pointer)) return;
  if (!pointer_ && samePoint(st.pointer, Vec2(0.f))) {
    pointer_ = st.pointer;  // where a script's pointer starts
    return;
  }
  pointer_ = st.pointer;
  line(t, "pointer " + point(st.pointer));
}

void InputRecorder::finish() {
  if (finished_) return;
  finished_ = true;
  flushPendingDown();
  line(lastTime_, "quit");
  if (out_) std::fflush(out_);
}

}  // namespace te
