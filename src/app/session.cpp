#include "app/session.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/animation/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/physics/physics.h"
#include "engine/render/parts.h"
#include "engine/scene/loader.h"
#include "engine/scene/registry.h"
#include "engine/ui/ui.h"
#include "game/game.h"

namespace tressidor {

Session::Session(Options options) : options_(std::move(options)) {}

Session::~Session() {
  world_.reset();
  if (trace_) std::fclose(trace_);
}

std::string Session::defaultStartScene() { return "Intro"; }

void Session::registerStandIns(te::SceneManager& scenes) {
  // Until a stage has its own file, the sandbox plays it.
  std::string folder = te::assetRoot() + "/scenes";
  std::error_code ec;
  for (const char* stage : {"1"}) {
    if (!std::filesystem::exists(folder + "/" + stage + ".json", ec) &&
        std::filesystem::exists(folder + "/Sandbox.json", ec))
      scenes.registerFile(stage, folder + "/Sandbox.json");
  }
}

static te::Object* findForWatch(te::World& w, const std::string& name) {
  if (te::Object* o = w.find(name)) return o;
  for (auto& o : w.objects())
    if (o->name == name) return o.get();
  return nullptr;
}

bool Session::start(std::string& error, int& exitStatus) {
  registerGameTypes();
  te::resetSharedState();

  world_ = std::make_unique<te::World>();
  te::World& w = *world_;
  w.addSystem(std::make_unique<te::PhysicsWorld>());
  w.addSystem(std::make_unique<te::AnimationSystem>());
  w.addSystem(std::make_unique<te::SceneLook>());
  w.addSystem(std::make_unique<te::UiSystem>());
  // Headless runs open no audio device, so they stay deterministic.
  te::AudioBackend audio = options_.headless ? te::AudioBackend::Null : audioBackend_;
  auto& sound = w.addSystem(std::make_unique<te::AudioSystem>(audio));
  if (audio == te::AudioBackend::Device && !sound.deviceOpen())
    std::fprintf(stderr, "tressidor: no audio device (%s); playing without sound\n", sound.deviceError().c_str());

  // Preferences on disk; a folder that cannot be made leaves them in memory.
  std::string folder = te::preferencesFolder(options_.dataDir);
  if (te::ensureFolder(folder)) prefs_ = std::make_unique<te::FilePreferences>(folder + "/preferences");
  else prefs_ = std::make_unique<te::MemoryPreferences>();
  w.setPreferences(prefs_.get());

  platform_.language = options_.lang ? *options_.lang : te::systemLanguage();
  if (options_.quality) w.app().quality = *options_.quality;
  platform_.recordUrlsOnly = options_.headless;
  w.setPlatform(&platform_);

  w.input().screenWidth = float(options_.width);
  w.input().screenHeight = float(options_.height);

  if (!options_.script.empty()) {
    std::string text;
    if (!te::readTextFile(options_.script, text)) {
      error = options_.script + ":0: cannot read the script";
      exitStatus = 2;
      return false;
    }
    std::vector<te::ScriptEvent> events;
    if (!te::parseScript(text, options_.script, events, error)) {
      exitStatus = 2;
      return false;
    }
    script_ = std::make_unique<te::ScriptedInput>(std::move(events));
    script_->screenWidth = float(options_.width);
    script_->screenHeight = float(options_.height);
    script_->onCall = [this](const te::ScriptCall& c) {
      te::Object* o = findForWatch(*world_, c.object);
      te::Component* comp = o ? o->getByTypeName(c.component) : nullptr;
      std::string why;
      if (!comp) why = "no object '" + c.object + "' with component '" + c.component + "'";
      else if (world_->registry().invoke(*comp, c.handler, c.argument, &why)) return;
      std::fprintf(stderr, "%s:%d: call: %s\n", options_.script.c_str(), c.line, why.c_str());
    };
    if (options_.headless) w.setInputBackend(script_.get());
  }

  te::SceneManager& scenes = w.scenes();
  scenes.setSceneFolder(te::assetRoot() + "/scenes");
  registerStandIns(scenes);

  te::SceneSource first;
  if (!options_.sceneFile.empty()) {
    first.path = options_.sceneFile;
    first.name = std::filesystem::path(options_.sceneFile).stem().string();
    first.index = scenes.buildIndex(first.name);
  } else {
    std::string name = options_.scene.empty() ? defaultStartScene() : options_.scene;
    if (!scenes.resolve(name, first)) {
      if (options_.scene.empty() && scenes.resolve("1", first)) {
        // No intro yet: start in the first stage.
      } else {
        error = "no scene named '" + name + "'";
        exitStatus = 1;
        return false;
      }
    }
  }
  if (!w.loadSceneNow(first, error)) {
    exitStatus = 1;
    return false;
  }

  if (!options_.trace.empty()) {
    trace_ = std::fopen(options_.trace.c_str(), "w");
    if (!trace_) {
      error = options_.trace + ": cannot write the trace";
      exitStatus = 2;
      return false;
    }
  }
  exitStatus = 0;
  return true;
}

static std::string num(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

static std::string vec(te::Vec3 p) { return "[" + num(p.x) + "," + num(p.y) + "," + num(p.z) + "]"; }

std::string Session::traceLine() {
  te::World& w = *world_;
  std::string s = "{\"frame\":" + std::to_string(w.time().frame - 1) + ",\"time\":" + num(w.time().unscaledSinceStart) +
                  ",\"scene\":" + te::jsonQuote(w.scenes().currentName());
  std::string shared = te::SharedState::global().jsonMembers();
  if (!shared.empty()) s += "," + shared;
  if (te::Object* p = w.findWithTag("jogador")) s += ",\"player\":" + vec(p->position());
  if (!options_.watch.empty()) {
    s += ",\"watch\":{";
    bool firstW = true;
    for (const auto& name : options_.watch) {
      if (!firstW) s += ",";
      firstW = false;
      s += te::jsonQuote(name) + ":";
      if (te::Object* o = findForWatch(w, name))
        s += "{\"position\":" + vec(o->position()) + ",\"active\":" + (o->activeInHierarchy() ? "true" : "false") + "}";
      else
        s += "null";
    }
    s += "}";
  }
  s += "}";
  return s;
}

void Session::step(float dt) {
  world_->frame(dt);
  ++framesRun_;
  secondsRun_ += dt;
  // The trace line is built only when a trace is written.
  if (trace_ && (framesRun_ - 1) % options_.traceEvery == 0) {
    std::string line = traceLine();
    std::fputs(line.c_str(), trace_);
    std::fputc('\n', trace_);
  }
}

bool Session::shouldStop() const {
  const te::World& w = *world_;
  if (const_cast<te::World&>(w).app().quitRequested || w.input().quitRequested) return true;
  if (options_.frames >= 0 && framesRun_ >= options_.frames) return true;
  if (options_.seconds >= 0 && secondsRun_ + 1e-9 >= options_.seconds) return true;
  return false;
}

int Session::runHeadless() {
  float dt = float(options_.dt);
  while (!shouldStop()) step(dt);
  if (trace_) std::fflush(trace_);
  return 0;
}

}  // namespace tressidor
