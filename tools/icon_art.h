// The game's desktop icon: a wrestler of boxes standing on the ring, painted
// with the game's own ring and wrestler textures. No outside art.
#pragma once

#include "texgen/texgen_state.h"

#include <cstdint>
#include <vector>

namespace bb {

// Icon sizes installed in the hicolor theme, in pixels.
constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// size x size RGBA pixels, rows top first, drawn afresh at that size (no
// scaling of a larger picture, so the small icons stay sharp). ring and skin
// are colour textures of the texture programs. Outside the disc the icon is
// transparent.
std::vector<uint8_t> draw_icon(int size, const TextureImage& ring, const TextureImage& skin);

} // namespace bb
