/*
 * Draws a queue of text triangles over the frame, with colour from each vertex and alpha from the
 * font atlas times the vertex alpha.
 */
#include "render/text_pass.h"

#include "game/text_queue.h"
#include "render/font_atlas.h"
#include "render/gfx.h"
#include "render/renderer.h"

namespace bb {

void draw_text_pass(const TextQueueState& queue) {
    // Clamped to the vertex array; fewer than three vertices draw nothing, and count / 3 drops a
    // trailing partial triangle.
    int count = queue.Count < MaxTextVertices ? queue.Count : MaxTextVertices;
    if (count < 3) return;
    gfx_set_vertex_format(GfxXyzDiffuseTex1);
    gfx_set_render_state(GfxAlphaBlendEnable, 1);
    gfx_set_render_state(GfxSrcBlend, GfxBlendSrcAlpha);
    gfx_set_render_state(GfxDestBlend, GfxBlendInvSrcAlpha);
    gfx_set_render_state(GfxCullMode, GfxCullNone);
    // No depth test, so texts always show over the scene.
    gfx_set_render_state(GfxZEnable, 0);
    gfx_set_texture_stage_state(0, GfxColourOp, GfxOpSelectArg1);
    gfx_set_texture_stage_state(0, GfxColourArg1, GfxArgDiffuse);
    gfx_set_texture_stage_state(0, GfxAlphaOp, GfxOpModulate);
    gfx_set_texture_stage_state(0, GfxAlphaArg1, GfxArgTexture);
    gfx_set_texture_stage_state(0, GfxAlphaArg2, GfxArgDiffuse);
    gfx_set_texture_stage_state(1, GfxColourOp, GfxOpDisable);
    gfx_set_texture(0, Renderer.FontAtlas);
    static_assert(sizeof(TextVertex) == 24);
    gfx_draw_primitive_up(queue.Vertices, count / 3);
}

} // namespace bb
