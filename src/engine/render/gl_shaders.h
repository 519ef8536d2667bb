#pragma once
// GLSL 3.30 core sources of the renderer's programs.

namespace te::shaders {

inline const char* kSceneVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMat;
uniform mat4 uViewProj;
uniform int uVCount;
uniform vec3 uVPos[4];
uniform vec3 uVColor[4];
uniform float uVRange[4];
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vVertexLight;
float atten(float d, float r) {
  float x = clamp(1.0 - (d * d) / (r * r), 0.0, 1.0);
  return x * x / (1.0 + 0.2 * d * d);
}
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = normalize(uNormalMat * aNormal);
  vUv = aUv;
  vColor = aColor;
  vec3 acc = vec3(0.0);
  for (int i = 0; i < uVCount; ++i) {
    vec3 L = uVPos[i] - w.xyz;
    float d = length(L);
    acc += uVColor[i] * atten(d, uVRange[i]) * max(dot(vNormal, L / max(d, 1e-4)), 0.0);
  }
  vVertexLight = acc;
  gl_Position = uViewProj * w;
}
)";

inline const char* kSceneFs = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vVertexLight;
out vec4 fragColor;
uniform vec4 uColor;
uniform vec3 uEmissive;
uniform vec3 uCamPos;
uniform vec3 uAmbient;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uDirCount;
uniform vec3 uDirDir[4];
uniform vec3 uDirColor[4];
uniform int uDirShadow[4];
#if SHADOWS
uniform sampler2DArrayShadow uShadows;
#endif
uniform mat4 uShadowMat[2];
uniform float uShadowTexel[2];
uniform int uPCount;
uniform vec3 uPPos[8];
uniform vec3 uPColor[8];
uniform float uPRange[8];
uniform vec3 uRimColor;
uniform float uRim;
uniform sampler2D uPattern;
uniform int uHasPattern;
uniform float uPatternScale;

const vec2 kDisk[12] = vec2[](
  vec2(-0.326, -0.406), vec2(-0.840, -0.074), vec2(-0.696, 0.457), vec2(-0.203, 0.621),
  vec2(0.962, -0.195), vec2(0.473, -0.480), vec2(0.519, 0.767), vec2(0.185, -0.893),
  vec2(0.507, 0.064), vec2(0.896, 0.412), vec2(-0.322, -0.933), vec2(-0.792, -0.598));

float atten(float d, float r) {
  float x = clamp(1.0 - (d * d) / (r * r), 0.0, 1.0);
  return x * x / (1.0 + 0.2 * d * d);
}

#if SHADOWS
// Percentage-closer filtering over a rotated disk: soft edges without banding.
float shadowAt(int idx, vec3 N, vec3 L) {
  float texel = uShadowTexel[idx];
  float slope = clamp(1.0 - dot(N, L), 0.0, 1.0);
  vec3 offsetPos = vWorld + N * texel * (1.5 + 2.0 * slope);
  vec4 p = uShadowMat[idx] * vec4(offsetPos, 1.0);
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float angle = 6.2831853 * fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  mat2 rot = mat2(cos(angle), sin(angle), -sin(angle), cos(angle));
  float radius = 2.5;
  float sum = 0.0;
  for (int k = 0; k < 12; ++k) {
    vec2 o = rot * kDisk[k] * radius / float(textureSize(uShadows, 0).x);
    sum += texture(uShadows, vec4(p.xy + o, float(idx), p.z - 0.0005));
  }
  return sum / 12.0;
}
#endif

