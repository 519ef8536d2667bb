#pragma once
// The passes of a frame, in the order the renderer runs them (see
// GlRenderer::render). Each draws from the gathered frame into the targets.
#include <cstdint>

#include "engine/render/frame_view.h"

namespace te {

class World;

// Shadow maps of the shadow-casting directional lights (kept while nothing moved).
void shadowPass(GlRenderer::Impl& m, FrameView& f, uint64_t transformWrites);
// The sky's dome (gradient, stars, moon), drawn again only when the view turned.
void skyDomePass(GlRenderer::Impl& m, const FrameView& f);
// Clears the scene target and sets the state the scene passes share.
void beginScenePass(GlRenderer::Impl& m, const FrameView& f);
// Opaque meshes near to far, then the rigs.
void opaquePass(GlRenderer::Impl& m, FrameView& f);
// The skyline's blocks, behind everything the scene drew.
void skylinePass(GlRenderer::Impl& m, const FrameView& f);
// The sky where nothing was drawn: the dome (gradient, haze, stars, moon) or the camera's background.
void skyPass(GlRenderer::Impl& m, const FrameView& f);
// See-through meshes far to near.
void transparentPass(GlRenderer::Impl& m, FrameView& f);
// Every live particle, additive then see-through, in one buffer.
void particlePass(GlRenderer::Impl& m, const FrameView& f);
// Halos round lamps and their light cones, added on top.
void glowPass(GlRenderer::Impl& m, const FrameView& f);
// The UI on the final image at the window's resolution.
void uiPass(GlRenderer::Impl& m, World& w);

// The finish every scene-target program shares (see shaders::kFinishFs).
void setFinishUniforms(Uniforms& u, const GlRenderer::Impl& m, const FrameView& f);

}  // namespace te
