/*
 * Turns a back buffer size into the fixed perspective and the click-ray constants, and copies them
 * into the shared Renderer record. projection_for_drawable decides whether the window aspect
 * applies, projection_for_display derives the tangents and ray scales, and use_projection
 * publishes the result; resize_projection chains them and ignores empty sizes. The matrix builders
 * and project_to_pixel read only their arguments.
 */
#include "render/projection.h"
#include "render/renderer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace bb {

static float float_from_bits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

constexpr float WindowedAspect = std::bit_cast<float>(0x3FAAA993u);

Projection projection_for_display(int display_width, int display_height, bool windowed) {
    Projection p;
    p.Width = display_width;
    p.Height = display_height;
    // A zero or negative side falls back to 1024 by 768, avoiding a division by zero.
    if (display_width <= 0 || display_height <= 0) {
        p.Width = 1024;
        p.Height = 768;
    }
    p.Aspect =
        windowed ? WindowedAspect : static_cast<float>(p.Width) / static_cast<float>(p.Height);
    // 37.5 degrees: half of a 75-degree horizontal field of view.
    p.Tx = static_cast<float>(std::tan(0.6544984877109528));
    // At 1024 by 768 full screen Ty is 0.767 / 1.333 = 0.575, above the floor; at 16:9 it would be
    // 0.432, so Ty becomes 0.55 and Tx widens to 0.978.
    p.Ty = p.Tx / p.Aspect;
    // On wide screens the vertical field keeps its minimum and the horizontal one widens.
    if (p.Ty < 0.55f) {
        p.Ty = 0.55f;
        p.Tx = p.Aspect * 0.55f;
    }
    // NOTE: from the back buffer's size, not the chosen mode's: a window's mode
    // is 0 by 0, which would make the scales infinite.
    p.RayOffsetX = static_cast<float>(-p.Width) / 2.0f;
    p.RayOffsetY = static_cast<float>(-p.Height) / 2.0f;
    p.RayScaleX = 2.0f * p.Tx / static_cast<float>(p.Width);
    p.RayScaleY = 2.0f * p.Ty / static_cast<float>(p.Height);
    return p;
}

Projection projection_for_drawable(int width, int height, bool windowed) {
    // Multiplied in 64 bits so large sizes cannot overflow; 1024 by 768 gives 3072 on both sides
    // and keeps the window aspect.
    bool four_by_three = static_cast<int64_t>(width) * 3 == static_cast<int64_t>(height) * 4;
    return projection_for_display(width, height, windowed && four_by_three);
}

void use_projection(const Projection& p) {
    Renderer.CurrentProjection = p;
    Renderer.Aspect = p.Aspect;
    Renderer.RayOffsetX = p.RayOffsetX;
    Renderer.RayOffsetY = p.RayOffsetY;
    Renderer.RayScaleX = p.RayScaleX;
    Renderer.RayScaleY = p.RayScaleY;
}

void resize_projection(int width, int height, bool windowed) {
    if (width <= 0 || height <= 0) return;
    use_projection(projection_for_drawable(width, height, windowed));
}

void projection_matrix(float tx, float ty, float out[16]) {
    std::memset(out, 0, 16 * sizeof(float));
    out[0] = 1.0f / tx;
    out[5] = 1.0f / ty;
    out[10] = float_from_bits(0x3F8000D2u); // q = 1.0000250
    out[11] = 1.0f;
    out[14] = float_from_bits(0xBDCCCE1Du); // -p = -0.1000025
}

void view_matrix(const Mat3& view, Vec3 position, float out[16]) {
    const float* m = view.m;
    Vec3 v = mat3_mul_vec(view, position);
    const float rows[16] = {m[0], m[3], m[6], 0, m[1], m[4], m[7], 0,
                            m[2], m[5], m[8], 0, -v.x, -v.y, -v.z, 1};
    std::memcpy(out, rows, sizeof rows);
}

bool project_to_pixel(const Projection& projection, const Mat3& view, Vec3 position, Vec3 world,
                      float& px, float& py, float& depth) {
    Vec3 c = mat3_mul_vec(view, vec3_sub(world, position));
    // Points on or behind the eye plane are refused before dividing by c.z.
    if (c.z <= 0.0f) return false;
    float x = c.x / (projection.Tx * c.z);
    float y = c.y / (projection.Ty * c.z);
    float proj[16];
    projection_matrix(projection.Tx, projection.Ty, proj);
    // Same third column as projection_matrix, so depth is q - p / z after the divide.
    depth = (proj[10] * c.z + proj[14]) / c.z;
    px = (x + 1.0f) * 0.5f * static_cast<float>(projection.Width);
    // y is negated because pixel rows grow downwards while camera y points up.
    py = (1.0f - y) * 0.5f * static_cast<float>(projection.Height);
    return true;
}

} // namespace bb
