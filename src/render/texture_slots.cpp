/*
 * Reads Renderer.TextureSlots with a bounds check, giving 0 for any slot outside the table.
 */
#include "render/texture_slots.h"
#include "render/renderer.h"

namespace bb {

GfxTexture texture_slot(int slot) {
    return slot >= 0 && slot < TextureSlotCount ? Renderer.TextureSlots[slot] : 0;
}

} // namespace bb
