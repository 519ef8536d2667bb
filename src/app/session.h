#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/options.h"
#include "engine/audio/audio_system.h"
#include "engine/core/output_file.h"
#include "engine/core/world.h"
#include "engine/input/input_recorder.h"
#include "engine/input/scripted_input.h"
#include "engine/platform/platform.h"
#include "engine/platform/preferences.h"

namespace tressidor {

// One run of the game: the world with its systems and services, the first
// scene, the script and the trace. The headless loop, the window loop and
// the scenario tests all drive a Session.
class Session {
 public:
  explicit Session(Options options);
  ~Session();

  // Registers types, opens the preferences, reads the script and builds the
  // first scene. False with a message (and the exit status to use) on failure.
  bool start(std::string& error, int& exitStatus);

  // The audio backend of windowed runs (set before start). Headless runs
  // always use the null backend. Default: the SDL audio device.
  void setAudioBackend(te::AudioBackend b) { audioBackend_ = b; }
  te::AudioSystem* audio() { return world_ ? world_->system<te::AudioSystem>() : nullptr; }

  // Runs one frame of `dt` real seconds and writes its trace line.
  void step(float dt);
  // Headless loop: fixed frame time until a stop condition. Returns the exit status.
  int runHeadless();
  // A stop condition holds: --frames, --seconds, a quit, or a trace or
  // recording that can no longer be written.
  bool shouldStop() const;
  // Ends the run's outputs: the recording's closing line, then the recording
  // and the trace closed. False with one line naming the file when any write
  // to them failed (during the run or now).
  bool finish(std::string& error);

  te::World& world() { return *world_; }
  te::Platform& platform() { return platform_; }
  te::Preferences& prefs() { return *prefs_; }
  const Options& options() const { return options_; }
  te::ScriptedInput* script() { return script_.get(); }
  // Makes `b` the world's input; with --record, through the recorder.
  void useInput(te::InputBackend* b);
  // The trace line of the frame just run (what --trace writes).
  std::string traceLine();
  // The frame's state as a trace line without its events (which the trace
  // reports once): what the web page's hooks read.
  std::string stateLine();
  int64_t framesRun() const { return framesRun_; }
  double secondsRun() const { return secondsRun_; }

  // The scene a run starts in when no --scene is given.
  static std::string defaultStartScene();
  // Serves scene `name` from the file `path` (before start): a test bench
  // standing in for a stage, for example.
  void addScene(const std::string& name, const std::string& path) { extraScenes_.push_back({name, path}); }

 private:
  void tellStoredCheckpoint();
  Options options_;
  te::AudioBackend audioBackend_ = te::AudioBackend::Device;
  std::unique_ptr<te::World> world_;
  std::unique_ptr<te::Preferences> prefs_;
  te::Platform platform_;
  std::unique_ptr<te::AdsService> ads_;
  std::unique_ptr<te::ScriptedInput> script_;
  std::vector<std::pair<std::string, std::string>> extraScenes_;
  // Every file the run reads (preferences, the script and what it includes,
  // the first scene) is read before any output is opened, and no output may
  // be one of them, or another output. False with one line when one is.
  bool checkOutputs(const std::vector<std::pair<std::string, std::string>>& inputs, std::string& error) const;
  te::OutputFile trace_;
  std::string outputFailure_;  // the first failed write to the trace or the recording
  // What the trace has already reported of the run's events.
  size_t adRequestsTraced_ = 0;
  std::vector<bool> adOutcomeTraced_;
  size_t urlsTraced_ = 0;
  std::string traceEvents();
  std::string stateMembers();
  std::string watchLine(te::Object& o);
  te::OutputFile record_;
  std::unique_ptr<te::InputRecorder> recorder_;
  int64_t framesRun_ = 0;
  int loadsSeen_ = 0;  // scene loads already told to the script
  int checkpointSeen_ = 0;  // the stored checkpoint last told to the script
  double secondsRun_ = 0;
};

}  // namespace tressidor
