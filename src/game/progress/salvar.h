#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace te {
class Object;
}

namespace tressidor {

// Checkpoints and saved progress of a stage. Each marker has a number, stored
// as "isave" when taken; the numbers keep their meaning for good (a saved
// file resumes where it did), so markers added later get new numbers and
// their place in play comes from `kPlayOrder`. Stage 1 has 1..9 and 20..25,
// stage 3 (`cena3`) 10..19, 26 and 27 (17..19, 26, 27 come between 15 and 16). The living player
// within `dist` of a marker that comes later in play than the last one
// taken takes it, and the number is stored at once; at start-up the player
// is put on the stored marker. Also the handlers of "Delete data" and of the
// rate buttons.
class Salvar : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline int32_t isave = 0;

  // Every marker number in the order play reaches it: stage 1's, then stage
  // 3's. A stored "isave" that is not in it counts as 0. Adding a marker
  // means a new number here (and a field below), never a renumbering.
  static constexpr int kPlayOrder[] = {1, 2, 3, 4, 5, 6, 7, 20, 21, 8, 9, 22, 23, 24, 25, 10, 11, 12, 13, 14, 15, 17, 18, 19, 26, 27, 16};
  static constexpr int kFirstStage3 = 10;  // stage 3's first marker in play
  static constexpr int kMarkers = 27;      // the highest marker number

  // Where marker n comes in play (1 for the first), 0 for no marker number.
  static int placeInPlay(int n);
  static bool stage1Marker(int n) { return placeInPlay(n) > 0 && placeInPlay(n) < placeInPlay(kFirstStage3); }
  static bool stage3Marker(int n) { return placeInPlay(n) >= placeInPlay(kFirstStage3); }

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
  te::Object* save13 = nullptr;
  te::Object* save14 = nullptr;
  te::Object* save15 = nullptr;
  te::Object* save16 = nullptr;
  te::Object* save17 = nullptr;
  te::Object* save18 = nullptr;
  te::Object* save19 = nullptr;
  te::Object* save20 = nullptr;
  te::Object* save21 = nullptr;
  te::Object* save22 = nullptr;
  te::Object* save23 = nullptr;
  te::Object* save24 = nullptr;
  te::Object* save25 = nullptr;
  te::Object* save26 = nullptr;
  te::Object* save27 = nullptr;
  te::Object* aviso = nullptr;
  bool cena3 = false;

  // Marker n, or nullptr (no such number, or not in this stage's scene).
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
  // Tests this stage's markers in play order; each test sees the value the
  // one before it left.
  void takeMarkers();
  void resetProgress();
};

}  // namespace tressidor
