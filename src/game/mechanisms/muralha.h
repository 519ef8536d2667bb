#pragma once
#include <vector>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace te {
class Object;
}

namespace tressidor {

// A wall of six concrete pieces held in place until boxes have been blown out
// of the suction transport for 0.7 s in all; then the pieces fall free and
// the breaking sound plays.
class Muralha : public te::Component {
 public:
  te::Object* concreto1 = nullptr;
  te::Object* concreto2 = nullptr;
  te::Object* concreto3 = nullptr;
  te::Object* concreto4 = nullptr;
  te::Object* concreto5 = nullptr;
  te::Object* concreto6 = nullptr;
  float tempo = 0;                // seconds of blowing counted, never reset
  te::Object* squebra = nullptr;  // breaking sound
  // The wall gives before it falls: it leans toward +x about its right foot
  // (`pe`, in the root's space) by up to `inclina` degrees as the blowing adds
  // up, and each blow that starts throws a puff of `poeira` (a dust burst).
  // It falls from where it was built, so its fall is the same with or without.
  float inclina = 0;
  te::Vec3 pe{0.35f, 0, 0};
  te::Object* poeira = nullptr;

  void start() override;
  void update() override;

 private:
  void setPiecesKinematic(bool on);
  void lean(float degrees);
  struct Rest {
    te::Object* piece;
    te::Vec3 position;
    te::Quat rotation;
  };
  std::vector<Rest> rest_;  // the pieces' local places before any lean
  float leaned_ = 0;
  bool blowing_ = false;
  bool fallen_ = false;
};

}  // namespace tressidor
