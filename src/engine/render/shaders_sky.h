#pragma once
// GLSL 3.30 sources of the sky: drawn where no surface is, with the same
// finish as the scene. SKYLINE_LAYERS (0 to 4) is defined before them.

namespace te::shaders {

inline const char* kSkyVs = R"(#version 330 core
out vec2 vNdc;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline const char* kSkyFs = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
uniform int uSky;           // 0: the plain background colour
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
#if SKYLINE_LAYERS > 0
uniform vec4 uLayer[SKYLINE_LAYERS];       // z, height, variation, width
uniform vec4 uLayerColor[SKYLINE_LAYERS];  // rgb, share of lit windows
uniform float uLayerHaze[SKYLINE_LAYERS];
uniform vec3 uWindowLight;
uniform vec3 uVeil;         // what the distance veils the layers in (the fog)
#endif
vec3 finish(vec3 c);

// Hashes of multiplies and adds only: sine costs far more in software.
float hash1(float p) {
  p = fract(p * 0.1031);
  p *= p + 33.33;
  p *= p + p;
  return fract(p);
}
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

void main() {
  if (uSky == 0) {
    fragColor = vec4(finish(uBackground), 1.0);
    return;
  }
  vec4 a = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec3 d = normalize(a.xyz / a.w - uCamPos);
  float h = d.y;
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

#if SKYLINE_LAYERS > 0
  // Skyline layers far to near: blocks standing on the plane z = layer z.
  vec3 veil = mix(skyAt(h), uVeil, 0.8);
  for (int i = 0; i < SKYLINE_LAYERS; ++i) {
    vec4 L = uLayer[i];
    float t = (L.x - uCamPos.z) / d.z;
    if (d.z <= 0.0 || t <= 0.0) continue;
    vec3 p = uCamPos + d * t;
    float x = p.x / L.w + float(i) * 17.31;
    float cell = floor(x);
    float fx = x - cell;
    float r = hash1(cell + float(i) * 37.0);
    float top = uBase + L.y * (1.0 + L.z * (2.0 * r - 1.0));
    // Some blocks step back at the top, some carry a mast.
    float r2 = hash1(cell * 1.7 + 5.0);
    float stepped = r2 > 0.55 && abs(fx - 0.5) > 0.3 ? L.y * 0.12 : 0.0;
    float mast = r2 > 0.8 && abs(fx - 0.5 + 0.2 * (r - 0.5)) < 0.012 ? L.y * 0.18 : 0.0;
    float roof = top - stepped;
    bool inside = (p.y < roof && fx > 0.035 && fx < 0.965) || (p.y < top + mast && mast > 0.0) || p.y < uBase;
    if (!inside) continue;
    vec3 col = uLayerColor[i].rgb * (p.y < uBase ? 0.6 : 1.0);
    // Windows: a grid of a fixed apparent size, lit here and there.
    float cw = (L.x - uCamPos.z) * 0.012;
    vec2 wq = vec2(p.x / cw, (p.y - uBase) / (cw * 1.7));
    vec2 wc = floor(wq);
    vec2 wf = wq - wc;
    float lit = step(hash2(wc + float(i) * 13.0), uLayerColor[i].a) * step(0.3, wf.x) * step(wf.x, 0.7) *
                step(0.3, wf.y) * step(wf.y, 0.75) * step(p.y, roof - cw * 1.7) * step(uBase, p.y);
    c = mix(col, veil, uLayerHaze[i]);
    // Lit windows show through the veil better than the walls.
    c += uWindowLight * lit * (0.6 + 0.6 * hash2(wc + 0.5)) * (1.0 - 0.7 * uLayerHaze[i]);
  }
#endif
  fragColor = vec4(finish(c), 1.0);
}
)";

}  // namespace te::shaders
