/*
 * Holds the shader text for lit scene surfaces and for shadow maps. kSceneVs passes world
 * position, normal, vertex lighting and shadow coordinates to kSceneFs, which lights and fogs the
 * pixel. Both stages of a program need the same SHADOWS, VERTEX_LIGHTS and WINDOWS, or their
 * varyings do not match and linking fails. kSceneFs only declares finish(); kFinishFs supplies its
 * body and has no version line of its own, so it has to be joined to a shader that has one. Its
 * shoulder keeps colours below 1: an input of 1.8 becomes 0.8 + 1/6, about 0.97.
 */
#pragma once
// GLSL 3.30 core sources of the renderer's programs.

namespace te::shaders {

// The scene programs are built in variants: the counts below are compile-time
// constants (SHADOWS, SHADOW_TAPS, DIR_LIGHTS, PIXEL_LIGHTS, VERTEX_LIGHTS,
// PATTERN_TAPS, WINDOWS, WINDOW_GLOW),
// defined before these sources. Software rasterizers run both sides of every
// branch, so work a draw does not need must not be in its program at all.
inline const char* kSceneVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
#if WINDOWS > 0
out vec3 vLocal;
out vec3 vLocalN;
#endif
#if VERTEX_LIGHTS > 0
uniform vec3 uVPos[VERTEX_LIGHTS];
uniform vec3 uVColor[VERTEX_LIGHTS];
uniform float uVInvRange2[VERTEX_LIGHTS];
out vec3 vVertexLight;
#endif
#if SHADOWS > 0
// Light-space position of the surface pushed out along its normal (less
// acne on slopes); the maps are orthographic, so it interpolates exactly.
uniform mat4 uShadowMat[SHADOWS];
uniform float uShadowTexel[SHADOWS];
uniform vec3 uShadowToLight[SHADOWS];
out vec3 vShadow[SHADOWS];
#endif
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = normalize(uNormalMat * aNormal);
  vUv = aUv;
  vColor = aColor;
#if WINDOWS > 0
  vLocal = aPos;
  vLocalN = aNormal;
#endif
#if VERTEX_LIGHTS > 0
  vec3 acc = vec3(0.0);
  for (int i = 0; i < VERTEX_LIGHTS; ++i) {
    vec3 L = uVPos[i] - w.xyz;
    float d2 = dot(L, L);
    float x = clamp(1.0 - d2 * uVInvRange2[i], 0.0, 1.0);
    acc += uVColor[i] * (x * x / (1.0 + 0.2 * d2)) * max(dot(vNormal, L * inversesqrt(max(d2, 1e-8))), 0.0);
  }
  vVertexLight = acc;
#endif
#if SHADOWS > 0
  for (int k = 0; k < SHADOWS; ++k) {
    float slope = clamp(1.0 - dot(vNormal, uShadowToLight[k]), 0.0, 1.0);
    vec4 p = uShadowMat[k] * vec4(w.xyz + vNormal * uShadowTexel[k] * (1.5 + 2.0 * slope), 1.0);
    vShadow[k] = vec3(p.xy, p.z - 0.0005);
  }
#endif
  gl_Position = uViewProj * w;
}
)";

// The picture's finish, applied as each pixel is shaded: a soft shoulder on
// the highlights, the vignette, display gamma and a faint dither.
inline const char* kFinishFs = R"(
uniform float uVignette;
uniform vec2 uInvSize;
uniform float uAspect;
uniform float uVignetteNorm;
vec3 finish(vec3 c) {
  vec3 over = max(c - 0.8, 0.0);
  c = min(c, 0.8) + over / (1.0 + over * 5.0);
  vec2 q = (gl_FragCoord.xy * uInvSize - 0.5) * vec2(uAspect, 1.0);
  float r = length(q) * uVignetteNorm;
  c *= 1.0 - uVignette * smoothstep(0.3, 1.0, r);
  // Display gamma 1/2.2 as a polynomial in sqrt(c), within one level of 255
  // over 0..1 (which the shoulder keeps c in); pow costs far more in software.
  vec3 s = sqrt(max(c, 0.0));
  c = s * (1.2850102 + s * (-0.7627655 + s * (0.8049633 - 0.3293190 * s)));
  float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  return c + (n - 0.5) / 255.0;
}
)";

