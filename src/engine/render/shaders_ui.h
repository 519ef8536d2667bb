/*
 * The UI program stretches a unit quad over a pixel rectangle and fills it by uMode; the upscale
 * pair copies the finished scene to the window with one oversized triangle.
 */
#pragma once
// GLSL 3.30 sources of the UI program: rectangles, ellipses and text.

namespace te::shaders {

// uRect holds two opposite corners in pixels. Pixel (0, 0) maps to (-1, -1), so y counts up from
// the bottom.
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

// Text flips v because TextImage stores its top row first. In round mode, d is 1 on the rim for
// any ellipse, and the brighter ring starts near 0.86.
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

// Brings the scene, drawn at the internal resolution, up to the window's size.
inline const char* kUpscaleVs = R"(#version 330 core
out vec2 vUv;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUv = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

inline const char* kUpscaleFs = R"(#version 330 core
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
void main() { fragColor = vec4(texture(uScene, vUv).rgb, 1.0); }
)";

}  // namespace te::shaders
