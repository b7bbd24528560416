/*
 * Drives the game's tick loop on a physics fixture through the menu, bouts, the result screen,
 * scoring, lighting choices, the camera and on-screen text. GameFlowTest builds on
 * PhysicsWorldTest and adds helpers: ticks runs game_tick with or without drawing, and
 * texts/has_text read back the strings queued for display. Each test injects keys, clicks or
 * broken menu items, advances ticks, and then reads world, bout, physics and renderer state. Input
 * and Renderer are globals shared between tests, so the fixture resets them on both sides of every
 * test.
 */
#include "app/main_loop.h"
#include "game/arena.h"
#include "game/camera.h"
#include "game/game_flow.h"
#include "game/menu.h"
#include "game/scene_fade.h"
#include "game/scoring.h"
#include "game/text_queue.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "physics/box.h"
#include "physics/fracture.h"
#include "physics_fixture.h"
#include "render/renderer.h"
#include "settings/settings.h"
#include "wrestler/wrestler.h"

#include <cmath>
#include <string>
#include <vector>

using namespace bb;

namespace {

struct GameFlowTest : PhysicsWorldTest {
    // Shorthand for the world's bout state, which most checks read.
    BoutState& bout = world.Bout;
    void SetUp() override {
        PhysicsWorldTest::SetUp();
        input_reset();
        // Renderer settings are restored to 4 lights with shadows on, so that LightingChoices can
        // check that a tick alone leaves them unchanged.
        Renderer.LightCount = 4;
        Renderer.ShadowsOn = 1;
    }
    void TearDown() override {
        input_reset();
        Renderer.LightCount = 4;
        Renderer.ShadowsOn = 1;
    }
    // A new world for each case of a table, as each test gets.
    void renew_world() {
        // A snapshot of a freshly made world is restored over the fixture's world. The physics
        // world is then cleared and SetUp runs again, so each table row starts as a new test
        // would.
        WorldSnapshot fresh;
        save_world(*new_world(), fresh);
        restore_world(world, fresh);
        clear_physics_world(physics);
        SetUp();
    }
    // When draw is 0, game_tick runs without drawing. ResultScreenAndTheSpaceBar shows that no
    // texts are queued on such ticks.
    void ticks(int n, uint8_t draw = 1) {
        for (int i = 0; i < n; i++) game_tick(world, Input.State, draw);
    }
    std::vector<std::string> texts() const {
        const QueuedTextLog& log = world.Texts.Log;
        std::vector<std::string> out;
        // Each logged text is a NUL-terminated string inside Pool, starting at Offsets[i].
        for (int i = 0; i < log.Count; i++) out.push_back(log.Pool + log.Offsets[i]);
        return out;
    }
    bool has_text(const std::string& t) const {
        for (const std::string& s : texts())
            if (s == t) return true;
        return false;
    }
};

} // namespace

TEST_F(GameFlowTest, EscapeQuitsFromTheMenuAndReturnsToItElsewhere) {
    build_menu(world, Input.State);
    ticks(5);
    input_key_down(ScanEscape);
    // Escape is acted on even on a tick that does not draw, so QuitRequested is set.
    ticks(1, 0); // a tick without drawing reacts too
    EXPECT_EQ(world.QuitRequested, 1);

    world.QuitRequested = 0;
    input_reset();
    // Both a bout and the hidden part are started from the same state and must react to Escape the
    // same way.
    for (void (*start)(World&) : {start_bout, start_hidden_part}) {
        start(world);
        ticks(5);
        input_key_down(ScanEscape);
        ticks(1, 0);
        // Outside the menu, Escape returns to the menu with music cue 3. It consumes the escape
        // request, leaves QuitRequested clear and resets MenuPage.
        EXPECT_EQ(bout.GameState, Menu);
        EXPECT_EQ(bout.MusicCue, 3);
        EXPECT_EQ(world.QuitRequested, 0);
        EXPECT_EQ(Input.State.EscapeRequested, 0);
        EXPECT_EQ(world.MenuPage, 0);
    }
}

