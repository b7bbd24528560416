#include "game/scene_fade.h"
#include "game/text_queue.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "render/font_atlas.h"
#include "render/projection.h"
#include "render/renderer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace bb;

namespace {

uint32_t bits_of(float f) {
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// A row vector times a row-major 4x4 matrix.
void row_times(const float v[4], const float m[16], float out[4]) {
    for (int c = 0; c < 4; c++)
        out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c] + v[3] * m[12 + c];
}

} // namespace

TEST(Projection, AspectAndFieldOfViewForDisplayModes) {
    struct Case {
        int width, height;
        bool windowed;
        int back_width, back_height;
        float aspect, tx, ty;
    };
    const Case cases[] = {
        {1024, 768, false, 1024, 768, 1.33333f, 0.7673f, 0.5755f},
        // Wide: the vertical field stays at its minimum, the horizontal one widens.
        {1280, 720, false, 1280, 720, 1.77778f, 0.9778f, 0.55f},
        // A window is always 1.3333 and, for the 0 by 0 mode, 1024 by 768.
        {0, 0, true, 1024, 768, 1.3333f, 0.7673f, 0.5755f},
        {1280, 720, true, 1280, 720, 1.3333f, 0.7673f, 0.5755f},
    };
    for (const Case& c : cases) {
        Projection p = projection_for_display(c.width, c.height, c.windowed);
        EXPECT_EQ(p.Width, c.back_width);
        EXPECT_EQ(p.Height, c.back_height);
        EXPECT_NEAR(p.Aspect, c.aspect, 1e-4);
        EXPECT_NEAR(p.Tx, c.tx, 1e-4) << c.width << "x" << c.height;
        EXPECT_NEAR(p.Ty, c.ty, 1e-4) << c.width << "x" << c.height;
        // A click at the centre looks straight ahead; at the right edge along tx.
        EXPECT_FLOAT_EQ(p.RayOffsetX, -c.back_width / 2.0f);
        EXPECT_FLOAT_EQ(p.RayOffsetY, -c.back_height / 2.0f);
        EXPECT_NEAR((c.back_width + p.RayOffsetX) * p.RayScaleX, p.Tx, 1e-6);
        EXPECT_NEAR((0 + p.RayOffsetY) * p.RayScaleY, -p.Ty, 1e-6);
    }
    EXPECT_EQ(bits_of(projection_for_display(0, 0, true).Aspect), 0x3FAAA993u);
}

TEST(Projection, MatricesTakeWorldPointsToTheScreen) {
    // A camera at (1, 2, 3) turned a quarter about +y: its forward axis is +x.
    Mat3 camera = {{0, 0, -1, 0, 1, 0, 1, 0, 0}};
    Vec3 eye = {1, 2, 3};
    float view[16], proj[16];
    view_matrix(camera, eye, view);
    Projection p = projection_for_display(1024, 768, false);
    projection_matrix(p.Tx, p.Ty, proj);

    // A point 10 ahead, 2 right and 1 up of the eye.
    Vec3 world = {1 + 10, 2 + 1, 3 - 2};
    float v[4] = {world.x, world.y, world.z, 1}, in_view[4], clip[4];
    row_times(v, view, in_view);
    EXPECT_NEAR(in_view[0], 2, 1e-5);
    EXPECT_NEAR(in_view[1], 1, 1e-5);
    EXPECT_NEAR(in_view[2], 10, 1e-5);
    row_times(in_view, proj, clip);
    EXPECT_NEAR(clip[0] / clip[3], 2 / (10 * p.Tx), 1e-5);
    EXPECT_NEAR(clip[1] / clip[3], 1 / (10 * p.Ty), 1e-5);

    // Depth 0 at the near plane (0.1), about 1 at 4000.
    float near_point[4] = {0, 0, 0.1f, 1}, far_point[4] = {0, 0, 4000, 1}, out[4];
    row_times(near_point, proj, out);
    EXPECT_NEAR(out[2] / out[3], 0.0f, 1e-4);
    row_times(far_point, proj, out);
    EXPECT_NEAR(out[2] / out[3], 1.0f, 1e-4);

    float px, py, depth;
    ASSERT_TRUE(project_to_pixel(p, camera, eye, world, px, py, depth));
    EXPECT_NEAR(px, (1 + 2 / (10 * p.Tx)) * 512, 1e-3);
    EXPECT_NEAR(py, (1 - 1 / (10 * p.Ty)) * 384, 1e-3);
    EXPECT_FALSE(project_to_pixel(p, camera, eye, Vec3{-5, 2, 3}, px, py, depth));
}

