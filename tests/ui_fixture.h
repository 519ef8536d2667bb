/*
 * Sets up a world with the UI and scene-look systems, wired to preferences and a platform that a
 * test can change before a scene loads. Loading turns scene text into objects and then looks up
 * the pause and settings components, so a test can call their handlers directly, run frames and
 * read the result through short accessors. Objects refer to each other by "@" paths inside the
 * JSON, so a renamed object needs its references renamed too. The component pointers are null
 * until the first load and need a new lookup after each change of scene.
 */
#pragma once
// A small stage for the menus' tests: the pause component with its menu,
// settings panel and play controls, the settings and language components, a
// shadow-casting light and a box that falls onto the ground.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/platform/preferences.h"
#include "engine/render/parts.h"
#include "engine/ui/ui.h"
#include "game/ui/ajustes.h"
#include "game/ui/pausa.h"
#include "game/ui/traducao.h"
#include "support.h"

namespace uitest {

// Escape is bound to three buttons at once, and which one answers depends on what is shown: Menu
// and Config start inactive, and Config's button has layer 110 against 100 for Continuar. The text
// must end by closing the objects array, because a test inserts an extra object before the last
// "]}".
inline std::string menuScene() {
  return R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 4]}]},
    {"name": "Box", "position": [0, 5, 0], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]},
    {"name": "Moon", "components": [{"type": "Light", "kind": "directional", "shadows": 1}]},
    {"name": "Controles", "children": [{"name": "BotaoPausa", "components": [
      {"type": "Image", "anchor": [1, 1], "position": [-60, -60], "size": [80, 80]},
      {"type": "Button", "target": "@Menus", "component": "Pausa", "handler": "Pausa", "key": "Escape"}]}]},
    {"name": "Menu", "active": false, "children": [
      {"name": "titulo", "components": [{"type": "TextLabel"}]},
      {"name": "Continuar", "components": [
        {"type": "Image", "position": [640, 400], "size": [300, 80], "layer": 100},
        {"type": "Button", "target": "@Menus", "component": "Pausa", "handler": "Continua", "key": "Escape"}]},
      {"name": "Config", "active": false, "children": [
        {"name": "Fechar", "components": [
          {"type": "Image", "position": [640, 200], "size": [300, 80], "layer": 110},
          {"type": "Button", "target": "@Menus", "component": "Pausa", "handler": "FechaConfiguracoes", "key": "Escape"}]},
        {"name": "txtgraficos", "components": [{"type": "TextLabel"}]},
        {"name": "txtsom", "components": [{"type": "TextLabel"}]},
        {"name": "grafico1"}, {"name": "grafico2"}, {"name": "som1"}, {"name": "som2"},
        {"name": "liga"}, {"name": "desliga"}
      ]}
    ]},
    {"name": "Menus", "components": [
      {"type": "Pausa", "menu": "@Menu", "objetos": "@Controles", "config": "@Menu/Config"},
      {"type": "Ajustes", "luz": "@Moon", "obliga": "@Menu/Config/liga", "obdesliga": "@Menu/Config/desliga",
       "txtgraficos": "@Menu/Config/txtgraficos", "objgrafico1": "@Menu/Config/grafico1",
       "objgrafico2": "@Menu/Config/grafico2", "txtsom": "@Menu/Config/txtsom",
       "objsom1": "@Menu/Config/som1", "objsom2": "@Menu/Config/som2"}
    ]}
  ]})";
}

struct MenuWorld {
  std::unique_ptr<te::World> world = testutil::makeWorld();
  te::MemoryPreferences prefs;
  te::Platform platform;
  tressidor::Pausa* pausa = nullptr;
  tressidor::Ajustes* ajustes = nullptr;

  MenuWorld() {
    world->addSystem(std::make_unique<te::UiSystem>());
    world->addSystem(std::make_unique<te::SceneLook>());
    // The world gets the addresses of this struct's own members, so an instance must not be moved
    // once built.
    world->setPreferences(&prefs);
    world->setPlatform(&platform);
  }
  void load(const std::string& text = menuScene()) {
    testutil::loadText(*world, text, "fixture");
    bind();
  }
  // A scene without a "Menus" object, such as one with labels alone, leaves both pointers null.
  void bind() {
    te::Object* m = world->find("Menus");
    pausa = m ? m->get<tressidor::Pausa>() : nullptr;
    ajustes = m ? m->get<tressidor::Ajustes>() : nullptr;
  }
  void frames(int n) { testutil::run(*world, n); }
  te::Object* find(const char* path) { return world->find(path); }
  bool shown(const char* path) { return te::isActive(find(path)); }
  float volume() { return world->app().listenerVolume; }
  float timeScale() { return world->time().timeScale; }
};

}  // namespace uitest