TEST_F(GameFlowTest, WinRule) {
    struct Case {
        int s0, s1;
        bool over;
    };
    // Every row fits one rule: the game is over once a side has at least 5 points and leads by at
    // least 2. So 5:4 and 7:6 go on, and 3:5 ends.
    const Case cases[] = {{5, 3, true},  {5, 4, false}, {6, 4, true}, {7, 6, false},
                          {4, 2, false}, {3, 5, true},  {0, 0, false}};
    for (const Case& c : cases) {
        bout.Score[0] = c.s0;
        bout.Score[1] = c.s1;
        EXPECT_EQ(game_over(bout), c.over) << c.s0 << ":" << c.s1;
    }
    // format_score writes Score[1] first, so Score[0] = 12 and Score[1] = 3 give "03:12". The
    // buffer holds five characters plus the NUL.
    bout.Score[0] = 12;
    bout.Score[1] = 3;
    char text[6];
    format_score(bout, text);
    EXPECT_STREQ(text, "03:12");
    bout.Score[0] = 150; // beyond two digits: shown as 99
    format_score(bout, text);
    EXPECT_STREQ(text, "03:99");
}

TEST_F(GameFlowTest, ResultScreenAndTheSpaceBar) {
    start_bout(world);
    ticks(10);
    bout.GameState = BoutRunning;
    // Backdating the start makes the bout look as if it has been running for 100 ticks.
    bout.BoutStartTick = bout.TickCount - 100;
    // A space press during the running bout is cleared on the next drawing tick.
    input_key_down(ScanSpace);
    // A drawing tick while the bout runs clears the pending Space press, so it cannot later skip
    // the result screen.
    ticks(1);
    EXPECT_EQ(Input.State.KeyPressed[ScanSpace], 0);
    // The bout is decided on wrestler 0's head. The point goes to Score[1], shown first as "01:00"
    // with the arrow pointing left, and music cue 9 is set.
    decide_bout(physics, bout, bout.Wrestlers[0], *bout.Wrestlers[0].FigureBodies[Head]);
    EXPECT_EQ(bout.MusicCue, 9);
    ticks(1, 0);
    EXPECT_EQ(world.Texts.Log.Count, 0); // texts only on drawing ticks
    ticks(1);
    EXPECT_EQ(bout.GameState, BoutDecided);
    EXPECT_TRUE(has_text("Winner\n  <-  "));
    EXPECT_TRUE(has_text("Space to continue"));
    EXPECT_TRUE(has_text("01:00"));
    // Space on a drawing tick: the next bout, with a cube of the score on the ring.
    input_key_down(ScanSpace);
    ticks(1);
    EXPECT_EQ(bout.GameState, BoutWaiting);
    // Space on the result screen starts a waiting bout and keeps the score.
    EXPECT_EQ(bout.Score[1], 1);
    EXPECT_TRUE(has_text("01:00"));
    // The controls text is shown only before the first bout, and this one is the second.
    EXPECT_FALSE(
        has_text(std::string("Controls:\n DOWN      - start match\n UP        - walk forward\n"
                             " BACKSPACE - Push\n ENTER     - Push 1 hand")));
    // Index 57 is the first body after the starting 57, and it holds the score cube, with texture
    // 3 at x = -29.
    EXPECT_EQ(physics.BodyCount, 57 + 1 + 30);
    EXPECT_EQ(physics.Bodies[57].TextureIndex, 3);
    EXPECT_NEAR(physics.Bodies[57].Position.x, -29.0f, 1e-4f);
}

TEST_F(GameFlowTest, GameOverReturnsToTheMenu) {
    bout.Score[0] = 4;
    bout.Score[1] = 1;
    start_bout(world);
    ticks(10);
    bout.GameState = BoutRunning;
    bout.BoutStartTick = bout.TickCount - 100;
    // Wrestler 1 is decided on the pelvis, which takes Score[0] from 4 to 5. At 5:1 the game is
    // over, and the texts point the winner arrow right.
    decide_bout(physics, bout, bout.Wrestlers[1], *bout.Wrestlers[1].FigureBodies[Pelvis]);
    ticks(1);
    EXPECT_TRUE(has_text(" Game \n  ->  "));
    EXPECT_TRUE(has_text("           \n Game Over \n           "));
    EXPECT_TRUE(has_text("Winner\n  ->  "));
    EXPECT_TRUE(has_text("Space to main menu"));
    input_key_down(ScanSpace);
    ticks(1);
    EXPECT_EQ(bout.GameState, Menu);
    // Going back to the menu leaves the score at 5, not reset.
    EXPECT_EQ(bout.Score[0], 5); // kept until a new game is chosen
}

