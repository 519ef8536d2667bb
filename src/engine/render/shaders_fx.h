/*
 * Two shader pairs held as strings. In both, the vertex stage works out fog and colour, and the
 * fragment stage only shapes the brightness over the quad. Names and types of the varyings must
 * agree within a pair, or the program will not link.
 */
#pragma once
// GLSL 3.30 sources of the effects drawn over the scene: the glows (halos
// and light cones, additive) and the particles (premultiplied alpha, so
// additive and see-through particles share one draw). Both write display
// colours onto the finished scene.

namespace te::shaders {

// Glows fade with the square root of the fog factor, so they reach farther than surfaces would.
// With density 0.1 at distance 20, exp2(-2) is 0.25 and the glow keeps 0.5.
inline const char* kGlowVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;  // linear rgb, kind (0 halo, 1 cone)
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform float uFogDensity;
out vec2 vUv;
out vec3 vColor;
flat out float vKind;
void main() {
  vUv = aUv;
  vKind = aColor.a;
  vColor = aColor.rgb * sqrt(exp2(-uFogDensity * length(aPos - uCamPos)));
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// A halo falls to zero at radius 1, which hides the quad's edges. Halfway down a cone's axis, a is
// 0.5 * 0.5 * 0.22 = 0.055. The max on vUv.y avoids a division by zero at the lamp.
inline const char* kGlowFs = R"(#version 330 core
in vec2 vUv;
in vec3 vColor;
flat in float vKind;
out vec4 fragColor;
void main() {
  float a;
  if (vKind < 0.5) {
    float r2 = dot(vUv, vUv);
    a = (0.55 * exp(-r2 * 5.0) + 0.6 * exp(-r2 * 40.0)) * clamp(1.0 - r2, 0.0, 1.0);
  } else {
    // Across the cone (its width at that height) and along it from the lamp down.
    float across = abs(vUv.x) / max(vUv.y, 1e-3);
    float along = vUv.y;
    float fall = 1.0 - along;
    a = (1.0 - smoothstep(0.0, 1.0, across)) * fall * fall * smoothstep(0.0, 0.12, along) * 0.22;
  }
  vec3 c = vColor * a;
  // Added in display space: a square root is close to the display curve for these small values.
  fragColor = vec4(sqrt(max(c, 0.0)) * 0.6, 0.0);
}
)";

// Vertex ids 0 to 3 give the four corners. A streak of 1 with size 0.2 gets half width 0.1 and
// half length 0.6. When the streak points at the camera the cross product vanishes, so uCamRight
// stands in for the side.
inline const char* kParticleVs = R"(#version 330 core
layout(location = 0) in vec4 aCentre;   // xyz, size
layout(location = 1) in vec4 aColor;    // linear rgb, alpha
layout(location = 2) in vec4 aStretch;  // world streak, additive flag
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform float uFogDensity;
uniform vec3 uFogColor;
out vec2 vCorner;
out vec4 vColor;  // premultiplied display colour; alpha 0 adds
void main() {
  vec2 c = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1) * 2.0 - 1.0;
  vCorner = c;
  float hw = aCentre.w * 0.5;
  vec3 p = aCentre.xyz;
  float sl = length(aStretch.xyz);
  vec3 w;
  if (sl > 1e-5) {
    vec3 along = aStretch.xyz / sl;
    vec3 side = cross(along, normalize(uCamPos - p));
    float s2 = dot(side, side);
    side = s2 > 1e-8 ? side * inversesqrt(s2) : uCamRight;
    w = p + side * (c.x * hw) + along * (c.y * (hw + 0.5 * sl));
  } else {
    w = p + (uCamRight * c.x + uCamUp * c.y) * hw;
  }
  float seen = exp2(-uFogDensity * length(p - uCamPos));
  // Display colours once per particle (a square root is near the display
  // curve), so the fragments only shape and blend.
  if (aStretch.w > 0.5) {
    vColor = vec4(sqrt(max(aColor.rgb * aColor.a * sqrt(seen), 0.0)), 0.0);
  } else {
    vColor = vec4(sqrt(max(mix(uFogColor, aColor.rgb, seen), 0.0)) * aColor.a, aColor.a);
  }
  gl_Position = uViewProj * vec4(w, 1.0);
}
)";

// Scaling all four channels alike keeps the colour premultiplied. At half radius the factor is
// 0.75 squared, about 0.56.
inline const char* kParticleFs = R"(#version 330 core
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float s = clamp(1.0 - dot(vCorner, vCorner), 0.0, 1.0);
  fragColor = vColor * (s * s);
}
)";

}  // namespace te::shaders
