#pragma once
#include <array>
#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/input_state.h"
#include "engine/core/math.h"

namespace te {
class Image;
class Object;
}  // namespace te

namespace tressidor {

// Turns touches on the six round on-screen buttons into the button flags:
// left, right, jump, up, down, and the grab written straight into
// PegaCaixa.pega. Buttons are measured from their images every frame.
class TouchScript : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool esquerda = false;
  static inline bool direita = false;
  static inline bool bpulo = false;
  static inline bool bsobe = false;
  static inline bool bdesce = false;

  te::Touch toque;
  // Button 1: left.
  te::Vec2 posclique{0.f};
  te::Image* botao = nullptr;
  te::Vec2 posbotao{0.f};
  float raio = 0;
  float distancia = 0;
  // Button 2: right.
  te::Vec2 posclique2{0.f};
  te::Image* botao2 = nullptr;
  te::Vec2 posbotao2{0.f};
  float raio2 = 0;
  float distancia2 = 0;
  // Button 3: jump.
  te::Vec2 posclique3{0.f};
  te::Image* botao3 = nullptr;
  te::Vec2 posbotao3{0.f};
  float raio3 = 0;
  float distancia3 = 0;
  // Button 4: up.
  te::Vec2 posclique4{0.f};
  te::Image* botao4 = nullptr;
  te::Vec2 posbotao4{0.f};
  float raio4 = 0;
  float distancia4 = 0;
  // Button 5: down.
  te::Vec2 posclique5{0.f};
  te::Image* botao5 = nullptr;
  te::Vec2 posbotao5{0.f};
  float raio5 = 0;
  float distancia5 = 0;
  // Button 6: grab.
  te::Vec2 posclique6{0.f};
  te::Image* botao6 = nullptr;
  te::Vec2 posbotao6{0.f};
  float raio6 = 0;
  float distancia6 = 0;

  te::Object* objpega = nullptr;

  TouchScript();
  void update() override;

 private:
  struct Slot {
    te::Vec2* posclique;
    te::Image** botao;
    te::Vec2* posbotao;
    float* raio;
    float* distancia;
  };
  std::array<Slot, 6> slots_;
  static bool* flag(int k);
  bool extraCondition(int k) const;
};

}  // namespace tressidor
