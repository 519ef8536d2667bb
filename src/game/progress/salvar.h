#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// Checkpoints and saved progress of a stage. Markers save1..save9 belong to
// stage 1, save10..save12 to stage 3 (`cena3`). The living player within
// `dist` of a marker numbered above the last one taken takes it, and the
// number is stored at once; at start-up the player is put on the stored
// marker. Also the handlers of "Delete data" and of the rate buttons.
class Salvar : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline int32_t isave = 0;

  // The last marker number of the game: a stored "isave" above it, or below
  // 0, counts as 0. Adding a marker means raising it (and a field below).
  static constexpr int kMarkers = 12;
  static constexpr int kLastStage1Marker = 9;

  te::Object* jogador = nullptr;
  float dist = 3;
  te::Object* save1 = nullptr;
  te::Object* save2 = nullptr;
  te::Object* save3 = nullptr;
  te::Object* save4 = nullptr;
  te::Object* save5 = nullptr;
  te::Object* save6 = nullptr;
  te::Object* save7 = nullptr;
  te::Object* save8 = nullptr;
  te::Object* save9 = nullptr;
  te::Object* save10 = nullptr;
  te::Object* save11 = nullptr;
  te::Object* save12 = nullptr;
  te::Object* aviso = nullptr;
  bool cena3 = false;

  // Marker n (1..12), or nullptr.
  te::Object* marker(int n) const;

  void start() override;
  void update() override;

  // Button handlers.
  void Aviso();          // open the "Delete data" confirmation
  void FechaAviso();     // close it
  void Apaga();          // delete the progress: the player dies and stage 1 starts over
  void Link();           // open the store page
  void LinkeRestaura();  // reset the progress and open the store page; play goes on

 private:
  void placePlayerOn(int n);
  // Tests markers first..last in order; each test sees the value the one
  // before it left.
  void takeMarkers(int first, int last);
  void resetProgress();
};

}  // namespace tressidor
