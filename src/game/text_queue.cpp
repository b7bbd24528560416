#include "game/text_queue.h"

#include <cstddef>
#include <cstring>

namespace bb {

using namespace wide;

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

// Each point's wobble is a chain of six dependent sines and cosines. Up to
// sixteen points go through theirs side by side, four to a vector, each lane
// with its own point's operations in the scalar order above: the chains of
// four groups of four overlap. A point comes out as x, y, z and a zero.
static void phased_points_to_world(const TextFrame& frame, TextPhases phases, const float* xs,
                                   const float* ys, F4* out, int count) {
    constexpr int Groups = 4;
    const float* m = frame.CameraMatrix.m;
    const F4 none = zero(), one = splat(1.0f), ten = splat(10.0f);
    const F4 step = splat(0.004f);
    const F4 a = splat(phases.A), b = splat(phases.B);
    int i = 0;
    while (count - i >= 4) {
        int n = (count - i) / 4 < Groups ? (count - i) / 4 : Groups;
        F4 x[Groups], y[Groups], wx[Groups], wy[Groups];
        alignas(16) float args[Groups][4], values[Groups][4];
        for (int g = 0; g < n; g++) {
            x[g] = loadu(xs + i + 4 * g);
            y[g] = loadu(ys + i + 4 * g);
            // vec3_normalize of (x, y, 1).
            F4 len2 = (x[g] * x[g] + y[g] * y[g]) + one * one;
            F4 len = sqrt(len2);
            F4 k = and_not(cmp_eq(len, none), one / len);
            wx[g] = x[g] * k;
            wy[g] = y[g] * k;
        }
        for (int round = 0; round < 3; round++) {
            for (int g = 0; g < n; g++)
                store(args[g], ten * wy[g] + b);
            for (int g = 0; g < n; g++) float_sin4(args[g], values[g]);
            for (int g = 0; g < n; g++)
                wx[g] = wx[g] + step * load(values[g]);
            for (int g = 0; g < n; g++)
                store(args[g], ten * wx[g] + a);
            for (int g = 0; g < n; g++) float_cos4(args[g], values[g]);
            for (int g = 0; g < n; g++)
                wy[g] = wy[g] + step * load(values[g]);
        }
        for (int g = 0; g < n; g++) {
            // vec3_add(p, w) with w.z = 1, then mat3_transpose_mul_vec and
            // the camera's position.
            F4 vx = x[g] + wx[g], vy = y[g] + wy[g];
            F4 vz = one + one;
            F4 world[4];
            for (int r = 0; r < 3; r++) {
                F4 t = (splat(m[r]) * vx + splat(m[3 + r]) * vy) + splat(m[6 + r]) * vz;
                world[r] = splat((&frame.CameraPosition.x)[r]) + t;
            }
            world[3] = none;
            transpose(world[0], world[1], world[2], world[3]);
            for (int l = 0; l < 4; l++) out[i + 4 * g + l] = world[l];
        }
        i += 4 * n;
    }
    for (; i < count; i++) {
        Vec3 p = phased_point_to_world(frame, phases, xs[i], ys[i]);
        out[i] = F4(p.x, p.y, p.z, 0.0f);
    }
}

Vec3 text_point_to_world(const TextFrame& frame, float x, float y) {
    return phased_point_to_world(frame, text_phases(frame), x, y);
}

// A corner as the vertex's first four fields: x, y, z and the colour's bits.
// p and s hold x, y, z and a zero.
static inline F4 corner_with_colour(F4 p, F4 s, F4 colour) {
    // The sums of vec3_add, lane by lane; the fourth lane is 0 + 0.
    return (p + s) | colour;
}

static void push_glyph(TextQueueState& queue, char glyph, F4 tl, F4 tr, F4 bl, F4 br, Vec3 o,
                       uint32_t colour, uint32_t black) {
    static_assert(sizeof(TextVertex) == 24 && offsetof(TextVertex, U) == 16);
    // Codes from 128 up are negative as signed bytes: their rows are negative.
    int code = static_cast<signed char>(glyph);
    float cu = (code & 15) * 0.0625f, cv = (code / 16) * 0.0625f;
    float u1 = cu + 0.0625f, v1 = cv + 0.0625f;
    Vec3 minus_o = vec3_negate(o);
    const F4 shifts[3] = {F4(minus_o.x, minus_o.y, minus_o.z, 0.0f), F4(o.x, o.y, o.z, 0.0f),
                          zero()};
    // The six vertices of a layer: tl, tr, bl, tr, br, bl.
    const float uv[6][2] = {{cu, cv}, {u1, cv}, {cu, v1}, {u1, cv}, {u1, v1}, {cu, v1}};
    char* out = reinterpret_cast<char*>(&queue.Vertices[queue.Count]);
    for (int layer = 0; layer < 3; layer++) {
        F4 s = shifts[layer];
        uint32_t col = layer == 2 ? colour : black;
        F4 bits = from_bits(0, 0, 0, static_cast<int32_t>(col));
        const F4 corners[6] = {
            corner_with_colour(tl, s, bits), corner_with_colour(tr, s, bits),
            corner_with_colour(bl, s, bits), corner_with_colour(tr, s, bits),
            corner_with_colour(br, s, bits), corner_with_colour(bl, s, bits)};
        for (int k = 0; k < 6; k++) {
            storeu(reinterpret_cast<float*>(out), corners[k]);
            std::memcpy(out + 16, uv[k], 8);
            out += 24;
        }
    }
    queue.Count += 18;
}

void draw_text(TextQueueState& queue, const TextFrame& frame, float x, float y, const char* text,
               uint32_t colour) {
    log_text(queue.Log, text);
    Vec3 o = mat3_transpose_mul_vec(Vec3{0.004f, 0.004f, 0.0f}, frame.CameraMatrix);
    uint32_t black = colour & 0xFF000000u;
    TextPhases phases = text_phases(frame);
    // Every glyph takes 18 vertices: those that fit are known before any is made.
    int room = (MaxTextVertices - queue.Count) / 18;
    // The corners lie on a grid: column j at x plus 0.025 j and row i at y
    // less 0.038 i, each summed step by step as the pen moves. A glyph's left
    // corners are the right ones of the glyph before it, and a line's bottom
    // corners the top ones of the line below (kept for its first Chunk + 1
    // columns). A point's wobble depends on its place and the frame only, so
    // each is made once. A line is laid out Chunk glyphs at a time.
    constexpr int Chunk = 64;
    F4 above[2][Chunk + 1]; // bottom rows: of the line before, of this line
    int above_count = 0;
    F4 top[Chunk + 1], bottom[Chunk + 1], made[2 * Chunk + 2];
    float xs[2 * Chunk + 2], ys[2 * Chunk + 2], column_x[Chunk + 1];
    int last = 0; // which of above holds the line before
    float pen_y = y;
    const char* c = text;
    while (*c && room > 0) {
        // One line: the characters up to one followed by a line break.
        const char* line = c;
        int n = 0;
        bool line_break = false;
        while (*c && room > 0) {
            n++;
            room--;
            if (c[1] == '\n') {
                c += 2;
                line_break = true;
                break;
            }
            c++;
        }
        float bottom_y = pen_y - 0.038f;
        float pen_x = x;
        F4* below = above[last ^ 1];
        for (int j0 = 0; j0 < n; j0 += Chunk) {
            int m = n - j0 < Chunk ? n - j0 : Chunk;
            column_x[0] = pen_x;
            for (int k = 0; k < m; k++) column_x[k + 1] = column_x[k] + 0.025f;
            int points = 0;
            // Column 0 of a later chunk is the last column of the one before.
            int first = j0 == 0 ? 0 : 1;
            for (int k = first; k <= m; k++)
                if (j0 + k >= above_count) xs[points] = column_x[k], ys[points++] = pen_y;
            for (int k = first; k <= m; k++) xs[points] = column_x[k], ys[points++] = bottom_y;
            phased_points_to_world(frame, phases, xs, ys, made, points);
            const F4* next = made;
            if (first) {
                top[0] = top[Chunk];
                bottom[0] = bottom[Chunk];
            }
            for (int k = first; k <= m; k++)
                top[k] = j0 + k < above_count ? above[last][j0 + k] : *next++;
            for (int k = first; k <= m; k++) bottom[k] = *next++;
            for (int k = 0; k < m; k++)
                push_glyph(queue, line[j0 + k], top[k], top[k + 1], bottom[k], bottom[k + 1], o,
                           colour, black);
            for (int k = 0; k <= m && j0 + k <= Chunk; k++) below[j0 + k] = bottom[k];
            pen_x = column_x[m];
        }
        if (!line_break) break;
        pen_y = bottom_y;
        above_count = (n < Chunk ? n : Chunk) + 1;
        last ^= 1;
    }
}

} // namespace bb
