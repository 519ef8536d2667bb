/*
 * Builds a world from the options, advances it frame by frame, and writes JSON trace lines and an
 * input recording along the way. start() must succeed before step(), shouldStop() or the state
 * lines are used, since they dereference the world it makes. Each step() runs the world, passes
 * scene loads and checkpoint changes to the script, then writes a trace line if one is due. The
 * first write failure stays in outputFailure_, which makes shouldStop() true and finish() false.
 * runHeadless() joins these calls into a loop.
 */
#include "app/session.h"

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "app/registration.h"
#include "engine/animation/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics.h"
#include "engine/platform/ad_card.h"
#include "engine/render/parts.h"
#include "engine/scene/json.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "engine/audio/audio.h"
#include "engine/animation/animation.h"
#include "engine/ui/ui.h"

namespace tressidor {

Session::Session(Options options) : options_(std::move(options)) {}

Session::~Session() {
  recorder_.reset();  // writes its closing line
  // Members die in reverse order of declaration, which would end the script, the ads and the
  // preferences before the world that was given plain pointers to them. Resetting the world here
  // makes it go first.
  world_.reset();
  // The outputs close with their members (finish() reports their failures).
}

std::string Session::defaultStartScene() { return "Intro"; }

// Tries the world's own lookup, then scans all its objects and takes the first with that exact
// name. Null when neither finds one.
static te::Object* findForWatch(te::World& w, const std::string& name) {
  if (te::Object* o = w.find(name)) return o;
  for (auto& o : w.objects())
    if (o->name == name) return o.get();
  return nullptr;
}

// On failure exitStatus is 2 for a script or output problem and 1 for a scene that cannot be found
// or loaded. The world may already exist by then, so a false return does not mean nothing was
// built.
bool Session::start(std::string& error, int& exitStatus) {
  registerAllParts();
  // The shared state is global to the process, so an earlier session's values are cleared before
  // this one builds its world.
  te::resetSharedState();

  world_ = std::make_unique<te::World>();
  te::World& w = *world_;
  w.addSystem(std::make_unique<te::PhysicsWorld>());
  w.addSystem(std::make_unique<te::AnimationSystem>());
  w.app().drawn = !options_.headless;  // nothing draws a headless run, unless a renderer is added
  w.addSystem(std::make_unique<te::SceneLook>());
  w.addSystem(std::make_unique<te::UiSystem>());
  w.setRefusesUnknownSettings(true);  // every system that reads scene settings is in
  // Headless runs open no audio device, so they stay deterministic.
  te::AudioBackend audio = options_.headless ? te::AudioBackend::Null : audioBackend_;
  auto& sound = w.addSystem(std::make_unique<te::AudioSystem>(audio));
  if (audio == te::AudioBackend::Device && !sound.deviceOpen())
    std::fprintf(stderr, "tressidor: no audio device (%s); playing without sound\n", sound.deviceError().c_str());

  // Preferences on disk; a folder that cannot be written leaves them in memory, said once.
  std::string folder = te::preferencesFolder(options_.dataDir);
  prefs_ = std::make_unique<te::FilePreferences>(
      folder + "/preferences", [](const std::string& line) { std::fprintf(stderr, "tressidor: %s\n", te::oneLine(line).c_str()); });
  w.setPreferences(prefs_.get());

  platform_.language = options_.lang ? *options_.lang : te::systemLanguage();
  if (options_.quality) {
    w.app().quality = *options_.quality;
    w.app().qualityOption = options_.quality->level;
  }
  platform_.recordUrlsOnly = options_.headless;
  if (options_.ads) ads_ = std::make_unique<te::FixedOutcomeAds>(*options_.ads);
  else ads_ = std::make_unique<te::LocalCardAds>(w, platform_.language);
  // The platform gets a plain pointer, as the world does for the platform and the preferences; the
  // session keeps ownership of all three.
  platform_.setAds(ads_.get());
  w.setPlatform(&platform_);

  w.input().screenWidth = float(options_.width);
  w.input().screenHeight = float(options_.height);

  // What the run reads, named for messages: no output may replace one.
  std::vector<std::pair<std::string, std::string>> inputs = {{folder + "/preferences", "the preferences file"}};
  if (!options_.script.empty()) {
    inputs.push_back({options_.script, "the --script file"});
    std::string text, why;
    if (!te::readTextFile(options_.script, text, &why)) {
      error = options_.script + ":0: cannot read the script: " + why;
      exitStatus = 2;
      return false;
    }
    std::vector<te::ScriptEvent> events;
    te::ScriptSections sections;
    auto readIncluded = [&inputs](const std::string& path, std::string& out, std::string& why) {
      // Noted before the read, so checkOutputs() later compares the outputs with every included
      // file as well as the main script.
      inputs.push_back({path, "a script the --script file includes"});
      return te::readTextFile(path, out, &why);
    };
    if (!te::parseScript(text, options_.script, events, sections, error, readIncluded)) {
      exitStatus = 2;
      return false;
    }
    script_ = std::make_unique<te::ScriptedInput>(std::move(events), std::move(sections));
    script_->screenWidth = float(options_.width);
    script_->screenHeight = float(options_.height);
    // The object is looked up when the call fires, not when the script is parsed, so a call may
    // name something from a scene loaded later. A failed call prints its file and line, and the
    // run goes on.
    script_->onCall = [this](const te::ScriptCall& c) {
      te::Object* o = findForWatch(*world_, c.object);
      te::Component* comp = o ? o->getByTypeName(c.component) : nullptr;
      std::string why;
      if (!comp) why = "no object '" + c.object + "' with component '" + c.component + "'";
      else if (te::Registry::global().invoke(*comp, c.handler, c.argument, &why)) return;
      std::fprintf(stderr, "%s:%d: call: %s\n", c.file.c_str(), c.line, why.c_str());
    };
  }

  te::SceneManager& scenes = w.scenes();
  scenes.setSceneFolder(te::assetRoot() + "/scenes");
  // Registered before any name is resolved, so both the "from" check and the start scene below can
  // find these scenes.
  for (const auto& [name, path] : extraScenes_) scenes.registerFile(name, path);
  // A "from" line waits for a scene: one that does not exist would never come.
  if (script_) {
    // The scenes, checkpoints and places lists run in parallel, one entry per section. A section
    // with a nonzero checkpoint waits for that number instead of a scene, so it has no name to
    // check.
    const te::ScriptSections& sections = script_->sections();
    for (size_t i = 0; i < sections.scenes.size(); ++i) {
      if (sections.checkpoints[i]) continue;
      te::SceneSource found;
      if (scenes.resolve(sections.scenes[i], found)) continue;
      error = te::oneLine(sections.places[i] + ": from: no scene named '" + sections.scenes[i] + "'");
      exitStatus = 2;
      return false;
    }
  }

  te::SceneSource first;
  // A scene file wins over a scene name and skips the lookup by name. Its name is the file name
  // without folder or extension: "bench/Intro.json" runs as "Intro" and takes the build index of
  // that name.
  if (!options_.sceneFile.empty()) {
    first.path = options_.sceneFile;
    first.name = std::filesystem::path(options_.sceneFile).stem().string();
    first.index = scenes.buildIndex(first.name);
  } else {
    std::string name = options_.scene.empty() ? defaultStartScene() : options_.scene;
    if (!scenes.resolve(name, first)) {
      error = "no scene named '" + name + "'";
      exitStatus = 1;
      return false;
    }
  }
  if (!w.loadSceneNow(first, error)) {
    exitStatus = 1;
    return false;
  }
  inputs.push_back({first.path, "the scene file"});
  // The first scene is counted and told to the script here; otherwise the first step() would see a
  // new load and announce it a second time.
  loadsSeen_ = w.scenes().loadsPerformed();
  if (script_) script_->sceneStarted(w.scenes().currentName());

  // Only now, with every input read and checked, is any output opened.
  if (!checkOutputs(inputs, error)) {
    exitStatus = 2;
    return false;
  }
  if (!options_.record.empty() && !record_.open(options_.record, error)) {
    error = te::oneLine(error);
    exitStatus = 2;
    return false;
  }
  if (!options_.trace.empty() && !trace_.open(options_.trace, error)) {
    error = te::oneLine(error);
    exitStatus = 2;
    return false;
  }
  // Has to follow the opening of the recording, because useInput() adds the recorder only when
  // that file is open. A windowed run calls useInput() itself, once its devices exist.
  if (options_.headless && script_) useInput(script_.get());
  exitStatus = 0;
  return true;
}

namespace {

// What names one file whatever its spelling: the device and inode of a file
// that is there, else the absolute path it would have.
struct FileIdentity {
  bool exists = false;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string path;
  // stat() follows symbolic links, so a link and its target get the same identity. For a file that
  // is not there, the path is made absolute and normalised: in /work, "a.txt" and "./a.txt" both
  // become "/work/a.txt".
  explicit FileIdentity(const std::string& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) == 0) {
      exists = true;
      dev = st.st_dev;
      ino = st.st_ino;
      return;
    }
    std::error_code ec;
    path = std::filesystem::weakly_canonical(std::filesystem::absolute(p, ec), ec).string();
    // If the path cannot be resolved, the spelling as given is compared instead.
    if (ec) path = p;
  }
  // An existing file never equals a missing one. Inode numbers are unique only within one device,
  // so both values must match.
  bool operator==(const FileIdentity& o) const {
    return exists == o.exists && (exists ? dev == o.dev && ino == o.ino : path == o.path);
  }
};

}  // namespace