// Point lights fade as x * x / (1 + 0.2 * d2), the formula kSceneVs also uses, so change both
// together or a light will alter when it moves between vertex and pixel shading. At distance 2
// with an inverse squared range of 1/16, x is 0.75 and the factor 0.5625 / 1.8, about 0.31. Shadow
// layer i belongs to directional light i, so lights with shadows must come first. windows()
// darkens base through its inout argument and therefore runs before base is multiplied by light.
// With fog density 0.01 at distance 100, surfaces keep 0.5 of their colour and glowing parts about
// 0.71.
inline const char* kSceneFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform vec3 uHighlight;
uniform vec3 uFill;         // a soft light from the eye (characters)
uniform float uRimScale;    // the rim's strength on this draw
uniform vec3 uCamPos;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;  // per unit, in powers of two
uniform vec3 uRimColor;
uniform float uRim;
#if DIR_LIGHTS > 0
uniform vec3 uDirToLight[DIR_LIGHTS];
uniform vec3 uDirColor[DIR_LIGHTS];
#endif
#if SHADOWS > 0
in vec3 vShadow[SHADOWS];
uniform sampler2DArrayShadow uShadows;
uniform float uShadowStep;
#endif
#if PIXEL_LIGHTS > 0
uniform vec3 uPPos[PIXEL_LIGHTS];
uniform vec3 uPColor[PIXEL_LIGHTS];
uniform float uPInvRange2[PIXEL_LIGHTS];
#endif
#if VERTEX_LIGHTS > 0
in vec3 vVertexLight;
#endif
#if PATTERN_TAPS > 0
uniform sampler2D uPattern;
uniform float uPatternScale;
#endif
#if WINDOWS > 0
in vec3 vLocal;
in vec3 vLocalN;
uniform vec3 uHalfSize;     // half the box
uniform vec2 uWindowCell;
uniform vec2 uWindowPane;
uniform float uWindowLit;
uniform vec3 uWindowColor;  // linear
uniform float uWindowSeed;

// A hash of multiplies and adds (sine costs far more in software).
float windowHash(vec2 c) {
  vec3 p = fract(vec3(c.xyx + uWindowSeed * 1.618) * 0.1031);
  p += dot(p, p.yzx + 33.33);
  return fract((p.x + p.y) * p.z);
}

// The window grid of a side face: darkens `base` on the panes and returns
// the light the lit panes give off (with a faint glow round them when
// WINDOW_GLOW is set).
vec3 windows(inout vec3 base) {
  if (abs(vLocalN.y) > 0.5) return vec3(0.0);
  bool front = abs(vLocalN.z) > 0.5;
  vec2 hs = vec2(front ? uHalfSize.x : uHalfSize.z, uHalfSize.y);
  vec2 p = vec2(front ? vLocal.x : vLocal.z, vLocal.y) + hs;
  vec2 n = floor(2.0 * hs / uWindowCell);
  vec2 q = (p - (2.0 * hs - n * uWindowCell) * 0.5) / uWindowCell;
  vec2 cell = floor(q);
  if (any(lessThan(cell, vec2(0.0))) || any(greaterThanEqual(cell, n))) return vec3(0.0);
  vec2 d = abs(q - cell - 0.5) * 2.0 / uWindowPane;  // below 1 on the pane
  float m = max(d.x, d.y);
  float aa = max(fwidth(m), 1e-4);
  float pane = 1.0 - smoothstep(1.0 - aa, 1.0 + aa, m);
  // The face's key is rounded: an interpolated normal wobbles in its last bits.
  float r = windowHash(cell + floor(dot(vLocalN, vec3(31.0, 0.0, 57.0)) + 0.5));
  float lit = step(r, uWindowLit);
  // Some rooms have the television on: a colder light.
  vec3 tint = fract(r * 7.31) < 0.22 ? vec3(0.45, 0.6, 1.0) : vec3(1.0);
  float level = 0.55 + 0.9 * fract(r * 13.7);
  // A lit pane is brighter at the bottom (the room's lamp), a dark one shows a little sky.
  float shade = mix(0.8, 1.15, q.y - cell.y);
  base = mix(base, vec3(0.012, 0.014, 0.02), pane * (1.0 - lit));
  vec3 glow = uWindowColor * tint * level;
  vec3 e = glow * (pane * lit * shade);
#if WINDOW_GLOW > 0
  float halo = clamp(1.0 - (m - 1.0) * 1.6, 0.0, 1.0);
  e += glow * (lit * (1.0 - pane) * halo * halo * 0.22);
#endif
  return e;
}
#endif

vec3 finish(vec3 c);

#if SHADOWS > 0
#ifdef SHADOW_BOUNDS
// Without a border colour, what lies outside the map is lit.
float shadowTap(vec4 c) {
  return any(lessThan(c.xy, vec2(0.0))) || any(greaterThan(c.xy, vec2(1.0))) ? 1.0 : texture(uShadows, c);
}
#else
float shadowTap(vec4 c) { return texture(uShadows, c); }
#endif
// Percentage-closer filtering: four taps of the hardware's bilinear
// comparison, a smooth tent over about four texels.
float shadowAt(int idx) {
  vec3 p = vShadow[idx];
  float s = uShadowStep;
  float l = float(idx);
  float sum = shadowTap(vec4(p.x - s, p.y - s, l, p.z)) + shadowTap(vec4(p.x + s, p.y - s, l, p.z)) +
              shadowTap(vec4(p.x - s, p.y + s, l, p.z)) + shadowTap(vec4(p.x + s, p.y + s, l, p.z));
  return p.z >= 1.0 ? 1.0 : sum * 0.25;
}
#if SHADOW_TAPS == 1
float shadowAt1(int idx) {
  vec3 p = vShadow[idx];
  return p.z >= 1.0 ? 1.0 : shadowTap(vec4(p.xy, float(idx), p.z));
}
#define SHADOW_AT shadowAt1
#else
#define SHADOW_AT shadowAt
#endif
#endif

