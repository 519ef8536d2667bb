#pragma once
// The input devices fill the frame's input state, which the world keeps in
// core; this header is the input module's name for it.
#include "engine/core/input_state.h"