// Takes the outputs in the order listed, comparing each with the inputs and then with the outputs
// before it. With "--record out.txt --trace ./out.txt", the message names --trace and says it is
// also the --record file.
bool Session::checkOutputs(const std::vector<std::pair<std::string, std::string>>& inputs, std::string& error) const {
  const std::pair<const char*, const std::string*> outputs[] = {
      {"--record", &options_.record}, {"--trace", &options_.trace}, {"--screenshot", &options_.screenshot}};
  std::vector<std::pair<const char*, FileIdentity>> seen;
  for (const auto& [option, path] : outputs) {
    if (path->empty()) continue;
    FileIdentity out(*path);
    if (out.exists)
      for (const auto& [input, what] : inputs)
        if (FileIdentity(input) == out) {
          error = te::oneLine(std::string(option) + " " + *path + ": is " + what +
                              ", which this run reads; an output never replaces an input");
          return false;
        }
    for (const auto& [other, id] : seen)
      if (id == out) {
        error = te::oneLine(std::string(option) + " " + *path + ": is also the " + other + " file");
        return false;
      }
    seen.push_back({option, out});
  }
  return true;
}

// With a recording open, the world reads through a recorder wrapped around `b`; a null `b` just
// clears the input. The session does not own `b`.
void Session::useInput(te::InputBackend* b) {
  if (!record_.isOpen() || !b) {
    world_->setInputBackend(b);
    return;
  }
  // The recording's heading repeats the scene options, so that a replay starts in the same scene:
  // with --scene Intro the command ends in "--script FILE --scene Intro".
  std::string replay = "tressidor --headless --script FILE";
  if (!options_.scene.empty()) replay += " --scene " + options_.scene;
  if (!options_.sceneFile.empty()) replay += " --scene-file " + options_.sceneFile;
  recorder_ = std::make_unique<te::InputRecorder>(*b, record_.stream(), "recorded input; replay with\n  " + replay);
  world_->setInputBackend(recorder_.get());
}

