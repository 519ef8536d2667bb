#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/platform/platform.h"

namespace tressidor {

struct Options {
  bool headless = false;
  int64_t frames = -1;       // stop after N frames
  double seconds = -1;       // stop after S seconds
  std::string scene;         // start scene by name
  std::string sceneFile;     // or by file
  std::string script;        // timed input
  std::string record;        // write the input of the run as a script
  std::string trace;         // JSON lines of the game state
  int traceEvery = 1;
  std::vector<std::string> watch;
  std::string dataDir;
  std::optional<te::Language> lang;
  std::optional<te::AdResult> ads;  // every advertisement ends so, at once
  std::optional<te::QualitySettings> quality;  // --quality: the settings menu's rows
  std::string screenshot;
  bool windowed = false;
  double dt = 1.0 / 60.0;    // fixed frame time of headless runs
  bool dtGiven = false;
  int width = 1280, height = 720;
  bool help = false;
};

// Parses the command line. False with a message for an unknown option or a bad value.
bool parseOptions(int argc, char** argv, Options& out, std::string& error);
std::string usageText();
// What a bad command line prints: the error, then one line pointing to --help.
std::string optionErrorText(const std::string& error);

}  // namespace tressidor
