// libFuzzer target: the input-script parser refuses any text cleanly with one
// line, and a script it takes plays without fault.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/input/scripted_input.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<te::ScriptEvent> events;
  te::ScriptSections sections;
  std::string error;
  bool ok = te::parseScript(text, "fuzz.script", events, sections, error);
  requireOneLine(ok, error);
  if (!ok) return 0;
  for (const auto& e : events)
    if (!std::isfinite(e.time) || !std::isfinite(e.point.x) || !std::isfinite(e.point.y)) __builtin_trap();
  // Each section's scene starts in turn, every eighth frame.
  std::vector<std::string> scenes = sections.scenes;
  te::ScriptedInput input(std::move(events), std::move(sections));
  te::InputState state;
  double last = 0;
  for (int frame = 0; frame < 64 && !input.finished(); ++frame) {
    if (frame % 8 == 7 && size_t(frame / 8) < scenes.size()) input.sceneStarted(scenes[size_t(frame / 8)]);
    state.beginFrame();
    input.poll(state, last, uint64_t(frame));
    last += 0.25;
    for (const auto& t : state.touches)
      if (!std::isfinite(t.position.x) || !std::isfinite(t.position.y)) __builtin_trap();
  }
  return 0;
}
