#pragma once
// The kind of OpenGL context a window asks SDL for, chosen by the platform
// the game is built for (gl_context.cpp on the desktop, gl_context_web.cpp
// in the browser).

namespace te {

// Sets SDL's context attributes before the window is made.
void requestGlContext();
// What was asked for, for messages: "an OpenGL 3.3 core context".
const char* glContextName();

}  // namespace te
