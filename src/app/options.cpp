/*
 * Turns the command line into an Options value, and supplies the usage and error texts that go
 * with it. parseOptions walks the arguments once: it splits off an inline "=value", matches the
 * name in one long chain, and converts and range-checks the value on the spot. Two small helpers
 * inside the loop decide whether an option takes a value, and strict number readers refuse
 * anything but plain numbers. Combinations that exclude each other are checked after the walk. The
 * first problem found ends parsing with a message in `error`.
 */
#include "app/options.h"

#include "engine/core/numbers.h"
#include "engine/core/one_line.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tressidor {

std::string usageText() {
  return R"(usage: tressidor [options]
  --headless             no window, no audio device, fixed frame time
  --frames N             stop after N frames
  --seconds S            stop after S seconds
  --scene NAME           start in scene NAME instead of the intro
  --scene-file PATH      start in the scene file PATH
  --script FILE          play timed input from FILE
  --record FILE          write what you do (keys, touches, clicks) to FILE as a script
  --trace FILE           write the game state as JSON lines to FILE
  --trace-every N        trace every N frames (default 1)
  --watch NAME[,NAME...] add these objects' positions and active flags to the trace
  --data-dir DIR         where the preferences file lives
  --lang en|pt|other     text language instead of the system language
  --quality low|beautiful  play this run at this graphics quality, whatever is stored (the settings
                         menu takes over when its quality is changed); nothing is stored
  --screenshot FILE      write a PNG of the last frame
  --ads finished|skipped|failed
                         every advertisement ends so at once (default: the
                         studio's own card, skippable after 3 s)
  --windowed             never go full screen
  --size WxH             window or offscreen size (default 1280x720)
  --dt S                 fixed frame time (headless default 1/60; windowed: the real clock unless given)
  --help                 this text
)";
}

std::string optionErrorText(const std::string& error) {
  // The error quotes what was typed: control characters and escapes stay visible, on one line.
  return "tressidor: " + te::oneLine(error) + "\ntry 'tressidor --help' for the options\n";
}

