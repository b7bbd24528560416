#include "icon_art.h"

#include <gtest/gtest.h>

#include <memory>

using namespace bb;

namespace {

// Plain textures, so that every pixel tells where it was painted from: red
// from the wrestler, blue from the ring, nothing at all outside the disc.
std::unique_ptr<TextureImage> plain(uint32_t pixel) {
    auto image = std::make_unique<TextureImage>();
    for (uint32_t& p : image->Pixels) p = pixel;
    return image;
}

} // namespace

TEST(IconArt, EverySizeShowsTheWrestlerOnTheRing) {
    auto ring = plain(0x0000FF);
    auto skin = plain(0xFF0000);
    for (int size : IconSizes) {
        SCOPED_TRACE(size);
        std::vector<uint8_t> rgba = draw_icon(size, *ring, *skin);
        ASSERT_EQ(rgba.size(), size_t(size) * size * 4);
        auto at = [&](int x, int y) { return &rgba[(size_t(y) * size + x) * 4]; };
        for (int corner : {0, size - 1}) {
            EXPECT_EQ(at(corner, 0)[3], 0);
            EXPECT_EQ(at(corner, size - 1)[3], 0);
        }
        int wrestler = 0, ring_pixels = 0, clear = 0;
        for (int y = 0; y < size; y++)
            for (int x = 0; x < size; x++) {
                const uint8_t* p = at(x, y);
                if (p[3] == 0) clear++;
                else if (p[3] == 255 && p[0] > 2 * p[2] && p[0] > 100) wrestler++;
                else if (p[3] == 255 && p[2] > 2 * p[0] && p[2] > 100) ring_pixels++;
            }
        // Even at 16 pixels the figure fills a good share of the disc and the
        // ring shows around it.
        int all = size * size;
        EXPECT_GT(wrestler, all / 10);
        EXPECT_LT(wrestler, all / 2);
        EXPECT_GT(ring_pixels, all / 4);
        EXPECT_GT(clear, all / 20);
        // The pelvis sits at the middle, a little above the centre.
        const uint8_t* pelvis = at(size / 2, size * 44 / 100);
        EXPECT_EQ(pelvis[3], 255);
        EXPECT_GT(pelvis[0], 2 * pelvis[2]);
    }
}