void main() {
  vec3 N = normalize(vNormal);
  if (!gl_FrontFacing) N = -N;
  vec3 toCam = uCamPos - vWorld;
  float dist = length(toCam);
  vec3 V = toCam / max(dist, 1e-4);
  vec3 base = uColor.rgb * vColor.rgb;
  if (uHasPattern != 0) base *= texture(uPattern, vUv / uPatternScale).rgb * 1.6;

  // Hemisphere ambient: a little more from above.
  vec3 light = uAmbient * (0.55 + 0.45 * N.y);
  vec3 shine = vec3(0.0);
  for (int i = 0; i < uDirCount; ++i) {
    vec3 L = -uDirDir[i];
    float ndl = max(dot(N, L), 0.0);
    if (ndl <= 0.0) continue;
#if SHADOWS
    float sh = uDirShadow[i] >= 0 ? shadowAt(uDirShadow[i], N, L) : 1.0;
#else
    float sh = 1.0;
#endif
    light += uDirColor[i] * ndl * sh;
    vec3 H = normalize(L + V);
    shine += uDirColor[i] * pow(max(dot(N, H), 0.0), 40.0) * 0.12 * sh;
  }
  for (int i = 0; i < uPCount; ++i) {
    vec3 Lv = uPPos[i] - vWorld;
    float d = length(Lv);
    vec3 L = Lv / max(d, 1e-4);
    float a = atten(d, uPRange[i]);
    float ndl = max(dot(N, L), 0.0);
    light += uPColor[i] * a * ndl;
    vec3 H = normalize(L + V);
    shine += uPColor[i] * a * pow(max(dot(N, H), 0.0), 24.0) * 0.2 * step(0.0001, ndl);
  }
  light += vVertexLight;
  vec3 c = base * light + shine + uEmissive;
  // Rim: a cold back light along the silhouettes.
  // Only on sides turned from the eye (silhouettes), not on floors seen at a grazing angle.
  float rim = pow(1.0 - max(dot(N, V), 0.0), 3.0) * (1.0 - abs(N.y));
  c += uRimColor * rim * uRim * 0.5;
  float fog = exp(-uFogDensity * dist);
  c = mix(uFogColor, c, fog);
  fragColor = vec4(c, uColor.a * vColor.a);
}
)";

inline const char* kShadowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uLightMvp;
void main() { gl_Position = uLightMvp * vec4(aPos, 1.0); }
)";

inline const char* kShadowFs = R"(#version 330 core
void main() {}
)";

inline const char* kPostVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline const char* kPostFs = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform float uVignette;
uniform vec2 uSize;
vec3 shoulder(vec3 x) {
  vec3 over = max(x - 0.8, 0.0);
  return min(x, 0.8) + over / (1.0 + over / 0.2);
}
void main() {
  vec3 c = texture(uScene, vUv).rgb;
  c = shoulder(c);
  vec2 q = (vUv - 0.5) * vec2(uSize.x / uSize.y, 1.0);
  float r = length(q) / length(vec2(0.5 * uSize.x / uSize.y, 0.5));
  c *= 1.0 - uVignette * smoothstep(0.3, 1.0, r);
  c = pow(max(c, 0.0), vec3(1.0 / 2.2));
  float n = fract(52.9829189 * fract(dot(gl_FragCoord.xy, vec2(0.06711056, 0.00583715))));
  fragColor = vec4(c + (n - 0.5) / 255.0, 1.0);
}
)";

inline const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aCorner;
uniform vec4 uRect;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
  vec2 p = mix(uRect.xy, uRect.zw, aCorner);
  vUv = aCorner;
  gl_Position = vec4(p / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline const char* kUiFs = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform vec4 uColor;
uniform int uMode;  // 0 square, 1 round, 2 text
uniform vec2 uPx;
uniform sampler2D uTex;
void main() {
  if (uMode == 2) {
    float a = texture(uTex, vec2(vUv.x, 1.0 - vUv.y)).a;
    fragColor = vec4(uColor.rgb, uColor.a * a);
    return;
  }
  if (uMode == 1) {
    vec2 q = (vUv - 0.5) * uPx;
    vec2 radii = 0.5 * uPx;
    float d = length(q / radii);
    float aa = 1.5 / min(radii.x, radii.y);
    float inside = 1.0 - smoothstep(1.0 - aa, 1.0, d);
    float ring = smoothstep(0.86 - aa, 0.86, d) * inside;
    vec3 c = uColor.rgb + ring * 0.35;
    fragColor = vec4(c, uColor.a * inside * (1.0 + ring * 0.6));
    return;
  }
  fragColor = uColor;
}
)";

}  // namespace te::shaders