// Both counts are 3: two players show two sets of controls and the score, while one player shows
// one set, the score and the opponent line.
TEST_F(GameFlowTest, WaitingTextsBeforeTheFirstBoutOnly) {
    world.TwoPlayers = 1;
    start_bout(world);
    ticks(1);
    EXPECT_EQ(world.Texts.Log.Count, 3); // both controls and the score
    world.TwoPlayers = 0;
    start_bout(world);
    ticks(1);
    EXPECT_EQ(world.Texts.Log.Count, 3); // one set of controls, the score, the opponent
}

// A one-player bout names the computer's level while it waits, runs and is
// decided; a two-player bout and the demo have no such line.
TEST_F(GameFlowTest, OpponentLevelShownInAOnePlayerBout) {
    // Each of the three levels is checked both while waiting and while running. In the running
    // bout the opponent line is the only text.
    for (int32_t level : {LevelClassic, LevelEasy, LevelHard}) {
        world.OpponentLevel = level;
        start_bout(world);
        ticks(1);
        std::string text = std::string("Opponent: ") + (level == LevelClassic ? "Classic"
                                                        : level == LevelEasy  ? "Easy"
                                                                              : "Hard");
        EXPECT_TRUE(has_text(text)) << text;
        bout.GameState = BoutRunning;
        bout.BoutStartTick = bout.TickCount;
        ticks(1);
        EXPECT_TRUE(has_text(text)) << text;
        EXPECT_EQ(world.Texts.Log.Count, 1) << text;
    }
    world.TwoPlayers = 1;
    start_bout(world);
    ticks(1);
    // rfind with position 0 finds only a prefix match, so any text starting with "Opponent" fails.
    for (const std::string& t : texts()) EXPECT_EQ(t.rfind("Opponent", 0), std::string::npos) << t;
    world.TwoPlayers = 0;
    start_demo_bout(world, 1);
    ticks(1);
    EXPECT_FALSE(has_text("Opponent: Classic"));
}

// Clicks at the same menu point come 30 or 61 ticks apart. Only the 61-tick gap spawns a second
// cube, which fits a cooldown of 60 ticks.
TEST_F(GameFlowTest, ClickCooldownOfSixtyTicks) {
    for (int gap : {30, 61}) {
        renew_world();
        build_menu(world, Input.State);
        ticks(100);
        // Clicked cubes are recognised by sound 6, gain 0.01 and a volume above 80.
        auto cubes = [&] {
            int n = 0;
            for (int i = 0; i < physics.BodyCount; i++)
                n += physics.Bodies[i].SoundId == 6 && physics.Bodies[i].SoundGain == 0.01f &&
                     physics.Bodies[i].Volume > 80;
            return n;
        };
        input_click(532, 189);
        ticks(1);
        // ticks(1) and ticks(gap - 1) together put the second click exactly gap ticks after the
        // first.
        ticks(gap - 1);
        input_click(532, 189);
        ticks(1);
        EXPECT_EQ(cubes(), gap == 30 ? 1 : 2) << gap;
    }
}

TEST_F(GameFlowTest, LightingChoices) {
    struct Case {
        int item;
        int lights;
        int shadows;
    };
    // Menu items 1 to 4 of page 1 map to (lights, shadows) cues of (2, 0), (2, 1), (4, 1) and (12,
    // 1).
    for (const Case c : {Case{1, 2, 0}, Case{2, 2, 1}, Case{3, 4, 1}, Case{4, 12, 1}}) {
        renew_world();
        world.MenuPage = 1;
        build_menu(world, Input.State);
        // Setting BrokenItemId picks the item without simulating the sign actually breaking.
        physics.BrokenItemId = c.item; // as if its sign broke
        ticks(1);
        // The world asks; the shell applies the choice after the tick.
        EXPECT_EQ(world.LightCountCue, c.lights);
        EXPECT_EQ(world.ShadowsCue, c.shadows);
        // Only the cues are set, because no shell applies them in this test, so the renderer stays
        // at 4 lights.
        EXPECT_EQ(Renderer.LightCount, 4);
        // After 128 ticks in all, the world is back on menu page 0 and still in the menu, with no
        // bout started.
        ticks(127);
        EXPECT_EQ(world.MenuPage, 0);
        EXPECT_EQ(bout.GameState, Menu);
    }
}

