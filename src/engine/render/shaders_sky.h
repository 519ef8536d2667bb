#pragma once
// GLSL 3.30 sources of the sky: drawn where no surface is, with the same
// finish as the scene. DOME, defined before them: 1 draws the dome
// (gradient, haze, stars, moon; it depends only on where the camera looks,
// so it is kept in a texture while that holds), 0 draws the sky from that
// texture where neither the scene nor the skyline stands.

#include <string>

namespace te::shaders {

// Shared by the sky and the skyline (which fades into it); needs uTop,
// uHorizon and uHaze declared before it.
inline const std::string kSkyGradientFs = R"(
float hash2(vec2 c) {
  vec3 p = fract(vec3(c.xyx) * 0.1031);
  p += dot(p, p.yzx + 33.33);
  return fract((p.x + p.y) * p.z);
}

// The gradient from the horizon up, with the haze hugging the horizon.
vec3 skyAt(float h) {
  float up = sqrt(clamp(h, 0.0, 1.0));
  vec3 c = mix(uHorizon, uTop, up);
  float band = exp2(-max(h, 0.0) * 4.33 / max(uHaze, 0.01));
  return mix(c, uHorizon * 1.2, band * 0.55) * (h < 0.0 ? 0.85 : 1.0);
}
)";

inline const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const std::string kSkyFs = std::string(R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform int uSky;           // 0: the plain background colour
uniform sampler2D uDome;
uniform vec2 uDomeInvSize;
uniform vec3 uBackground;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform float uHaze;
uniform vec3 uMoonDir;
uniform vec3 uMoonScreen;   // the moon's centre on screen (x, y in NDC, x times the aspect), its radius in NDC
uniform float uSkyAspect;
uniform float uMoonGlow;
uniform vec3 uMoonColor;
uniform float uStars;
uniform float uBase;
#if !DOME
vec3 finish(vec3 c);
#endif

// Hashes of multiplies and adds only: sine costs far more in software.
float hash1(float p) {
  p = fract(p * 0.1031);
  p *= p + 33.33;
  p *= p + p;
  return fract(p);
}
)") + kSkyGradientFs + R"(

void main() {
  vec4 a = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(a.xyz / a.w - uCamPos);
  float h = d.y;
#if DOME
  vec3 c = skyAt(h);

  // Stars: one at most per cell of a grid over the sky, fading to the horizon.
  {
    vec2 sc = d.xy / (abs(d.z) + 1.0) * 260.0;
    vec2 cell = floor(sc);
    float r = hash2(cell);
    vec2 at = fract(vec2(r * 13.71, r * 71.37)) * 0.7 + 0.15;
    float dd = length(fract(sc) - at);
    float on = step(1.0 - uStars * 0.08, r) * smoothstep(0.02, 0.3, h);
    c += vec3(0.75, 0.8, 1.0) * on * (1.0 - smoothstep(0.0, 0.16, dd)) * (0.25 + 0.5 * fract(r * 91.7));
  }

  // The moon, its soft glow and a few darker seas on its face: round on the
  // screen whatever the lens does at the edges.
  if (dot(d, uMoonDir) > 0.0) {
    vec2 q = (vec2(vNdc.x * uSkyAspect, vNdc.y) - uMoonScreen.xy) / uMoonScreen.z;
    float r = length(q);
    float aa = max(fwidth(r), 1e-4);
    float disc = 1.0 - smoothstep(1.0 - aa, 1.0 + aa, r);
    float g = max(r - 1.0, 0.0);
    c += uMoonColor * uMoonGlow * (0.42 / (1.0 + g * g * 6.0) + 0.1 / (1.0 + g * 0.25)) * (1.0 - disc);
    // Two darker seas.
    vec2 s1 = q - vec2(-0.25, 0.2), s2 = q - vec2(0.3, -0.25);
    float seas = clamp(1.0 - dot(s1, s1) * 5.0, 0.0, 1.0) + clamp(1.0 - dot(s2, s2) * 8.0, 0.0, 1.0);
    vec3 face = uMoonColor * (1.05 - 0.12 * seas - 0.12 * r * r);
    c = mix(c, face, disc);
  }

  fragColor = vec4(c, 1.0);
}
#else
  if (uSky == 0) {
    fragColor = vec4(finish(uBackground), 1.0);
    return;
  }
  vec3 c = texture(uDome, gl_FragCoord.xy * uDomeInvSize).rgb;
  fragColor = vec4(finish(c), 1.0);
}
#endif
)";

// The skyline: blocks drawn as quads at their layer's depth, nearest layer
// first (hidden fragments fail the depth test early), pushed just inside the
// far plane so the scene covers them and the camera's far plane never cuts them.
inline const char* kSkylineVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aInfo;  // layer, roof height
uniform mat4 uViewProj;
out vec3 vWorld;
flat out int vLayer;
flat out float vRoof;
void main() {
  vWorld = aPos;
  vLayer = int(aInfo.x + 0.5);
  vRoof = aInfo.y;
  vec4 p = uViewProj * vec4(aPos, 1.0);
  p.z = p.w * (0.9999 + 0.00002 * aInfo.x);
  gl_Position = p;
}
)";

inline const std::string kSkylineFs = std::string(R"(#version 330 core
in vec3 vWorld;
flat in int vLayer;
flat in float vRoof;
out vec4 fragColor;
uniform vec3 uCamPos;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform float uHaze;
uniform float uBase;
uniform vec4 uLayerColor[4];  // rgb, share of lit windows
uniform float uLayerHaze[4];
uniform float uLayerCell[4];  // window cell width
uniform vec3 uWindowLight;
uniform vec3 uVeil;
vec3 finish(vec3 c);

)") + kSkyGradientFs + R"(

void main() {
  float h = normalize(vWorld - uCamPos).y;
  vec3 veil = mix(skyAt(h), uVeil, 0.8);
  float haze = uLayerHaze[vLayer];
  vec4 lc = uLayerColor[vLayer];
  float below = step(vWorld.y, uBase);
  vec3 c = mix(lc.rgb * (1.0 - 0.4 * below), veil, haze);
  // Windows: a grid of a fixed apparent size, lit here and there.
  float cw = uLayerCell[vLayer];
  vec2 wq = vec2(vWorld.x / cw, (vWorld.y - uBase) / (cw * 1.7));
  vec2 wc = floor(wq);
  vec2 wf = wq - wc;
  float r = hash2(wc + float(vLayer) * 13.0);
  float lit = step(r, lc.a) * step(0.3, wf.x) * step(wf.x, 0.7) * step(0.3, wf.y) * step(wf.y, 0.75) *
              step(vWorld.y, vRoof - cw * 1.7) * (1.0 - below);
  // Lit windows show through the veil better than the walls.
  c += uWindowLight * lit * (0.6 + 0.6 * fract(r * 91.7)) * (1.0 - 0.7 * haze);
  fragColor = vec4(finish(c), 1.0);
}
)";

}  // namespace te::shaders