float pow8(float x) { x *= x; x *= x; return x * x; }

void main() {
  vec3 N = normalize(vNormal);
  if (!gl_FrontFacing) N = -N;
  vec3 toCam = uCamPos - vWorld;
  float dist2 = dot(toCam, toCam);
  float invDist = inversesqrt(max(dist2, 1e-8));
  float dist = dist2 * invDist;
  vec3 V = toCam * invDist;
  vec3 base = uColor.rgb * vColor.rgb;
#if PATTERN_TAPS == 1
  base *= texture(uPattern, vUv / uPatternScale).rgb * 1.6;
#elif PATTERN_TAPS > 1
  {
    // Anisotropic filtering in the shader: probes along the long axis of the
    // pixel's footprint, each filtered for the short axis.
    vec2 uv = vUv / uPatternScale;
    vec2 dx = dFdx(uv), dy = dFdy(uv);
    bool xLong = dot(dx, dx) > dot(dy, dy);
    vec2 major = xLong ? dx : dy;
    vec2 minor = xLong ? dy : dx;
    vec2 g = major * (1.0 / float(PATTERN_TAPS));
    vec3 t = vec3(0.0);
    for (int k = 0; k < PATTERN_TAPS; ++k)
      t += textureGrad(uPattern, uv + major * ((float(k) + 0.5) / float(PATTERN_TAPS) - 0.5), g, minor).rgb;
    base *= t * (1.6 / float(PATTERN_TAPS));
  }
#endif

  // Hemisphere ambient: a little more from above.
  vec3 light = uAmbient * (0.55 + 0.45 * N.y);
  vec3 shine = vec3(0.0);
#if DIR_LIGHTS > 0
  for (int i = 0; i < DIR_LIGHTS; ++i) {
    vec3 L = uDirToLight[i];
    float ndl = max(dot(N, L), 0.0);
    float sh = 1.0;
#if SHADOWS > 0
    if (i < SHADOWS) sh = SHADOW_AT(i);
#endif
    light += uDirColor[i] * ndl * sh;
    float nh = max(dot(N, normalize(L + V)), 0.0);
    float s8 = pow8(nh);
    shine += uDirColor[i] * (s8 * s8 * s8 * s8 * s8) * 0.12 * sh * step(0.0001, ndl);
  }
#endif
#if PIXEL_LIGHTS > 0
  for (int i = 0; i < PIXEL_LIGHTS; ++i) {
    vec3 Lv = uPPos[i] - vWorld;
    float d2 = dot(Lv, Lv);
    vec3 L = Lv * inversesqrt(max(d2, 1e-8));
    float x = clamp(1.0 - d2 * uPInvRange2[i], 0.0, 1.0);
    float a = x * x / (1.0 + 0.2 * d2);
    float ndl = max(dot(N, L), 0.0);
    light += uPColor[i] * a * ndl;
    float nh = max(dot(N, normalize(L + V)), 0.0);
    float s8 = pow8(nh);
    shine += uPColor[i] * (a * s8 * s8 * s8 * 0.2 * step(0.0001, ndl));
  }
#endif
#if VERTEX_LIGHTS > 0
  light += vVertexLight;
#endif
  light += uFill * (0.35 + 0.65 * max(dot(N, V), 0.0));
  vec3 glowing = uEmissive;
#if WINDOWS > 0
  glowing += windows(base);
#endif
  vec3 c = base * light + shine;
  // Rim: a cold back light along the silhouettes.
  // Only on sides turned from the eye (silhouettes), not on floors seen at a grazing angle.
  float e = 1.0 - max(dot(N, V), 0.0);
  c += uRimColor * (e * e * e * (1.0 - abs(N.y)) * uRim * uRimScale * 0.5);
  c += uHighlight * (0.3 + 1.2 * e * e);
  // Light sources show through the fog further than lit surfaces do.
  float seen = exp2(-uFogDensity * dist);
  c = mix(uFogColor, c, seen) + glowing * sqrt(seen);
  fragColor = vec4(finish(c), uColor.a * vColor.a);
}
)";

inline const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightMvp;
void main() { gl_Position = uLightMvp * vec4(aPos, 1.0); }
)";

// Empty because a shadow map needs only depth, which the pipeline writes from gl_Position without
// help. The stage still has to exist, since an OpenGL ES program does not link without a fragment
// shader. Neither colour nor alpha is read, so whatever is drawn with this program casts a solid
// shadow however transparent it looks in the scene. A discard added here for cut-out shapes would
// need texture coordinates passed on by kShadowVs, and could cost the GPU its early depth test.
inline const char* kShadowFs = R"(#version 330 core
void main() {}
)";

}  // namespace te::shaders
