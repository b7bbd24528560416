/*
 * Draws the world lit one light at a time with stencil shadow volumes, then multiplies in the
 * colour textures. For each light, draw_scene builds the geometry, copy_light_geometry puts the
 * shadow triangles and the sorted lit triangles into the two vertex buffers, and draw_light runs a
 * base pass, the volume passes and an additive light pass. Render states set by one pass carry
 * into the next, so the order of calls and state changes matters. Blending turned on by the first
 * light stays on for the later lights and for the colour pass.
 */
#include "render/draw_scene.h"

#include "game/scene_fade.h"
#include "game/world.h"
#include "render/gfx.h"
#include "render/renderer.h"
#include "render/scene_geometry.h"
#include "render/texture_slots.h"

#include <cstring>

namespace bb {

constexpr uint32_t AmbientColour = 0x203040;
// Front faces in front of a surface raise 8 to 9 and back faces in front lower it again, so an
// unshadowed surface ends at 8 and passes 8 >= stored; a surface whose volume's back face is
// hidden behind it stays at 9 and gets no light.
constexpr uint32_t ShadowStencil = 8; // a surface's stencil value before the volumes

static void set_stage(int stage, GfxStageOp op, GfxStageArg arg1, GfxStageArg arg2) {
    gfx_set_texture_stage_state(stage, GfxColourOp, op);
    gfx_set_texture_stage_state(stage, GfxColourArg1, arg1);
    gfx_set_texture_stage_state(stage, GfxColourArg2, arg2);
}

static void set_stencil_ops(GfxStencilOp pass, GfxStencilOp fail, GfxStencilOp depth_fail) {
    gfx_set_render_state(GfxStencilPass, pass);
    gfx_set_render_state(GfxStencilFail, fail);
    gfx_set_render_state(GfxStencilZFail, depth_fail);
}

static void copy_light_geometry() {
    const LightGeometry& g = Renderer.FrameGeometry;
    if (g.ShadowCount > 0) {
        int bytes = g.ShadowCount * 3 * static_cast<int>(sizeof(ShadowVertex));
        if (void* p = gfx_lock_vertex_buffer(Renderer.ShadowVertexBuffer, bytes)) {
            std::memcpy(p, g.Shadow, static_cast<size_t>(bytes));
            gfx_unlock_vertex_buffer(Renderer.ShadowVertexBuffer);
        }
    }
    // Sizes are in vertices, three per triangle. sort_lit_triangles writes straight into the
    // locked buffer, so each texture index's triangles lie together.
    int bytes = g.LitCount * 3 * static_cast<int>(sizeof(LitVertex));
    if (void* p = gfx_lock_vertex_buffer(Renderer.LitVertexBuffer, bytes)) {
        sort_lit_triangles(static_cast<LitVertex*>(p));
        gfx_unlock_vertex_buffer(Renderer.LitVertexBuffer);
    }
}

// Each texture index's range of the sorted lit triangles with its slot.
static void draw_by_texture_index(int slot_offset) {
    const LightGeometry& g = Renderer.FrameGeometry;
    for (int m = 0; m < TextureIndexCount; m++) {
        if (g.TextureCounts[m] == 0) continue;
        // Each index has two slots: the light pass uses 2m and the colour pass 2m + 1, so index 2
        // uses slots 4 and 5.
        gfx_set_texture(0, texture_slot(2 * m + slot_offset));
        gfx_draw_primitive(g.TextureFirst[m] * 3, g.TextureCounts[m]);
    }
}

static void draw_light(bool first) {
    const LightGeometry& g = Renderer.FrameGeometry;
    bool shadows = Renderer.ShadowsOn != 0;
    gfx_set_vertex_format(GfxXyzDiffuseTex1);
    gfx_set_stream_source(Renderer.LitVertexBuffer);

    if (shadows || first) {
        set_stage(0, GfxOpSelectArg1, GfxArgTextureFactor, GfxArgCurrent);
        set_stage(1, GfxOpDisable, GfxArgCurrent, GfxArgCurrent);
        if (shadows) {
            gfx_set_render_state(GfxStencilEnable, 1);
            gfx_set_render_state(GfxStencilRef, ShadowStencil);
            gfx_set_render_state(GfxStencilFunc, GfxCompareAlways);
            // Every outcome writes 8, so every drawn surface starts the volume passes at the same
            // value.
            set_stencil_ops(GfxStencilReplace, GfxStencilReplace, GfxStencilReplace);
        }
        // The first light lays down the ambient colour and the depth values with blending off.
        // Later lights write black, which adds nothing under the first light's one-plus-one
        // blending, so only their stencil reset counts.
        gfx_set_render_state(GfxTextureFactor, first ? AmbientColour : 0);
        gfx_set_render_state(GfxZWriteEnable, first ? 1 : 0);
        if (first) gfx_set_render_state(GfxAlphaBlendEnable, 0);
        gfx_set_texture(0, 0);
        gfx_draw_primitive(0, g.LitCount);
    }

    gfx_set_render_state(GfxZWriteEnable, 0);
    // The volumes touch only the stencil, with no colour and no depth written.
    gfx_set_render_state(GfxColourWriteEnable, 0);
    gfx_set_render_state(GfxStencilEnable, 1);
    gfx_set_render_state(GfxTwoSidedStencil, 0);
    gfx_set_render_state(GfxStencilRef, ShadowStencil);
    gfx_set_render_state(GfxStencilFunc, GfxCompareAlways);
    if (shadows && g.ShadowCount > 0) {
        // Volumes are wound counter-clockwise seen from outside: the faces
        // towards the eye count up, the far ones down.
        gfx_set_vertex_format(GfxXyz);
        gfx_set_stream_source(Renderer.ShadowVertexBuffer);
        gfx_set_render_state(GfxCullMode, GfxCullClockwise);
        set_stencil_ops(GfxStencilIncrement, GfxStencilIncrement, GfxStencilKeep);
        gfx_draw_primitive(0, g.ShadowCount);
        gfx_set_render_state(GfxCullMode, GfxCullCounterClockwise);
        set_stencil_ops(GfxStencilDecrement, GfxStencilDecrement, GfxStencilKeep);
        gfx_draw_primitive(0, g.ShadowCount);
        // The light pass below reads the lit buffer again.
        gfx_set_vertex_format(GfxXyzDiffuseTex1);
        gfx_set_stream_source(Renderer.LitVertexBuffer);
    }
    gfx_set_render_state(GfxColourWriteEnable, 0xF);

    if (first) {
        // One-plus-one blending adds each later light to the first; nothing in this file turns it
        // off before the colour pass.
        gfx_set_render_state(GfxAlphaBlendEnable, 1);
        gfx_set_render_state(GfxSrcBlend, GfxBlendOne);
        gfx_set_render_state(GfxDestBlend, GfxBlendOne);
    }

    if (shadows) {
        gfx_set_render_state(GfxStencilEnable, 1);
        gfx_set_render_state(GfxStencilRef, ShadowStencil);
        gfx_set_render_state(GfxStencilFunc, GfxCompareGreaterEqual);
        set_stencil_ops(GfxStencilKeep, GfxStencilKeep, GfxStencilKeep);
    }
    // Stage 0 takes the dot product of the texture and vertex colours, and stage 1 scales it by
    // the light colour.
    set_stage(0, GfxOpDotProduct3, GfxArgTexture, GfxArgDiffuse);
    set_stage(1, GfxOpModulate, GfxArgCurrent, GfxArgTextureFactor);
    gfx_set_render_state(GfxTextureFactor, Renderer.LightColour);
    draw_by_texture_index(0);

    // Depth writes go back on and the stencil off for whatever is drawn after this light.
    gfx_set_render_state(GfxZWriteEnable, 1);
    gfx_set_render_state(GfxStencilEnable, 0);
}

void draw_scene(const World& world) {
    // With no lights nothing is drawn, not even the colour pass.
    if (Renderer.Lights.Count <= 0) return;
    for (int i = 0; i < Renderer.Lights.Count; i++) {
        Renderer.LightDir = Renderer.Lights.Directions[i];
        // Every light shares one colour; only the direction differs.
        Renderer.LightColour = Renderer.Lights.Colour;
        build_light_geometry(world);
        copy_light_geometry();
        draw_light(i == 0);
    }

    // Colour pass over the last light's triangles: the result is twice the
    // product of the texture colour and the accumulated light.
    gfx_set_vertex_format(GfxXyzDiffuseTex1);
    gfx_set_stream_source(Renderer.LitVertexBuffer);
    // Source times destination plus destination times source gives twice their product: a texture
    // term of 0.5 over light 0.6 ends at 0.6.
    gfx_set_render_state(GfxSrcBlend, GfxBlendDestColour);
    gfx_set_render_state(GfxDestBlend, GfxBlendSrcColour);
    set_stage(0, GfxOpModulate, GfxArgTextureFactor, GfxArgTexture);
    set_stage(1, GfxOpDisable, GfxArgCurrent, GfxArgCurrent);
    gfx_set_render_state(GfxTextureFactor, world.SceneColour);
    draw_by_texture_index(1);
}

} // namespace bb
