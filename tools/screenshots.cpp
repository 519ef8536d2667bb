// A fixed set of views of the game drawn offscreen into PNG files: each
// section of stage 1, the truck cut scene, stage 3's burning yard, and the
// pause and settings menus in English and Portuguese.
//   SDL_VIDEODRIVER=offscreen build/screenshots [OUT_DIR]   (default docs/screenshots)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "app/session.h"
#include "engine/core/input_state.h"
#include "engine/core/object.h"
#include "engine/platform/preferences.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_window.h"
#include "game/player/jogador.h"
#include "game/ui/pausa.h"

namespace fs = std::filesystem;

namespace {

struct View {
  const char* file;
  const char* scene;
  int checkpoint;    // the saved checkpoint the stage starts at
  int quality;       // the saved graphics choice: 0 "Low", 1 "beautiful"
  const char* lang;  // en or pt
  float seconds;     // played before the picture, the player running right unless `setup` says otherwise
  // An empty function and one that does nothing differ: without a setup the player runs right,
  // while the truck scene's empty lambda leaves the input alone.
  std::function<void(tressidor::Session&)> setup;
};

// Advances in fixed steps of 1/60 s, so 1.5 seconds are 90 steps. A part of a step is dropped.
void play(tressidor::Session& s, float seconds) {
  for (int i = 0, n = int(seconds * 60); i < n; ++i) s.step(1.f / 60);
}

// Sets the held key and returns; the running itself happens in the play call that follows in
// shoot.
void runRight(tressidor::Session& s) { s.world().input().held[int(te::Key::D)] = true; }

// Stage 3: the player pulls the dock's rope and the scrapyard catches fire.
void burningYard(tressidor::Session& s) {
  play(s, 5);  // the stand-up
  te::Object* player = s.world().findWithTag("jogador");
  if (!player) return;
  // Puts the player at the rope directly, then gives the world half a second before the rope is
  // pulled.
  player->setPosition(te::Vec3(74.5f, 1.1f, 0));
  play(s, 0.5f);
  if (auto* j = player->get<tressidor::Jogador>()) j->ApertabotaCorda();
  play(s, 20);
  // Moves the player for the picture once the fire has had 20 seconds. shoot still plays the
  // view's own seconds after this.
  player->setPosition(te::Vec3(79, 0.1f, 0));
}

// Opens the menu after a second of play, and the settings from the opened menu. If the menu isn't
// found it returns quietly, and the picture shows the plain stage.
void pauseMenu(tressidor::Session& s, bool settings) {
  play(s, 1);
  te::Object* menu = s.world().find("StageUi/PauseMenu");
  auto* pausa = menu ? menu->get<tressidor::Pausa>() : nullptr;
  if (!pausa) return;
  pausa->Pausa_();
  if (settings) pausa->Configuracoes();
}

// Takes one picture in a session of its own, with a fresh data folder, so no view depends on the
// one before. False means no file was written for certain; `error` may then still be empty.
bool shoot(te::GlWindow& window, const View& v, const fs::path& out, std::string& error) {
  (void)window;
  auto data = fs::temp_directory_path() / ("tressidor-shots-" + std::to_string(getpid()));
  // Clears anything left under the same name, so old preferences can't change the picture.
  fs::remove_all(data);
  fs::create_directories(data);
  {
    // Lives in its own block so that it is gone before the session starts on the same folder.
    te::FilePreferences prefs((data / "preferences").string());
    prefs.setInt("i", 1);  // past the title menu
    prefs.setInt("isave", v.checkpoint);
    prefs.setInt("igraficos", v.quality);
  }
  bool ok = false;
  {
    tressidor::Options o;
    o.headless = true;
    o.scene = v.scene;
    o.dataDir = data.string();
    te::Language lang;
    // An unknown code leaves the session's default language.
    if (te::languageFromCode(v.lang, lang)) o.lang = lang;
    tressidor::Session session(o);
    int status = 0;
    if (session.start(error, status)) {
      // The world owns the renderer, so it goes away with the session, while the window in main is
      // still open.
      auto& renderer = session.world().addSystem(std::make_unique<te::GlRenderer>());
      if (renderer.init(error)) {
        renderer.setViewport(1280, 720);
        if (v.setup) v.setup(session);
        else runRight(session);
        play(session, v.seconds);
        std::vector<uint8_t> rgba;
        int w = 0, h = 0;
        // The file is written only if the pixels could be read.
        ok = renderer.readPixels(rgba, w, h) && te::writePng((out / v.file).string(), w, h, rgba, error);
      }
    }
  }
  // Reached on success and failure alike, after the session's block has ended.
  fs::remove_all(data);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* d = std::getenv("DISPLAY");
  // Without a display the offscreen driver is chosen, before the window is opened. The final 0
  // keeps a driver the user has already set.
  if (!d || !*d) setenv("SDL_VIDEODRIVER", "offscreen", 0);
  fs::path out = argc > 1 ? argv[1] : "docs/screenshots";
  fs::create_directories(out);
  // One window serves all the views and outlives each session's renderer.
  te::GlWindow window;
  std::string error;
  if (!window.open("screenshots", 1280, 720, true, error)) {
    std::fprintf(stderr, "screenshots: %s\n", error.c_str());
    return 1;
  }
  const View views[] = {
      {"stage1_street.png", "1", 0, 1, "en", 2.0f, nullptr},
      {"stage1_street_low.png", "1", 0, 0, "en", 2.0f, nullptr},
      {"stage1_box_yard.png", "1", 2, 1, "en", 1.5f, nullptr},
      {"stage1_warehouse.png", "1", 4, 1, "en", 1.5f, nullptr},
      {"stage1_building_site.png", "1", 6, 1, "en", 1.5f, nullptr},
      {"stage1_garages.png", "1", 9, 1, "en", 1.5f, nullptr},
      {"scene2_truck.png", "2", 0, 1, "en", 6.0f, [](tressidor::Session&) {}},
      {"stage3_fire.png", "3", 0, 1, "en", 0.5f, burningYard},
      {"pause_en.png", "1", 0, 1, "en", 0.2f, [](tressidor::Session& s) { pauseMenu(s, false); }},
      {"pause_pt.png", "1", 0, 1, "pt", 0.2f, [](tressidor::Session& s) { pauseMenu(s, false); }},
      {"settings_en.png", "1", 0, 1, "en", 0.2f, [](tressidor::Session& s) { pauseMenu(s, true); }},
      {"settings_pt.png", "1", 0, 1, "pt", 0.2f, [](tressidor::Session& s) { pauseMenu(s, true); }},
  };
  // A failed view is reported and counted but doesn't stop the rest; the exit code is 1 if there
  // was at least one.
  int failed = 0;
  for (const View& v : views) {
    // Otherwise a view that fails without a message would be reported with the text of an earlier
    // one.
    error.clear();
    if (shoot(window, v, out, error)) {
      std::printf("%s\n", (out / v.file).string().c_str());
    } else {
      std::fprintf(stderr, "screenshots: %s: %s\n", v.file, error.empty() ? "not drawn" : error.c_str());
      ++failed;
    }
  }
  return failed ? 1 : 0;
}
