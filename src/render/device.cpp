/*
 * Brings up the renderer's GL device and keeps its viewport and projection matrix in step with
 * Renderer.CurrentProjection. start_renderer runs create_device, texture_setup, then
 * setup_projection_and_buffers. set_projection_matrix records what was last sent in
 * DeviceProjection, which follow_projection compares against. upload_texture copies pixel rows
 * into a locked texture.
 */
#include "render/device.h"

#include "render/projection.h"
#include "render/renderer.h"
#include "render/texture_setup.h"

#include <cstring>

namespace bb {

// The projection the viewport and the matrix were last set for.

static void set_projection_matrix(const Projection& p) {
    float matrix[16];
    projection_matrix(p.Tx, p.Ty, matrix);
    gfx_set_projection(matrix);
    Renderer.DeviceProjection = p;
}

bool create_device(std::string& error) {
    // The back buffer is the window's drawable: the chosen mode full screen,
    // the window's size (in pixels, on HiDPI too) otherwise.
    int width = 0, height = 0;
    gfx_back_buffer_size(width, height);
    // Before there is a back buffer (0 by 0), the projection comes from the display mode's size
    // instead.
    Renderer.CurrentProjection = width > 0 && height > 0
                            ? projection_for_drawable(width, height, Renderer.Windowed != 0)
                            : projection_for_display(Renderer.DisplayWidth, Renderer.DisplayHeight, Renderer.Windowed != 0);
    Renderer.Aspect = Renderer.CurrentProjection.Aspect;
    if (!gfx_create_device(error)) return false;
    gfx_set_viewport(0, 0, Renderer.CurrentProjection.Width, Renderer.CurrentProjection.Height, 0.0f, 1.0f);
    return true;
}

void setup_projection_and_buffers() {
    use_projection(Renderer.CurrentProjection);
    set_projection_matrix(Renderer.CurrentProjection);
    Renderer.LitVertexBuffer = gfx_create_vertex_buffer(LitVertexBufferBytes);
    Renderer.ShadowVertexBuffer = gfx_create_vertex_buffer(ShadowVertexBufferBytes);
}

void follow_projection() {
    const Projection& p = Renderer.CurrentProjection;
    // A byte comparison of the whole record: any changed field resets the viewport and matrix, and
    // an unchanged record costs nothing.
    if (std::memcmp(&p, &Renderer.DeviceProjection, sizeof p) == 0) return;
    gfx_set_viewport(0, 0, p.Width, p.Height, 0.0f, 1.0f);
    set_projection_matrix(p);
}

bool start_renderer(std::string& error) {
    if (!create_device(error)) return false;
    texture_setup();
    setup_projection_and_buffers();
    return true;
}

GfxTexture upload_texture(const uint32_t* pixels, int w, int h, int levels) {
    // Null pixels or an empty size give 0 without creating anything; a failed lock still returns
    // the texture, with no pixels written.
    if (!pixels || w <= 0 || h <= 0) return 0;
    GfxTexture texture = gfx_create_texture(w, h, levels);
    int pitch = 0;
    uint8_t* bits = gfx_lock_texture(texture, pitch);
    if (!bits) return texture;
    // Source rows are w * 4 bytes apart and destination rows pitch apart; w 256 copies 1024 bytes
    // per row, with offsets computed in 64 bits.
    for (int r = 0; r < h; r++)
        std::memcpy(bits + static_cast<int64_t>(r) * pitch, pixels + static_cast<int64_t>(r) * w,
                    static_cast<size_t>(w) * 4);
    gfx_unlock_texture(texture);
    return texture;
}

} // namespace bb
