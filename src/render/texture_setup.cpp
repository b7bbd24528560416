/*
 * Builds every start-up texture and hands it to the graphics device. The texture programs run on
 * worker threads while the font atlas is built. Then finish_texture_images draws the menu labels
 * and turns each even slot into a relief map. upload_texture_slots then fills
 * Renderer.TextureSlots, with a small plain texture for any slot whose upload fails. Failures are
 * gathered as text lines in one problems list and printed only after the last upload, so setup
 * never stops on them.
 */
#include "render/texture_setup.h"

#include "render/device.h"
#include "render/font_atlas.h"
#include "render/renderer.h"
#include "render/text_raster.h"
#include "render/texture_slots.h"
#include "texgen/relief_map.h"
#include "texgen/texture_programs.h"

#include <algorithm>
#include <cstdio>
#include <system_error>
#include <thread>

namespace bb {

// NOTE: the page-2 labels begin with blanks (one, one, five): a blank label is
// not empty and still takes its row.
const char MenuLabelPages[MenuLabelPageCount][MenuLabelFieldCount][MenuLabelFieldSize] = {
    {"Singleplayer Game", "2 Player Game", "Settings: Detail", "Quit", "", ""},
    {"No shadow", "2 lights", "4 lights", "12 lights", "", ""},
    {" ", " Documentation", " ", "     OK", "", ""},
};

// Both slots of a pair name the same page, because FirstMenuLabelSlot is even: slots 8 and 9 give
// 4 - 4 = 0, slot 11 gives 5 - 4 = 1, slot 13 gives 2, and slots 0 to 7 and from 14 up give -1.
int menu_label_page(int slot) {
    if (slot < FirstMenuLabelSlot || slot >= FirstMenuLabelSlot + 2 * MenuLabelPageCount) return -1;
    return slot / 2 - FirstMenuLabelSlot / 2;
}

bool draw_menu_labels(TextureImage& image, int slot) {
    int page = menu_label_page(slot);
    if (page < 0) return true;
    // Even slots are turned into relief maps after this, so their black labels end up as relief;
    // the grey labels of odd slots stay visible as colour.
    uint32_t ink = slot % 2 == 0 ? 0x000000 : 0x7F7F7F;
    // The loop stops at the first field whose first character is NUL, so page 0 draws four labels,
    // at rows 6, 48, 90 and 132. The first label that fails ends the call, and labels drawn before
    // it stay in the pixels.
    for (int k = 0; k < MenuLabelFieldCount && MenuLabelPages[page][k][0]; k++)
        if (!render_text_into(image.Pixels, MenuLabelPages[page][k], MenuLabelX, menu_label_top(k),
                              TextureSize, MenuLabelBoxWidth, MenuLabelBoxHeight, MenuLabelPoints,
                              ink, 0xFFFFFF, MenuLabelFace))
            return false;
    return true;
}

void finish_texture_images(std::vector<TextureImage>& images, std::vector<std::string>& problems) {
    // One scratch buffer serves every even slot, since each relief map is copied out of it before
    // the next one is made.
    std::vector<uint32_t> relief(TexturePixelCount);
    for (size_t i = 0; i < images.size(); i++) {
        TextureImage& image = images[i];
        int slot = static_cast<int>(i);
        if (!draw_menu_labels(image, slot)) {
            problems.push_back("slot " + std::to_string(slot) + ": no font for \"" + MenuLabelFace +
                               "\"; the menu sign stays plain");
            // The whole image is overwritten, labels drawn before the failure included. An even
            // slot then still passes through make_normal_map below, so a uniform grey becomes its
            // flat relief.
            for (uint32_t& p : image.Pixels) p = PlainSlotColour;
        }
        if (slot % 2 == 0) {
            // The map is written to a separate buffer and only copied back afterwards, so the
            // source pixels are not overwritten while the map is being made.
            make_normal_map(image.Pixels, TextureSize, TextureSize, ReliefStrength, relief.data());
            std::copy(relief.begin(), relief.end(), image.Pixels);
        }
    }
}

int texture_threads() {
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency returns 0 when the count cannot be determined, which gives 1 here; a
    // 16-core machine gives 8.
    return cores < 1 ? 1 : cores > 8 ? 8 : static_cast<int>(cores);
}

// The same pipeline as texture_setup, minus the upload, run on the calling thread.
std::vector<TextureImage> make_texture_images(int threads, std::vector<std::string>& problems) {
    std::vector<TextureImage> images = generate_textures_parallel(TextureList, threads);
    finish_texture_images(images, problems);
    return images;
}

void upload_texture_slots(const std::vector<TextureImage>& images, TextureUploader upload,
                          std::vector<std::string>& problems) {
    // Small, as one colour needs no detail: the likeliest upload to succeed.
    constexpr int PlainSide = 8;
    // Every slot up to TextureSlotCount is filled. A slot with no generated image takes the
    // fallback path, just like a refused upload.
    for (int slot = 0; slot < TextureSlotCount; slot++) {
        GfxTexture texture = 0;
        if (static_cast<size_t>(slot) < images.size())
            texture = upload(images[slot].Pixels, TextureSize, TextureSize, 0);
        if (!texture) {
            uint32_t plain[PlainSide * PlainSide];
            // Even slots are relief maps, so they get the flat relief value; odd slots get the
            // plain colour.
            for (uint32_t& p : plain) p = slot % 2 == 0 ? FlatRelief : PlainSlotColour;
            // Whatever this second upload returns is stored, even 0.
            texture = upload(plain, PlainSide, PlainSide, 0);
            problems.push_back("slot " + std::to_string(slot) +
                               ": the driver refused its texture; it stays plain");
        }
        Renderer.TextureSlots[slot] = texture;
    }
}

void texture_setup() {
    // NOTE: the driver's first texture may cost more than all the others
    // (Mesa's software rasteriser prepares itself then), so the font atlas is
    // made and uploaded while the programs run, not after them.
    std::vector<TextureImage> images;
    std::thread generator;
    // Creating a thread can throw std::system_error. The generator is then not joinable, and
    // generation runs on this thread once the atlas is done.
    try {
        // The lambda writes images by reference. This thread reads images only after join, so
        // nothing touches it from two threads at once.
        generator = std::thread(
            [&] { images = generate_textures_parallel(TextureList, texture_threads()); });
    } catch (const std::system_error&) {
    }
    build_font_atlas();
    if (generator.joinable())
        generator.join();
    else
        images = generate_textures_parallel(TextureList, texture_threads());

    std::vector<std::string> problems;
    // This must follow the join or the fallback generation above, since it reads the generated
    // pixels.
    finish_texture_images(images, problems);
    upload_texture_slots(images, upload_texture, problems);
    // Problems are printed in the order they arose: failed labels slot by slot, then failed
    // uploads slot by slot.
    for (const std::string& problem : problems)
        std::fprintf(stderr, "brawlbox: %s\n", problem.c_str());
}

} // namespace bb
