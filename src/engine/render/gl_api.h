#pragma once
// The one place that knows which OpenGL the build links: the desktop's
// OpenGL 3.3 core through epoxy, or OpenGL ES 3.0 (WebGL 2) in the browser.
// What differs between them at run time is asked of glCaps(), never here.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>
// Desktop names the renderer passes to glCaps()-guarded calls only.
#ifndef GL_MULTISAMPLE
#define GL_MULTISAMPLE 0x809D
#endif
#ifndef GL_CLAMP_TO_BORDER
#define GL_CLAMP_TO_BORDER 0x812D
#endif
#ifndef GL_TEXTURE_BORDER_COLOR
#define GL_TEXTURE_BORDER_COLOR 0x1004
#endif
#else
#include <epoxy/gl.h>
#endif
