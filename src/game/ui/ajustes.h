#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Light;
class Object;
class TextLabel;
struct Application;
}  // namespace te

namespace tressidor {

// The settings panel: shadows of one light (not saved), graphics quality
// ("igraficos") and sound ("isom"). Every frame it applies the choices to the
// platform and shows them on the panel; its handlers only change and save them.
class Ajustes : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline int32_t isom = 0;  // 0 sound on, 1 off

  bool ligado = true;  // set: no shadows
  te::Object* obliga = nullptr;
  te::Object* obdesliga = nullptr;
  te::Light* luz = nullptr;
  int32_t igraficos = 0;  // 0 low, 1 high
  te::TextLabel* txtgraficos = nullptr;
  te::Object* objgrafico1 = nullptr;
  te::Object* objgrafico2 = nullptr;
  te::TextLabel* txtsom = nullptr;
  te::Object* objsom1 = nullptr;
  te::Object* objsom2 = nullptr;

  void start() override;
  void update() override;

  // Button handlers.
  void SomLiga();
  void SomDesliga();
  void Graficoleve();
  void GraficoBom();
  void Liga();
  void Desliga();

 private:
  void applyShadows();
  void applyGraphics();
  void applySound();
};

// The platform's quality settings of a graphics level (0 low, 1 high); false
// for any other level, which changes nothing.
bool applyQualityLevel(te::Application& app, int32_t level);

}  // namespace tressidor