TEST_F(GameFlowTest, ChoiceFadesForOneHundredTwentyEightTicks) {
    build_menu(world, Input.State);
    ticks(10);
    physics.BrokenItemId = 1;
    ticks(1);
    // One tick after the choice, the fade has dropped to 253.
    EXPECT_EQ(world.MenuFade, 253);
    // The grey level is the integer part of sqrt(256 × 253) = sqrt(64768) ≈ 254.5, so 254.
    // Multiplying by 0x010101 copies it into all three colour bytes.
    EXPECT_EQ(world.SceneColour, static_cast<uint32_t>(std::sqrt(256.0 * 253)) * 0x010101u);
    ticks(126);
    EXPECT_EQ(bout.GameState, Menu);
    ticks(1);
    // The bout waits on the 128th tick after the choice, and the scene colour returns to 0.
    EXPECT_EQ(bout.GameState, BoutWaiting);
    EXPECT_EQ(world.SceneColour, 0u);
}

TEST_F(GameFlowTest, DebrisRebuildsTheMenuAndLeavesTheHiddenPart) {
    build_menu(world, Input.State);
    ticks(2);
    // Boxes are stacked 3 units higher per existing body until there are more than 200 bodies.
    while (physics.BodyCount <= 200)
        make_box(physics, 1, -1, 1, 0, 100 + physics.BodyCount * 3.0f, 0, 0, 1);
    ticks(1);
    // In the menu, more than 200 bodies rebuilds the menu, which brings the count back below 200.
    EXPECT_EQ(bout.GameState, Menu);
    EXPECT_LT(physics.BodyCount, 200);

    // In the hidden part the limit is 400. Passing it leaves for the menu.
    start_hidden_part(world);
    while (physics.BodyCount <= 400)
        make_box(physics, 1, -1, 1, 0, 100 + physics.BodyCount * 3.0f, 0, 0, 1);
    ticks(1);
    EXPECT_EQ(bout.GameState, Menu);
}

TEST_F(GameFlowTest, CameraDistancesOrbitAndMenuMatrix) {
    start_bout(world);
    // Wrestlers 10 and 40 apart: the eye stays 0.75 D from their midpoint.
    for (float apart : {10.0f, 40.0f}) {
        // Wrestler 1 is shifted along z so that its horizontal distance from wrestler 0 is apart.
        // update_camera then places the eye.
        Vec3 c0 = wrestler_centre_of_mass(bout.Wrestlers[0]);
        Vec3 c1 = wrestler_centre_of_mass(bout.Wrestlers[1]);
        float now = std::hypot(c1.x - c0.x, c1.z - c0.z);
        for (Body* b : bout.Wrestlers[1].FigureBodies) b->Position.z += apart - now;
        update_camera(world, Input.State);
        c1 = wrestler_centre_of_mass(bout.Wrestlers[1]);
        Vec3 mid = vec3_scale(vec3_add(c0, c1), 0.5f);
        // D = max(1.27 × distance + 10, 40). At 10 apart, 22.7 gives way to 40, so the eye sits at
        // 30. At 40 apart, D is 60.8 and the eye sits at 45.6.
        float d = std::max(1.27f * std::sqrt(vec3_length_squared(vec3_sub(c0, c1))) + 10.0f, 40.0f);
        float eye =
            std::hypot(world.View.State.PrevEye.x - mid.x, world.View.State.PrevEye.z - mid.z);
        EXPECT_NEAR(eye, 0.75f * d, 0.01f) << apart;
        // The eye height is a fixed 24, whatever the distance.
        EXPECT_EQ(world.View.State.PrevEye.y, 24.0f);
    }
    start_hidden_part(world);
    float heading = world.View.State.Heading;
    input_key_down(ScanRight);
    // After 100 updates with Right held, OrbitAngle is 2. The eye stays 0.75 × 50 = 37.5 from the
    // single wrestler.
    for (int i = 0; i < 100; i++) update_camera(world, Input.State);
    EXPECT_NEAR(world.View.State.OrbitAngle, 2.0f, 1e-4f);
    EXPECT_EQ(world.View.State.Heading, heading); // one wrestler: the heading never changes
    Vec3 c0 = wrestler_centre_of_mass(bout.Wrestlers[0]);
    float eye = std::hypot(world.View.State.PrevEye.x - c0.x, world.View.State.PrevEye.z - c0.z);
    EXPECT_NEAR(eye, 0.75f * 50.0f, 0.01f);

    input_reset();
    // The menu camera is a fixed rotation about x and then y, with x at -129. It must match
    // exactly on every one of the three updates.
    build_menu(world, Input.State);
    Mat3 expected;
    mat3_identity(expected);
    mat3_post_rotate_x(expected, 0.05f);
    mat3_post_rotate_y(expected, -1.6650441f);
    for (int tick = 0; tick < 3; tick++) {
        update_camera(world, Input.State);
        for (int k = 0; k < 9; k++) EXPECT_EQ(world.View.Matrix.m[k], expected.m[k]);
        EXPECT_EQ(world.View.Position.x, -129.0f);
    }
}