// JSON has no NaN or infinity, so these become null. Nine significant digits are enough to restore
// any float exactly; doubles are rounded to them.
static std::string num(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

static std::string vec(te::Vec3 p) { return "[" + num(p.x) + "," + num(p.y) + "," + num(p.z) + "]"; }

// Advertisement requests, their outcomes and opened addresses since the
// last trace line.
std::string Session::traceEvents() {
  // Returns members that each begin with a comma, ready to follow stateMembers(), or an empty
  // string when nothing new happened.
  std::string s;
  const auto& requests = platform_.ads().requests();
  std::string asked, ended;
  for (; adRequestsTraced_ < requests.size(); ++adRequestsTraced_)
    asked += (asked.empty() ? "" : ",") + te::jsonQuote(requests[adRequestsTraced_].placement);
  // Requests are reported in order, so a counter is enough for them, but outcomes may arrive
  // frames later and in another order and need a flag each. If request 1 ends before request 0,
  // its outcome is written first and request 0 is still reported when it ends.
  adOutcomeTraced_.resize(requests.size(), false);
  for (size_t i = 0; i < requests.size(); ++i) {
    if (adOutcomeTraced_[i] || !requests[i].outcome) continue;
    adOutcomeTraced_[i] = true;
    ended += std::string(ended.empty() ? "" : ",") + "{\"placement\":" + te::jsonQuote(requests[i].placement) +
             ",\"outcome\":\"" + te::adResultName(*requests[i].outcome) + "\"}";
  }
  if (!asked.empty()) s += ",\"adRequests\":[" + asked + "]";
  if (!ended.empty()) s += ",\"adOutcomes\":[" + ended + "]";
  std::string urls;
  if (urlsTraced_ > platform_.openedUrls.size()) urlsTraced_ = 0;  // the list was emptied
  for (; urlsTraced_ < platform_.openedUrls.size(); ++urlsTraced_)
    urls += (urls.empty() ? "" : ",") + te::jsonQuote(platform_.openedUrls[urlsTraced_]);
  if (!urls.empty()) s += ",\"opened\":[" + urls + "]";
  return s;
}

// A watched object: where it is, whether it shows, and what its parts do.
std::string Session::watchLine(te::Object& o) {
  // Position and active state are present for every object; the other keys appear only if it has
  // that component.
  std::string s = "{\"position\":" + vec(o.position()) + ",\"active\":" + (o.activeInHierarchy() ? "true" : "false");
  if (auto* light = o.get<te::Light>()) s += ",\"light\":" + num(light->intensity);
  if (auto* label = o.get<te::TextLabel>()) s += ",\"text\":" + te::jsonQuote(label->text);
  if (auto* anim = o.get<te::Animator>()) s += std::string(",\"animator\":") + (anim->enabled() ? "true" : "false");
  if (auto* sound = o.get<te::Sound>()) s += std::string(",\"sound\":") + (sound->playing() ? "true" : "false");
  return s + "}";
}

std::string Session::stateLine() { return stateMembers() + "}"; }

// Not a pure read: traceEvents() marks what it reports, so a second call in the same frame leaves
// those events out. stateLine() can be repeated freely.
std::string Session::traceLine() {
  std::string s = stateMembers();
  s += traceEvents();
  if (!options_.watch.empty()) {
    s += ",\"watch\":{";
    bool firstW = true;
    for (const auto& name : options_.watch) {
      if (!firstW) s += ",";
      firstW = false;
      s += te::jsonQuote(name) + ":";
      // A name that matches nothing now is written as null, so the key stays in each line while
      // the object comes and goes.
      if (te::Object* o = findForWatch(*world_, name)) s += watchLine(*o);
      else s += "null";
    }
    s += "}";
  }
  s += "}";
  return s;
}

// Leaves the JSON object open, without its closing brace, so that the callers can add members.
std::string Session::stateMembers() {
  te::World& w = *world_;
  // One is taken off so that the line names the frame just run.
  std::string s = "{\"frame\":" + std::to_string(w.time().frame - 1) + ",\"time\":" + num(w.time().unscaledSinceStart) +
                  ",\"scene\":" + te::jsonQuote(w.scenes().currentName());
  std::string shared = te::SharedState::global().jsonMembers();
  if (!shared.empty()) s += "," + shared;
  // The walk goes up to the root and does not stop at an untagged parent: with a tagged collider,
  // an untagged pivot and a tagged root, the root's position is written.
  if (te::Object* p = w.findWithTag("jogador")) {
    // Every collider of the player carries his tag: trace the outermost.
    for (te::Object* a = p->parent(); a; a = a->parent())
      if (a->tag == "jogador") p = a;
    s += ",\"player\":" + vec(p->position());
  }
  const te::Application& app = w.app();
  s += ",\"gameTime\":" + num(w.time().sinceStart) + ",\"timeScale\":" + num(w.time().timeScale) + ",\"volume\":" + num(app.listenerVolume) +
       ",\"quality\":" + std::to_string(app.quality.level);
  if (const te::RenderSettings* look = te::renderSettingsOf(w)) s += ",\"fogDensity\":" + num(look->fogDensity);
  if (app.suspended) s += ",\"suspended\":true";
  return s;
}

// The script's "from checkpoint N" sections follow the game's stored
// checkpoint: told each time it changes to a marker's number.
void Session::tellStoredCheckpoint() {
  const te::SharedState::Field* f = te::SharedState::global().find("Salvar.isave");
  // The pointer is untyped, so the kind must be checked before the cast below.
  if (!f || f->kind != te::SharedState::Kind::Int) return;
  int n = *static_cast<const int32_t*>(f->ptr);
  if (n == checkpointSeen_) return;
  // Remembered even when it is zero or less, though only positive numbers are told. A store going
  // 2, 0, 2 therefore tells the script about checkpoint 2 twice.
  checkpointSeen_ = n;
  if (n > 0) script_->checkpointStored(n);
}

void Session::step(float dt) {
  world_->frame(dt);
  // A scene loaded at the end of the frame: the script's sections follow it.
  if (int loads = world_->scenes().loadsPerformed(); loads != loadsSeen_) {
    // Several loads within one frame reach the script as one start, that of the scene now current.
    loadsSeen_ = loads;
    if (script_) script_->sceneStarted(world_->scenes().currentName());
  }
  if (script_) tellStoredCheckpoint();
  // Counted before the trace test, which takes one off again: with traceEvery 3, the first, fourth
  // and seventh frames are written.
  ++framesRun_;
  secondsRun_ += dt;
  // The trace line is built only when a trace is written.
  if (trace_.isOpen() && (framesRun_ - 1) % options_.traceEvery == 0) trace_.write(traceLine() + "\n");
  // A write that failed stops the run: what it writes is lost.
  if (outputFailure_.empty()) outputFailure_ = trace_.failure();
  // Looked at only if nothing has failed before, so the first failure is the one reported.
  if (outputFailure_.empty()) outputFailure_ = record_.failure();
}

bool Session::shouldStop() const {
  const te::World& w = *world_;
  if (const_cast<te::World&>(w).app().quitRequested || w.input().quitRequested) return true;
  // A negative limit means none, while 0 stops the run before its first frame.
  if (options_.frames >= 0 && framesRun_ >= options_.frames) return true;
  // The small margin lets a sum of frame times that ends a rounding error short of the limit count
  // as reaching it, instead of running one more frame.
  if (options_.seconds >= 0 && secondsRun_ + 1e-9 >= options_.seconds) return true;
  return !outputFailure_.empty();
}

bool Session::finish(std::string& error) {
  // Must come before the recording is closed, or the closing line would have no open file to go
  // to.
  if (recorder_) recorder_->finish();  // its closing line
  std::string closing;
  bool ok = outputFailure_.empty();
  if (!ok) error = outputFailure_;
  // close() stands before `ok` in the test, so both files are closed even after an earlier
  // failure, and only the first error is kept.
  if (record_.isOpen() && !record_.close(closing) && ok) ok = false, error = closing;
  if (trace_.isOpen() && !trace_.close(closing) && ok) ok = false, error = closing;
  error = ok ? "" : te::oneLine(error);
  return ok;
}

// Needs a successful start(). With neither a frame nor a time limit, it runs until something asks
// to quit or an output fails; 2 is returned for a failed output.
int Session::runHeadless() {
  float dt = float(options_.dt);
  while (!shouldStop()) step(dt);
  std::string error;
  if (!finish(error)) {
    std::fprintf(stderr, "tressidor: %s\n", error.c_str());
    return 2;
  }
  return 0;
}

}  // namespace tressidor