TEST(Projection, FollowsTheBackBufferOfAResizedWindow) {
    struct Case {
        int width, height;
        bool windowed;
        bool window_aspect; // 1.3333, as a window always had; else width / height
    };
    const Case cases[] = {
        // 4:3 windows keep the window aspect.
        {1024, 768, true, true},
        {800, 600, true, true},
        {2048, 1536, true, true},
        // Other windows, and full screens, take their own.
        {1280, 720, true, false},
        {600, 900, true, false},
        {1024, 768, false, false},
        {1920, 1080, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Projection p = projection_for_drawable(c.width, c.height, c.windowed);
        Projection display = projection_for_display(c.width, c.height, c.window_aspect);
        EXPECT_EQ(std::memcmp(&p, &display, sizeof p), 0);
        EXPECT_EQ(p.Width, c.width);
        EXPECT_EQ(p.Height, c.height);
        if (!c.window_aspect) {
            EXPECT_EQ(p.Aspect, static_cast<float>(c.width) / c.height);
        }
    }
    // The default window, bit for bit as it always was.
    Projection start = projection_for_display(0, 0, true);
    Projection drawn = projection_for_drawable(1024, 768, true);
    EXPECT_EQ(std::memcmp(&start, &drawn, sizeof start), 0);

    // A resize sets the projection in use and the click ray; a minimised
    // window (no pixels) keeps them.
    resize_projection(1280, 720, true);
    EXPECT_EQ(Renderer.CurrentProjection.Width, 1280);
    EXPECT_EQ(Renderer.RayScaleX, projection_for_drawable(1280, 720, true).RayScaleX);
    resize_projection(0, 0, true);
    resize_projection(1280, -1, true);
    EXPECT_EQ(Renderer.CurrentProjection.Width, 1280);
    EXPECT_EQ(Renderer.Aspect, 1280.0f / 720);
    use_projection(start);
}

// A click on the pixel where a point of the world shows looks at that point,
// whatever the window's size and shape: the click's ray uses the projection in use.
TEST(Projection, ClicksLookAtWhatTheyClickAtAnySize) {
    const int sizes[][3] = {{1024, 768, 1}, {800, 600, 1},   {1280, 720, 1},
                            {640, 960, 1},  {2048, 1536, 1}, {1920, 1080, 0}};
    Mat3 camera;
    mat3_identity(camera);
    const Vec3 eye = {0, 0, 0};
    const Vec3 points[] = {{0, 0, 10}, {3, 2, 10}, {-4, -1.5f, 8}, {1, 3, 20}};
    for (const auto& size : sizes) {
        Projection p = projection_for_drawable(size[0], size[1], size[2] != 0);
        use_projection(p);
        for (Vec3 point : points) {
            float px, py, depth;
            ASSERT_TRUE(project_to_pixel(p, camera, eye, point, px, py, depth));
            input_click(static_cast<int>(px + 0.5f), static_cast<int>(py + 0.5f));
            // Within half a pixel of the point's direction at distance 1.
            EXPECT_NEAR(Input.State.ClickRayX, point.x / point.z, p.RayScaleX)
                << size[0] << "x" << size[1];
            EXPECT_NEAR(Input.State.ClickRayY, point.y / point.z, p.RayScaleY)
                << size[0] << "x" << size[1];
        }
    }
    use_projection(projection_for_display(0, 0, true));
    input_reset();
}

// Texts are placed before the camera and drawn with the projection in use: in
// a window of any 4:3 size they keep their place in the picture, and in a wide
// or tall one they stay in it.
TEST(Projection, TextsKeepTheirPlaceInAResizedWindow) {
    TextFrame frame = {{}, {0, 0, 0}, 0};
    mat3_identity(frame.CameraMatrix);
    // The corners of the texts the game places furthest out.
    const float corners[][2] = {{-0.85f, 0.6f}, {0.6f, 0.6f}, {-0.85f, -0.6f}, {0.6f, -0.6f}};
    Projection base = projection_for_drawable(1024, 768, true);
    const int sizes[][3] = {
        {800, 600, 1}, {2048, 1536, 1}, {1280, 720, 1}, {600, 900, 1}, {1920, 1080, 0}};
    for (const auto& size : sizes) {
        Projection p = projection_for_drawable(size[0], size[1], size[2] != 0);
        bool four_by_three = size[0] * 3 == size[1] * 4;
        for (const auto& c : corners) {
            Vec3 world = text_point_to_world(frame, c[0], c[1]);
            float bx, by, x, y, depth;
            ASSERT_TRUE(project_to_pixel(base, frame.CameraMatrix, frame.CameraPosition, world, bx,
                                         by, depth));
            ASSERT_TRUE(
                project_to_pixel(p, frame.CameraMatrix, frame.CameraPosition, world, x, y, depth));
            SCOPED_TRACE(std::to_string(size[0]) + "x" + std::to_string(size[1]));
            EXPECT_GT(x, 0.0f);
            EXPECT_LT(x, static_cast<float>(size[0]));
            EXPECT_GT(y, 0.0f);
            EXPECT_LT(y, static_cast<float>(size[1]));
            if (four_by_three) {
                EXPECT_NEAR(x / size[0], bx / 1024, 1e-5);
                EXPECT_NEAR(y / size[1], by / 768, 1e-5);
            }
        }
    }
}

TEST(SceneColour, FadesInFromBlackAndSetsTheClearColour) {
    struct Case {
        int tick;
        uint32_t scene, clear;
    };
    const Case cases[] = {
        {0, 0x000000, 0x000000},
        {16, 0x804040, 0x080C10}, // v = 0x10: (0x10 * 0x80C1) & 0x3F3F3F
        {32, 0xFFFEFE, 0x1F2F3F},
        {100, 0xFFFEFE, 0x1F2F3F},
    };
    for (const Case& c : cases) {
        uint32_t scene = scene_fade(8 * c.tick);
        EXPECT_EQ(scene, c.scene) << "tick " << c.tick;
        EXPECT_EQ(clear_colour(scene), c.clear) << "tick " << c.tick;
    }
}

TEST(FontAtlas, CharacterCellsOnASixteenByGrid) {
    int x, y;
    font_atlas_cell(65, x, y);
    EXPECT_EQ(x, 16);
    EXPECT_EQ(y, 64);
    font_atlas_cell(255, x, y);
    EXPECT_EQ(x, 240);
    EXPECT_EQ(y, 240);
}