TEST_F(GameFlowTest, TextQuads) {
    TextFrame frame = {};
    mat3_identity(frame.CameraMatrix);
    TextQueueState& queue = world.Texts;
    clear_text_queue(queue);
    // At tick 0 the wobble phases are a = 1.1 and b = 0.
    Vec3 p = text_point_to_world(frame, 0, 0);
    // The reference y repeats the wobble by hand: three updates of y, each from the latest x with
    // phase 1.1. The x step is skipped on the first pass.
    float wx = 0.004f * std::sin(0.0f), wy = 0.0f;
    for (int i = 0; i < 3; i++) {
        wx = wx + (i == 0 ? 0 : 0.004f * std::sin(10 * wy));
        wy = wy + 0.004f * std::cos(10 * wx + 1.1f);
    }
    // With the identity camera matrix, the point lies at depth 2.
    EXPECT_NEAR(p.z, 2.0f, 1e-6f);
    EXPECT_NEAR(p.y, wy, 1e-6f);

    // An empty string queues nothing.
    draw_text(queue, frame, 0, 0, "", 0xC0FFFFFFu);
    EXPECT_EQ(queue.Count, 0);
    draw_text(queue, frame, 0.1f, 0.2f, "ab\ncd", 0xC0123456u);
    // Each character takes 18 vertices, and the newline takes none, so 4 × 18.
    ASSERT_EQ(queue.Count, 4 * 18);
    // Outlines in black with the text's alpha, then the glyph in its colour.
    EXPECT_EQ(queue.Vertices[0].Colour, 0xC0000000u);
    EXPECT_EQ(queue.Vertices[11].Colour, 0xC0000000u);
    EXPECT_EQ(queue.Vertices[12].Colour, 0xC0123456u);
    // 'a' is code 97: cell (1, 6).
    EXPECT_FLOAT_EQ(queue.Vertices[12].U, 0.0625f);
    EXPECT_FLOAT_EQ(queue.Vertices[12].V, 0.375f);
    // The second line starts at the first's x, one line lower.
    Vec3 first = text_point_to_world(frame, 0.1f, 0.2f);
    Vec3 third = text_point_to_world(frame, 0.1f, 0.2f - 0.038f);
    // The third glyph, 'c', has index 2. Its first glyph corner matches the start point moved down
    // by one line height of 0.038.
    EXPECT_NEAR(queue.Vertices[2 * 18 + 12].X, third.x, 1e-6f);
    EXPECT_NEAR(queue.Vertices[2 * 18 + 12].Y, third.y, 1e-6f);
    EXPECT_NE(first.y, third.y);
    // A full queue drops further characters.
    clear_text_queue(queue);
    std::string lots(2000, 'x');
    draw_text(queue, frame, 0, 0, lots.c_str(), 0xFFFFFFFFu);
    // Only 1365 of the 2000 characters fit, which is 24570 vertices.
    EXPECT_EQ(queue.Count, 1365 * 18);
}

