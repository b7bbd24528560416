#include "icon_art.h"

#include <algorithm>
#include <cmath>

namespace bb {

namespace {

// A box of the figure seen from the front, in figure units (the game's: the
// ground at y = 0, up is +y). Axis is the unit direction of its long side.
struct IconBox {
    float X, Y;          // centre
    float AxisX, AxisY;  // unit vector along HalfLong
    float HalfWide, HalfLong;
};

IconBox upright(float x, float y, float half_wide, float half_long) {
    return {x, y, 0, 1, half_wide, half_long};
}

// A limb from one joint to the next, reaching a little past both so that the
// joints show no gap.
IconBox limb(float x0, float y0, float x1, float y1, float half_wide) {
    float dx = x1 - x0, dy = y1 - y0;
    float length = std::sqrt(dx * dx + dy * dy);
    return {(x0 + x1) / 2, (y0 + y1) / 2, dx / length, dy / length, half_wide,
            length / 2 + half_wide * 0.5f};
}

// The wrestler's fifteen boxes with the game's proportions, in a pushing
// crouch, painted back to front.
constexpr int FigureBoxCount = 15;

struct Figure {
    IconBox Boxes[FigureBoxCount];
};

Figure make_figure() {
    Figure f{};
    int n = 0;
    for (float s : {-1.0f, 1.0f}) {
        f.Boxes[n++] = upright(3.4f * s, 0.7f, 1.3f, 0.7f);          // foot
        f.Boxes[n++] = limb(3.3f * s, 1.2f, 4.0f * s, 6.6f, 1.0f);   // shin
        f.Boxes[n++] = limb(4.0f * s, 6.6f, 1.6f * s, 11.8f, 1.2f);  // thigh
    }
    f.Boxes[n++] = upright(0, 13.2f, 2.8f, 2.2f); // pelvis
    f.Boxes[n++] = upright(0, 17.6f, 2.7f, 2.2f); // chest
    for (float s : {-1.0f, 1.0f}) {
        f.Boxes[n++] = limb(2.6f * s, 19.0f, 6.2f * s, 16.4f, 0.8f);  // upper arm
        f.Boxes[n++] = limb(6.2f * s, 16.4f, 9.2f * s, 18.8f, 0.7f);  // forearm
        f.Boxes[n++] = limb(9.2f * s, 18.8f, 10.2f * s, 20.4f, 1.0f); // hand, palm forward
    }
    f.Boxes[n++] = upright(0, 21.3f, 1.2f, 1.5f); // head
    return f;
}

// How far outside the box a point lies (negative inside), along the box's own
// axes, with the point's place inside it in -1..1 on each axis.
float box_distance(const IconBox& b, float x, float y, float& across, float& along) {
    float dx = x - b.X, dy = y - b.Y;
    float l = dx * b.AxisX + dy * b.AxisY;
    float w = dx * b.AxisY - dy * b.AxisX;
    across = w / b.HalfWide;
    along = l / b.HalfLong;
    return std::max(std::fabs(w) - b.HalfWide, std::fabs(l) - b.HalfLong);
}

struct Colour {
    float R, G, B, A; // premultiplied, 0..1
};

Colour texel(const TextureImage& image, float x, float y, float shade) {
    int tx = int(std::floor(x)) & (TextureSize - 1);
    int ty = int(std::floor(y)) & (TextureSize - 1);
    uint32_t p = image.Pixels[ty * TextureSize + tx];
    auto channel = [&](int shift) {
        return std::min(1.0f, float((p >> shift) & 0xFF) / 255.0f * shade);
    };
    return {channel(16), channel(8), channel(0), 1};
}

// Canvas coordinates run from -1 to 1 across the icon, y down.
constexpr float DiscRadius = 0.97f;
constexpr float RimRadius = 0.8f;     // the ring's straw edge starts here
constexpr float FigureScale = 13.0f;  // figure units per canvas unit
constexpr float FigureCentreY = 11.4f; // the figure's height at the canvas centre
constexpr float TexelsPerUnit = 9.0f; // of the skin texture on the figure

Colour sample(const Figure& figure, float u, float v, float outline, const TextureImage& ring,
              const TextureImage& skin) {
    float fx = u * FigureScale, fy = FigureCentreY - v * FigureScale;
    bool near = false;
    for (int i = FigureBoxCount - 1; i >= 0; i--) {
        float across, along;
        float d = box_distance(figure.Boxes[i], fx, fy, across, along);
        if (d <= 0) {
            // Each box lit like a cushion, so that overlapping boxes part.
            float edge = std::max(std::fabs(across), std::fabs(along));
            float shade = 1.12f - 0.45f * std::pow(edge, 6.0f) + 0.08f * along;
            return texel(skin, 128 + fx * TexelsPerUnit, -fy * TexelsPerUnit, shade);
        }
        if (d <= outline) near = true;
    }
    if (near) return {0.09f, 0.06f, 0.05f, 1};
    float r = std::sqrt(u * u + v * v);
    if (r > DiscRadius) return {0, 0, 0, 0};
    float shade = r > RimRadius ? 0.55f : 1.0f - 0.25f * r;
    return texel(ring, 128 + u * 128, 128 + v * 128, shade);
}

} // namespace

std::vector<uint8_t> draw_icon(int size, const TextureImage& ring, const TextureImage& skin) {
    std::vector<uint8_t> rgba(size_t(size) * size * 4);
    if (size <= 0) return rgba;
    const Figure figure = make_figure();
    const float pixel = 2.0f / size;
    // A dark line around the figure, in figure units: under a pixel wide in
    // the smallest icons, where a whole one would swallow the limbs.
    const float outline = std::max(0.7f, size / 64.0f) * pixel * FigureScale;
    constexpr int Sub = 4; // samples per pixel side
    for (int py = 0; py < size; py++)
        for (int px = 0; px < size; px++) {
            Colour sum{0, 0, 0, 0};
            for (int sy = 0; sy < Sub; sy++)
                for (int sx = 0; sx < Sub; sx++) {
                    float u = -1 + (px + (sx + 0.5f) / Sub) * pixel;
                    float v = -1 + (py + (sy + 0.5f) / Sub) * pixel;
                    Colour c = sample(figure, u, v, outline, ring, skin);
                    sum.R += c.R;
                    sum.G += c.G;
                    sum.B += c.B;
                    sum.A += c.A;
                }
            uint8_t* out = &rgba[(size_t(py) * size + px) * 4];
            auto byte = [](float x) { return uint8_t(std::lround(std::clamp(x, 0.0f, 1.0f) * 255)); };
            // Colours were summed premultiplied; PNG wants them straight.
            float a = sum.A;
            out[0] = byte(a > 0 ? sum.R / a : 0);
            out[1] = byte(a > 0 ? sum.G / a : 0);
            out[2] = byte(a > 0 ? sum.B / a : 0);
            out[3] = byte(a / (Sub * Sub));
        }
    return rgba;
}

} // namespace bb
