#pragma once
#include <cstdint>

#include "engine/core/component.h"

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

  void start() override;
  void update() override;

 private:
  void setPiecesKinematic(bool on);
};

}  // namespace tressidor