// Every corner of every glyph is exactly the point the wobble gives for it,
// as the pen walks: whether the glyph follows another on its line or starts
// a new one, on lines shorter or longer than the one above, and past the
// lengths the layout keeps rows for.
TEST_F(GameFlowTest, TextCornersAreTheWobbledPoints) {
    // A fixed tick pins the wobble phases, so the expected corners can be compared exactly.
    TextFrame frame = {};
    mat3_identity(frame.CameraMatrix);
    frame.Tick = 1234;
    TextQueueState& queue = world.Texts;
    // The texts cover a break after one glyph, lines longer and shorter than the one above, an
    // empty line, a leading and a trailing break, and lines of 150, 70 and 130 characters.
    const std::string texts[] = {
        "abc\nde",
        "a\nlonger line\nshort\n\nx",
        "\nstarts with a break\n",
        std::string(150, 'x') + "\n" + std::string(70, 'y') + "\n" + std::string(130, 'z'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        clear_text_queue(queue);
        draw_text(queue, frame, 0.1f, 0.2f, text.c_str(), 0xFFFFFFFFu);
        // The pen as the game has always walked it.
        float pen_x = 0.1f, pen_y = 0.2f;
        int g = 0;
        // g counts glyph cells. In the reference walk, a newline right after a glyph is consumed
        // as a line break. A newline at the start or after another newline is laid out as a glyph
        // cell and moves the pen right.
        for (const char* c = text.c_str(); *c; c++, g++) {
            // Each glyph advances the pen by 0.025 across, and each line break by 0.038 down.
            float x = pen_x, y = pen_y;
            // The glyph's own layer: tl, tr, bl, tr, br, bl.
            const Vec3 corners[6] = {text_point_to_world(frame, x, y),
                                     text_point_to_world(frame, x + 0.025f, y),
                                     text_point_to_world(frame, x, y - 0.038f),
                                     text_point_to_world(frame, x + 0.025f, y),
                                     text_point_to_world(frame, x + 0.025f, y - 0.038f),
                                     text_point_to_world(frame, x, y - 0.038f)};
            // The count is checked before indexing, so that a short queue fails the test instead
            // of reading past the queued vertices.
            ASSERT_LE((g + 1) * 18, queue.Count);
            for (int k = 0; k < 6; k++) {
                const TextVertex& v = queue.Vertices[g * 18 + 12 + k];
                // Exact equality, not a tolerance, requires the queue to use the same wobble
                // computation as text_point_to_world.
                ASSERT_EQ(v.X, corners[k].x) << "glyph " << g << " corner " << k;
                ASSERT_EQ(v.Y, corners[k].y) << "glyph " << g << " corner " << k;
                ASSERT_EQ(v.Z, corners[k].z) << "glyph " << g << " corner " << k;
            }
            // A following newline resets x to the start column, drops one line, and is skipped so
            // that it takes no cell.
            if (c[1] == '\n') {
                pen_x = 0.1f;
                pen_y -= 0.038f;
                c++;
            } else {
                pen_x += 0.025f;
            }
        }
        // Every cell of the walk is queued, and nothing more.
        EXPECT_EQ(queue.Count, g * 18);
    }
}

// Demo bouts differ by their number, and a number always gives the same bout.
TEST_F(GameFlowTest, DemoBoutsAreSeededFromTheirNumber) {
    // A bout's starting pose is recorded as each wrestler's pelvis x, z and first orientation
    // entry.
    auto start_of = [&](int32_t number) {
        start_demo_bout(world, number);
        std::vector<float> pose;
        for (Wrestler* w = bout.Wrestlers; w != bout.Wrestlers + bout.WrestlerCount; w++) {
            Body& p = *w->FigureBodies[Pelvis];
            pose.insert(pose.end(), {p.Position.x, p.Position.z, p.Orientation.m[0]});
        }
        return pose;
    };
    std::vector<float> three = start_of(3);
    // In a demo bout, both wrestlers have control source 2.
    EXPECT_EQ(bout.Wrestlers[0].ControlSource, 2);
    EXPECT_EQ(bout.Wrestlers[1].ControlSource, 2);
    // The same number gives an identical pose, and a different number gives a different one.
    EXPECT_EQ(start_of(3), three);
    EXPECT_NE(start_of(4), three);
}
