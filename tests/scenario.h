#pragma once
// Scenario runs: the real game, headless, on a real scene, driven by a script
// exactly as `tressidor --headless --scene NAME --script FILE` runs it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/session.h"
#include "engine/scene/registry.h"
#include "support.h"

namespace testutil {

// Serves the sandbox as stage "1", so that a death restart on the sandbox
// (which loads "1") comes back to the sandbox.
inline void sandboxAsStageOne(tressidor::Session& s) {
  s.addScene("1", te::assetRoot() + "/scenes/Sandbox.json");
}

// A file of the tests' data folder.
inline std::string testData(const std::string& name) { return std::string(TRESSIDOR_TEST_DATA) + "/" + name; }

// Options playing the scene NAME of the asset folder.
inline tressidor::Options sceneOptions(const std::string& scene) {
  tressidor::Options o;
  o.scene = scene;
  return o;
}

// Options playing a scene file of the tests' data folder, and a script file
// of it when `scriptFile` is not empty.
inline tressidor::Options dataScene(const std::string& scene, const std::string& scriptFile = "") {
  tressidor::Options o;
  o.sceneFile = testData(scene);
  if (!scriptFile.empty()) o.script = testData(scriptFile);
  return o;
}

class ScenarioRun {
 public:
  // `name` keeps the temporary folder (preferences, script) apart from other tests.
  ScenarioRun(const std::string& name, const std::string& script, const std::string& scene = "Sandbox")
      : ScenarioRun(name, sceneOptions(scene), script) {}
  // With options of one's own (a scene file, a script file): `script`, when not
  // empty, is written to a file and played instead of `options.script`.
  ScenarioRun(const std::string& name, tressidor::Options o, const std::string& script)
      : dir_(scratchDir(name)) {
    if (!script.empty() || o.script.empty()) {
      std::ofstream(dir_ / "s.script") << script;
      o.script = (dir_ / "s.script").string();
    }
    o.headless = true;
    o.dataDir = (dir_ / "data").string();
    session_ = std::make_unique<tressidor::Session>(o);
    // A run on the sandbox restarts in it: it stands in for stage "1".
    if (o.scene == "Sandbox") sandboxAsStageOne(*session_);
    std::string error;
    int status = 0;
    started_ = session_->start(error, status);
    EXPECT_TRUE(started_) << error;
  }
  ~ScenarioRun() {
    session_.reset();
    std::filesystem::remove_all(dir_);
  }
  ScenarioRun(const ScenarioRun&) = delete;
  ScenarioRun& operator=(const ScenarioRun&) = delete;

  bool started() const { return started_; }
  tressidor::Session& session() { return *session_; }
  te::World& world() { return session_->world(); }
  te::Object* player() { return world().findWithTag("jogador"); }
  const std::filesystem::path& dir() const { return dir_; }
  // As when the title menu was dismissed earlier in the launch.
  void dismissTitleMenu() { session_->prefs().setInt("i", 1); }
  // The object at `path`, or else the first one of that name anywhere (a
  // failure when there is none).
  te::Object& obj(const std::string& path) {
    te::Object* o = world().find(path);
    if (!o)
      for (auto& p : world().objects())
        if (p->name == path) o = p.get();
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }

  void frame() { session_->step(1.0f / 60); }
  void seconds(double s) {
    int n = int(s * 60 + 0.5);
    for (int i = 0; i < n; ++i) frame();
  }
  // Runs until `done` holds or `limit` seconds have passed: the seconds it took, or -1.
  template <class F>
  double until(double limit, F done) {
    int n = int(limit * 60 + 0.5);
    for (int i = 0; i < n; ++i) {
      if (done()) return i / 60.0;
      frame();
    }
    return done() ? limit : -1;
  }
  // Puts the player at (x, y) on the lane and lets him settle for half a second.
  void place(float x, float y) {
    player()->setPosition(te::Vec3(x, y, 0));
    seconds(0.5);
  }

 private:
  std::filesystem::path dir_;
  std::unique_ptr<tressidor::Session> session_;
  bool started_ = false;
};

// One launch of the game, headless, on the data folder `data`, which is kept
// between launches (a ScenarioRun's folder is its own). The class-level state
// starts afresh, as in a new process; `script`, when not empty, is written
// beside the folder and played; `prepare` readies the session before it starts.
class Launch {
 public:
  Launch(const std::filesystem::path& data, tressidor::Options o, const std::string& script,
         const std::function<void(tressidor::Session&)>& prepare = {}) {
    o.headless = true;
    o.dataDir = data.string();
    if (!script.empty()) {
      o.script = (data.parent_path() / "s.script").string();
      std::ofstream(o.script) << script;
    }
    te::resetSharedState();
    session_ = std::make_unique<tressidor::Session>(o);
    if (prepare) prepare(*session_);
    std::string error;
    int status = 0;
    started_ = session_->start(error, status);
    EXPECT_TRUE(started_) << error;
  }
  ~Launch() = default;
  Launch(const Launch&) = delete;
  Launch& operator=(const Launch&) = delete;

  bool started() const { return started_; }
  tressidor::Session& session() { return *session_; }
  te::World& world() { return session_->world(); }
  std::string scene() { return world().scenes().currentName(); }
  te::Object* find(const std::string& path) { return world().find(path); }
  te::Object* player() { return world().findWithTag("jogador"); }
  void frame() { session_->step(1.0f / 60); }
  void seconds(double s) {
    for (int i = 0, n = int(s * 60 + 0.5); i < n; ++i) frame();
  }
  // Ends the run now, as quitting does: the store is written through.
  void quit() { session_.reset(); }

 private:
  std::unique_ptr<tressidor::Session> session_;
  bool started_ = false;
};

// Reads a number or a flag after "key": in a trace line (index picks an array element).
inline double traceValue(const std::string& line, const std::string& key, int index = -1) {
  size_t at = line.find("\"" + key + "\":");
  if (at == std::string::npos) return NAN;
  at += key.size() + 3;
  if (index >= 0) {
    ++at;  // '['
    for (int i = 0; i < index; ++i) at = line.find(',', at) + 1;
  }
  if (line.compare(at, 4, "true") == 0) return 1;
  if (line.compare(at, 5, "false") == 0) return 0;
  return std::strtod(line.c_str() + at, nullptr);
}

}  // namespace testutil
