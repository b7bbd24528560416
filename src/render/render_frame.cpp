/*
 * Draws and presents one frame: render_frame rebuilds Renderer.Lights from LightCount and calls
 * draw_frame, which brings the device to the current projection, sets fixed states and the camera,
 * clears, and draws the scene and then the text queues. render_frame then optionally reads the
 * back buffer before presenting.
 */
#include "render/render_frame.h"

#include "game/scene_fade.h"
#include "game/world.h"
#include "render/device.h"
#include "render/draw_scene.h"
#include "render/gfx.h"
#include "render/lights.h"
#include "render/projection.h"
#include "render/renderer.h"
#include "render/shell_texts.h"
#include "render/text_pass.h"

namespace bb {

void draw_frame(const World& world) {
    follow_projection();
    gfx_set_render_state(GfxAlphaBlendEnable, 0);
    gfx_set_render_state(GfxLighting, 0);
    gfx_set_render_state(GfxClipping, 1);
    gfx_set_render_state(GfxZEnable, 1);
    gfx_set_render_state(GfxZWriteEnable, 1);
    gfx_set_render_state(GfxCullMode, GfxCullCounterClockwise);
    for (int stage = 0; stage < GfxStageCount; stage++)
        gfx_set_sampler_filters(stage, GfxFilterLinear, GfxFilterLinear, GfxFilterPoint);

    Renderer.ViewMatrix = world.View.Matrix;
    Renderer.ViewPosition = world.View.Position;
    float view[16];
    view_matrix(Renderer.ViewMatrix, Renderer.ViewPosition, view);
    gfx_set_view(view);

    gfx_clear(clear_colour(world.SceneColour), 1.0f, 0);
    gfx_begin_scene();
    draw_scene(world);
    gfx_set_texture(0, 0);
    gfx_set_texture(1, 0);
    // While the controls overlay is shown the world's texts are skipped; the shell queue is drawn
    // last, over everything.
    if (!Renderer.Shell.ControlsShown) draw_text_pass(world.Texts);
    draw_text_pass(Renderer.Shell.Queue);
    gfx_end_scene();
}

void render_frame(const World& world) {
    Renderer.Lights = make_light_set(Renderer.LightCount);
    draw_frame(world);
    if (Renderer.CaptureNextFrame) {
        Renderer.CaptureNextFrame = false;
        const Projection& p = Renderer.CurrentProjection;
        // Width times Height RGBA pixels, four bytes each, sized in size_t before the read.
        Renderer.CapturedFrame.resize(static_cast<size_t>(p.Width) * p.Height * 4);
        gfx_read_back_buffer(p.Width, p.Height, Renderer.CapturedFrame.data());
    }
    gfx_present();
}

} // namespace bb