namespace {
// The --dt message spells this bound out in its text, so the two have to change together.
constexpr double kMinFrameTime = 0.0001;
// Plain decimals only: "0x10" or "inf" are not numbers here.
bool toDouble(const std::string& s, double& v) { return te::parseDecimal(s, v); }
// Reads an optional sign followed by digits and nothing else. The scan comes before strtoll
// because strtoll would also take leading spaces and stop quietly at trailing letters: "+12" gives
// 12, while " 12" and "12x" are refused. `v` is written only on success.
bool toInt(const std::string& s, int64_t& v) {
  size_t digits = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  // Refuses the empty string and a lone sign: for "-" both `digits` and the size are 1.
  if (digits == s.size()) return false;
  for (size_t i = digits; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  char* end = nullptr;
  // strtoll reports overflow through errno but does not clear it on success, so an older error
  // would make a good number look out of range.
  errno = 0;
  long long x = std::strtoll(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  v = x;
  return true;
}
}  // namespace

// Argument 0 is the program name, so the walk starts at 1. On false, `o` may already hold the
// options read before the bad one. A repeated option overwrites its earlier value, except --watch,
// which adds to the list.
bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    bool hasInline = false;
    if (a.rfind("--", 0) == 0) {
      // Splits at the first '=', so "--trace=a=b" has the value "a=b". Only names starting with
      // "--" are split.
      size_t eq = a.find('=');
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
        a = a.substr(0, eq);
        hasInline = true;
      }
    }
    // Call once per option: without an inline value it advances the loop's own `i`, so the
    // argument it takes is not read again as an option. That argument is taken whatever it looks
    // like, even with a leading "--". An inline value may be empty, as in "--trace=".
    auto next = [&](std::string& v) -> bool {
      if (hasInline) {
        v = value;
        return true;
      }
      if (i + 1 >= argc) {
        error = "option " + a + " needs a value";
        return false;
      }
      v = argv[++i];
      return true;
    };
    // For options without a value: "--headless=1" is an error instead of having its value ignored.
    auto flag = [&]() -> bool {
      if (hasInline) {
        error = "option " + a + " takes no value";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--headless") {
      if (!flag()) return false;
      o.headless = true;
    } else if (a == "--windowed") {
      if (!flag()) return false;
      o.windowed = true;
    } else if (a == "--help" || a == "-h") {
      if (!flag()) return false;
      o.help = true;
    } else if (a == "--frames") {
      if (!next(v)) return false;
      // The comma operator sets the message first and then yields false, which is what is
      // returned; the branches below use the same form.
      if (!toInt(v, o.frames) || o.frames < 0) return error = "--frames needs a whole number >= 0", false;
    } else if (a == "--seconds") {
      if (!next(v)) return false;
      if (!toDouble(v, o.seconds) || o.seconds < 0) return error = "--seconds needs a number >= 0", false;
    } else if (a == "--scene") {
      if (!next(v)) return false;
      if (v.empty()) return error = "--scene needs a name", false;
      o.scene = v;
    } else if (a == "--scene-file") {
      if (!next(v)) return false;
      if (v.empty()) return error = "--scene-file needs a path", false;
      o.sceneFile = v;
    } else if (a == "--script") {
      if (!next(v)) return false;
      o.script = v;
    } else if (a == "--record") {
      if (!next(v)) return false;
      if (v.empty()) return error = "--record needs a file", false;
      o.record = v;
    } else if (a == "--trace") {
      if (!next(v)) return false;
      o.trace = v;
    } else if (a == "--trace-every") {
      if (!next(v)) return false;
      int64_t n;
      // The upper bound also keeps the narrowing to int below lossless.
      if (!toInt(v, n) || n < 1 || n > 1000000) return error = "--trace-every needs a whole number >= 1", false;
      o.traceEvery = int(n);
    } else if (a == "--watch") {
      if (!next(v)) return false;
      std::stringstream ss(v);
      // Empty pieces are dropped, so "a,,b" watches a and b.
      for (std::string name; std::getline(ss, name, ',');)
        if (!name.empty()) o.watch.push_back(name);
      if (o.watch.empty()) return error = "--watch needs object names", false;
    } else if (a == "--data-dir") {
      if (!next(v)) return false;
      if (v.empty()) return error = "--data-dir needs a folder", false;
      o.dataDir = v;
    } else if (a == "--lang") {
      if (!next(v)) return false;
      te::Language l;
      if (!te::languageFromCode(v, l)) return error = "--lang is en, pt or other", false;
      o.lang = l;
    } else if (a == "--ads") {
      if (!next(v)) return false;
      te::AdResult r;
      if (!te::adResultFromName(v, r)) return error = "--ads is finished, skipped or failed", false;
      o.ads = r;
    } else if (a == "--quality") {
      if (!next(v)) return false;
      // The settings menu's two rows: pixel lights, anisotropic filtering, antialiasing, blend weights.
      if (v == "low") o.quality = te::QualitySettings{0, 0, 0, 1, 0};
      else if (v == "beautiful") o.quality = te::QualitySettings{1, 1, 1, 2, 1};
      else return error = "--quality is low or beautiful", false;
    } else if (a == "--screenshot") {
      if (!next(v)) return false;
      if (v.empty()) return error = "--screenshot needs a file", false;
      o.screenshot = v;
    } else if (a == "--dt") {
      if (!next(v)) return false;
      // A frame shorter than 0.1 ms would leave a run's clock standing still
      // (below about 1e-45 a 32-bit float frame time is 0 itself).
      if (!toDouble(v, o.dt) || o.dt < kMinFrameTime || o.dt > 1)
        return error = "--dt needs seconds from 0.0001 to 1", false;
      o.dtGiven = true;
    } else if (a == "--size") {
      if (!next(v)) return false;
      size_t x = v.find('x');
      int64_t w = 0, h = 0;
      // The missing 'x' must be tested first, as the substr calls rely on its position. "1280x720"
      // splits into 1280 and 720; "1280x720x2" fails because toInt refuses "720x2". The range is
      // checked on 64-bit values, before they are narrowed to int.
      if (x == std::string::npos || !toInt(v.substr(0, x), w) || !toInt(v.substr(x + 1), h) || w < 16 || h < 16 ||
          w > 8192 || h > 8192)
        return error = "--size needs WIDTHxHEIGHT", false;
      o.width = int(w);
      o.height = int(h);
    } else {
      // Quotes argv[i] and not `a`, which has lost any "=value" by now.
      error = "unknown option '" + std::string(argv[i]) + "'";
      return false;
    }
  }
  // The pair checks wait until every argument is read, so the order in which the options were
  // typed does not matter.
  if (o.headless && !o.screenshot.empty()) {
    error = "--screenshot draws a frame, which --headless does not; use SDL_VIDEODRIVER=offscreen instead";
    return false;
  }
  // The test for empty is needed because both paths are equal when neither option is given.
  if (!o.record.empty() && o.record == o.script) {
    error = "--record would overwrite the --script it plays";
    return false;
  }
  if (!o.scene.empty() && !o.sceneFile.empty()) {
    error = "--scene and --scene-file cannot be used together";
    return false;
  }
  return true;
}

}  // namespace tressidor
