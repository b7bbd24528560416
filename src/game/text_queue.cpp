#include "game/text_queue.h"

#include <cstring>

namespace bb {

void clear_text_queue(TextQueueState& queue) {
    queue.Count = 0;
    queue.Log.Used = 0;
    queue.Log.Count = 0;
}

static void log_text(QueuedTextLog& log, const char* text) {
    size_t n = std::strlen(text) + 1;
    if (log.Count >= 64 || static_cast<size_t>(log.Used) + n > sizeof log.Pool) return;
    std::memcpy(log.Pool + log.Used, text, n);
    log.Offsets[log.Count++] = log.Used;
    log.Used += static_cast<int32_t>(n);
}

// The wobble's phases depend on the tick only: a text makes them once.
struct TextPhases {
    float A, B;
};

static TextPhases text_phases(const TextFrame& frame) {
    float t = frame.Tick * 0.02f;
    return TextPhases{1.1f * (float_cos(1.37f * t) + t), float_sin(1.77f * t) + t};
}

static Vec3 phased_point_to_world(const TextFrame& frame, TextPhases phases, float x, float y) {
    float a = phases.A, b = phases.B;
    Vec3 p = {x, y, 1.0f};
    Vec3 w = vec3_normalized(p);
    w.z = 1.0f;
    for (int i = 0; i < 3; i++) {
        w.x = w.x + 0.004f * float_sin(10.0f * w.y + b);
        w.y = w.y + 0.004f * float_cos(10.0f * w.x + a);
    }
    return vec3_add(frame.CameraPosition,
                    mat3_transpose_mul_vec(vec3_add(p, w), frame.CameraMatrix));
}

// Each point's wobble is a chain of six dependent sines and cosines; four
// points go through theirs side by side, each with its own operations in
// its own order, so the processor overlaps the chains.
static void phased_points_to_world(const TextFrame& frame, TextPhases phases, const float* xs,
                                   const float* ys, Vec3* out, int count) {
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        Vec3 p[4], w[4];
        for (int k = 0; k < 4; k++) {
            p[k] = Vec3{xs[i + k], ys[i + k], 1.0f};
            w[k] = vec3_normalized(p[k]);
            w[k].z = 1.0f;
        }
        for (int round = 0; round < 3; round++) {
            for (int k = 0; k < 4; k++)
                w[k].x = w[k].x + 0.004f * float_sin(10.0f * w[k].y + phases.B);
            for (int k = 0; k < 4; k++)
                w[k].y = w[k].y + 0.004f * float_cos(10.0f * w[k].x + phases.A);
        }
        for (int k = 0; k < 4; k++)
            out[i + k] = vec3_add(frame.CameraPosition,
                                  mat3_transpose_mul_vec(vec3_add(p[k], w[k]), frame.CameraMatrix));
    }
    for (; i < count; i++) out[i] = phased_point_to_world(frame, phases, xs[i], ys[i]);
}

Vec3 text_point_to_world(const TextFrame& frame, float x, float y) {
    return phased_point_to_world(frame, text_phases(frame), x, y);
}

static void push_vertex(TextQueueState& queue, Vec3 p, uint32_t colour, float u, float v) {
    queue.Vertices[queue.Count++] = TextVertex{p.x, p.y, p.z, colour, u, v};
}

void draw_text(TextQueueState& queue, const TextFrame& frame, float x, float y, const char* text,
               uint32_t colour) {
    log_text(queue.Log, text);
    Vec3 o = mat3_transpose_mul_vec(Vec3{0.004f, 0.004f, 0.0f}, frame.CameraMatrix);
    uint32_t black = colour & 0xFF000000u;
    TextPhases phases = text_phases(frame);
    // Every glyph takes 18 vertices: those that fit are known before any is made.
    int room = (MaxTextVertices - queue.Count) / 18;
    float pen_x = x, pen_y = y;
    // A glyph's left corners are the right ones of the glyph before it on
    // the same line: the pen moves by the same sum.
    bool carried = false;
    Vec3 next_tl = {}, next_bl = {};
    const char* c = text;
    // A batch of glyphs: their pen positions and corners first, then their quads.
    constexpr int Batch = 16;
    while (*c && room > 0) {
        const char* glyph[Batch];
        bool glyph_carried[Batch];
        float xs[4 * Batch], ys[4 * Batch];
        int points = 0, glyphs = 0;
        while (*c && room > 0 && glyphs < Batch) {
            glyph[glyphs] = c;
            glyph_carried[glyphs] = carried;
            if (!carried) {
                xs[points] = pen_x, ys[points++] = pen_y;
                xs[points] = pen_x, ys[points++] = pen_y - 0.038f;
            }
            xs[points] = pen_x + 0.025f, ys[points++] = pen_y;
            xs[points] = pen_x + 0.025f, ys[points++] = pen_y - 0.038f;
            glyphs++;
            room--;
            if (c[1] == '\n') {
                pen_x = x;
                pen_y -= 0.038f;
                c++;
                carried = false;
            } else {
                pen_x += 0.025f;
                carried = true;
            }
            c++;
        }
        Vec3 corner[4 * Batch];
        phased_points_to_world(frame, phases, xs, ys, corner, points);
        const Vec3* next_corner = corner;
        for (int g = 0; g < glyphs; g++) {
            Vec3 tl, bl;
            if (glyph_carried[g]) {
                tl = next_tl;
                bl = next_bl;
            } else {
                tl = *next_corner++;
                bl = *next_corner++;
            }
            Vec3 tr = *next_corner++;
            Vec3 br = *next_corner++;
            next_tl = tr;
            next_bl = br;
            // Codes from 128 up are negative as signed bytes: their rows are negative.
            int code = static_cast<signed char>(*glyph[g]);
            float cu = (code & 15) * 0.0625f, cv = (code / 16) * 0.0625f;
            float u1 = cu + 0.0625f, v1 = cv + 0.0625f;
            const Vec3 shifts[3] = {vec3_negate(o), o, Vec3{0, 0, 0}};
            for (int layer = 0; layer < 3; layer++) {
                Vec3 s = shifts[layer];
                uint32_t col = layer == 2 ? colour : black;
                push_vertex(queue, vec3_add(tl, s), col, cu, cv);
                push_vertex(queue, vec3_add(tr, s), col, u1, cv);
                push_vertex(queue, vec3_add(bl, s), col, cu, v1);
                push_vertex(queue, vec3_add(tr, s), col, u1, cv);
                push_vertex(queue, vec3_add(br, s), col, u1, v1);
                push_vertex(queue, vec3_add(bl, s), col, cu, v1);
            }
        }
    }
}

} // namespace bb
