#pragma once
#include <cstdint>

#include "engine/core/component.h"

namespace tressidor {

class Jogador : public te::Component {
 public:
  // Shared game state: one value for the whole run, kept across scene loads.
  static inline bool parado = false;
  static inline bool furtivo = false;
  static inline bool pulo = false;
  static inline bool animaqueda = false;
  static inline bool tropica = false;
  static inline int32_t contador = 0;
  static inline float tnochao = 0;
  static inline bool sobe = false;
  static inline bool naescada = false;
  static inline bool para = false;
  static inline float tanimcaixa = 0;
  static inline bool vivo = false;
  static inline bool apertabotao = false;
  static inline int32_t fazeatual = 1;
  static inline bool levantar = false;
};

}  // namespace tressidor
