#include "app/main_loop.h"
#include "audio/audio_state.h"
#include "audio/music_control.h"
#include "audio/sound_effects.h"
#include "game/game_flow.h"
#include "game/scenes.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "output/tick_events.h"
#include "render/projection.h"
#include "render/renderer.h"
#include "render/shell_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <memory>
#include <string>
#include <vector>

using namespace bb;

namespace {

struct LoopFixture : ::testing::Test {
    std::unique_ptr<World> world_storage = new_world();
    World& world = *world_storage;
    void SetUp() override {
        Loop.LastTick = 0;
        Loop.TicksRun = 0;
        Loop.TickLimit = -1;
        Loop.Paused = false;
        Loop.TicksPaused = 0;
        input_reset();
    }
    void TearDown() override {
        input_reset();
        Loop.TickLimit = -1;
        Loop.TicksRun = 0;
        Loop.Paused = false;
        Loop.TicksPaused = 0;
    }
    void press(int code) {
        input_key_down(code);
        input_key_up(code);
    }
};

std::vector<int> draws_of(const LoopPass& p) {
    std::vector<int> d;
    if (p.Yield) d.push_back(-1);
    for (int i = 0; i < p.TickRuns; i++) d.push_back(p.Draw[i]);
    return d;
}

} // namespace

TEST(TickClock, IsMillisecondsOverTenWithoutWrapping) {
    EXPECT_EQ(tick_from_milliseconds(0), 0);
    EXPECT_EQ(tick_from_milliseconds(9), 0);
    EXPECT_EQ(tick_from_milliseconds(10), 1);
    EXPECT_EQ(tick_from_milliseconds(50000000), 5000000);
    // Past the 32-bit millisecond wrap of 49.7 days the tick keeps rising.
    EXPECT_EQ(tick_from_milliseconds(UINT64_C(4294967296) + 10), 429496730);
}

TEST_F(LoopFixture, RulesForOneClockReading) {
    struct Case {
        const char* what;
        int64_t last_tick;
        int64_t now;
        int key;               // scan code held, 0 for none
        std::vector<int> runs; // draw flag of each tick run; -1 means a yield
        int64_t last_after;
    };
    const Case cases[] = {
        {"first pass jumps to the clock and draws", 0, 123456, 0, {1}, 123456},
        {"no tick due yields", 500, 500, 0, {-1}, 500},
        {"clock behind yields", 500, 499, 0, {-1}, 500},
        {"one due tick draws", 499, 500, 0, {1}, 500},
        {"backlog of 20 runs one undrawn tick", 479, 500, 0, {0}, 480},
        {"backlog of 21 is dropped and draws", 478, 500, 0, {1}, 500},
        {"fast forward: three undrawn, then the drawn one", 499, 500, Scan9, {0, 0, 0, 1}, 500},
        {"fast forward behind: four undrawn", 490, 500, Scan9, {0, 0, 0, 0}, 491},
        {"slow motion skips the next three clock ticks", 499, 500, Scan8, {1}, 503},
        {"slow motion after a drop", 100, 500, Scan8, {1}, 503},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        input_reset();
        if (c.key) Input.State.KeyDown[c.key] = 1;
        Loop.LastTick = c.last_tick;
        EXPECT_EQ(draws_of(plan_loop_pass(c.now)), c.runs);
        EXPECT_EQ(Loop.LastTick, c.last_after);
    }
}

TEST_F(LoopFixture, BacklogRunsOneTickPerPassThenDraws) {
    Loop.LastTick = 1000;
    int undrawn = 0, passes = 0;
    LoopPass p;
    do {
        p = plan_loop_pass(1010);
        passes++;
        if (p.TickRuns == 1 && p.Draw[0] == 0) undrawn++;
    } while (!(p.TickRuns == 1 && p.Draw[0] == 1));
    EXPECT_EQ(undrawn, 9);
    EXPECT_EQ(passes, 10);
    EXPECT_EQ(Loop.LastTick, 1010);
}

TEST_F(LoopFixture, SlowMotionRunsEveryFourthClockTick) {
    Input.State.KeyDown[Scan8] = 1;
    Loop.LastTick = 99;
    int ticks = 0;
    for (int64_t now = 100; now < 140; now++) ticks += plan_loop_pass(now).TickRuns;
    EXPECT_EQ(ticks, 10);
}

TEST_F(LoopFixture, RunPassStopsAtTheTickLimit) {
    Loop.TickLimit = 2;
    int before = world.Bout.TickCount;
    Input.State.KeyDown[Scan9] = 1;
    Loop.LastTick = 9;
    run_loop_pass(world, plan_loop_pass(10));
    EXPECT_EQ(world.Bout.TickCount - before, 2);
    EXPECT_TRUE(loop_should_end(world));
}

TEST_F(LoopFixture, TicksAScreenshotWaitsForAreDrawn) {
    LoopPass catching_up = {1, {0, 0, 0, 0}, false};
    run_loop_pass(world, catching_up, 5);
    EXPECT_EQ(world.FramePending, 0); // tick 1 is before 5
    Loop.TicksRun = 4;
    run_loop_pass(world, catching_up, 5);
    EXPECT_EQ(world.FramePending, 1); // tick 5 is drawn
}

TEST_F(LoopFixture, DrawingTickAsksForAFrame) {
    game_tick(world, Input.State, 0);
    EXPECT_EQ(world.FramePending, 0);
    game_tick(world, Input.State, 1);
    EXPECT_EQ(world.FramePending, 1);
}

// Sounds and the music cue a tick asks for reach the audio side once, after it.
TEST_F(LoopFixture, TickEventsAreDeliveredOnce) {
    int32_t music_position = Audio.MusicStartPosition;
    queue_sound(world.Physics, 5, 1.0f, 0.75f, 2);
    queue_sound(world.Physics, 3, 1.5f, 0.5f, 0);
    world.Bout.MusicCue = 9;
    int64_t before = SoundEffects.TriggerCount;
    deliver_tick_events(world);
    ASSERT_EQ(SoundEffects.TriggerCount - before, 2);
    const SoundTrigger& first = SoundEffects.RecentTriggers[before % RecentSoundTriggerCount];
    const SoundTrigger& second = SoundEffects.RecentTriggers[(before + 1) % RecentSoundTriggerCount];
    EXPECT_EQ(first.Effect, 5);
    EXPECT_EQ(first.VoiceId, 2);
    EXPECT_EQ(second.Effect, 3);
    EXPECT_EQ(second.Frequency, 1.5f);
    EXPECT_EQ(second.Volume, 0.5f);
    EXPECT_EQ(Audio.MusicStartPosition, 9); // no music running: remembered for its start
    EXPECT_EQ(world.Physics.SoundCount, 0);
    EXPECT_EQ(world.Bout.MusicCue, -1);
    Audio.MusicStartPosition = 3;
    deliver_tick_events(world);
    EXPECT_EQ(SoundEffects.TriggerCount - before, 2);
    EXPECT_EQ(Audio.MusicStartPosition, 3);
    Audio.MusicStartPosition = music_position;
}

// The lighting page's choice is the world's until the shell hands it to the
// renderer after the tick; the next tick forgets it.
TEST_F(LoopFixture, LightingChoiceIsAppliedAfterTheTick) {
    world.LightCountCue = 12;
    world.ShadowsCue = 0;
    deliver_tick_events(world);
    EXPECT_EQ(Renderer.LightCount, 12);
    EXPECT_EQ(Renderer.ShadowsOn, 0);
    EXPECT_EQ(world.LightCountCue, 0);
    EXPECT_EQ(world.ShadowsCue, -1);
    world.ShadowsCue = 1; // shadows back on, the count kept
    deliver_tick_events(world);
    EXPECT_EQ(Renderer.LightCount, 12);
    EXPECT_EQ(Renderer.ShadowsOn, 1);
    Renderer.LightCount = 4;
}

TEST_F(LoopFixture, DroppedTicksCountedButNotTheFirstJumpToTheClock) {
    Loop.TicksDropped = 0;
    plan_loop_pass(5000); // start-up: the clock is far ahead of tick 0
    EXPECT_EQ(Loop.TicksDropped, 0);
    plan_loop_pass(5015); // a backlog of 14: run, no drop
    EXPECT_EQ(Loop.TicksDropped, 0);
    plan_loop_pass(5040); // LastTick 5002: 38 behind, all dropped
    EXPECT_EQ(Loop.TicksDropped, 38);
    EXPECT_EQ(Loop.LastTick, 5040);
    Loop.TicksDropped = 0;
}

// With vsync at 60 Hz every drawn frame waits for the next refresh (16.7 ms,
// more than a tick), so the pass after it finds a tick or two due. The loop
// must still run 100 ticks a second, draw once per refresh and drop nothing.
TEST_F(LoopFixture, VsyncAtSixtyHertzKeepsOneHundredTicksASecond) {
    const double refresh_ms = 1000.0 / 60;
    double ms = 1000; // a tenth of a millisecond passes between passes otherwise
    int64_t ticks = 0, frames = 0, dropped_before = Loop.TicksDropped;
    int64_t first_tick = -1;
    while (ms < 11000) {
        LoopPass pass = plan_loop_pass(tick_from_milliseconds(static_cast<uint64_t>(ms)));
        if (first_tick < 0 && pass.TickRuns) first_tick = Loop.LastTick;
        ticks += pass.TickRuns;
        ms += 0.1;
        if (pass.TickRuns && pass.Draw[pass.TickRuns - 1]) {
            frames++;
            ms = (static_cast<int64_t>(ms / refresh_ms) + 1) * refresh_ms;
        }
    }
    EXPECT_NEAR(ticks, 1000, 2);
    EXPECT_NEAR(frames, 600, 2);
    EXPECT_EQ(Loop.TicksDropped, dropped_before);
}

// P: the loop's ticks go on and the world stands still, "Paused" over its
// texts once per frame; P again and the world goes on as if nothing happened.
TEST_F(LoopFixture, PauseHoldsTheWorldAndGoesOnAsIfNothingHappened) {
    std::unique_ptr<World> alone = new_world();
    start_named_scene(*alone, Input.State, "bout", false);
    for (int i = 0; i < 301; i++) game_tick(*alone, Input.State, 1);

    start_named_scene(world, Input.State, "bout", false);
    for (int i = 0; i < 300; i++) run_tick(world, 1);
    press(ScanP);
    uint64_t held = world_hash(world);
    for (int i = 0; i < 50; i++) {
        world.FramePending = 0;
        run_tick(world, 1);
        ASSERT_TRUE(Loop.Paused);
        ASSERT_EQ(world_hash(world), held) << "paused tick " << i;
        EXPECT_EQ(world.FramePending, 1) << "a paused drawing tick still shows its frame";
        queue_shell_texts(world, Loop.Paused);
    }
    const QueuedTextLog& log = Renderer.Shell.Queue.Log;
    int paused = 0;
    for (int i = 0; i < log.Count; i++) paused += std::strcmp(log.Pool + log.Offsets[i], "Paused") == 0;
    EXPECT_EQ(paused, 1) << "once a frame, not once a paused tick";
    EXPECT_EQ(Loop.TicksRun, 350);
    EXPECT_EQ(Loop.TicksPaused, 50);
    press(ScanP);
    run_tick(world, 1);
    EXPECT_FALSE(Loop.Paused);
    EXPECT_EQ(world_hash(world), world_hash(*alone));
}

TEST_F(LoopFixture, OnlyAGamePlayedHerePauses) {
    struct Case {
        const char* scene;
        bool pauses;
    };
    for (Case c : {Case{"menu", false}, Case{"demo", false}, Case{"bout", true},
                   Case{"practice", true}, Case{"hidden", true}}) {
        SCOPED_TRACE(c.scene);
        Loop.Paused = false;
        std::unique_ptr<World> w = new_world();
        start_named_scene(*w, Input.State, c.scene, false);
        run_tick(*w, 1);
        press(ScanP);
        run_tick(*w, 1);
        EXPECT_EQ(Loop.Paused, c.pauses);
        if (!c.pauses) continue;
        // Escape goes on, and back to the menu as always.
        press(ScanEscape);
        run_tick(*w, 1);
        EXPECT_FALSE(Loop.Paused);
        EXPECT_EQ(w->Bout.GameState, Menu);
    }
}

// F1's controls fit every window from 640 by 360 up, 4:3 and wide, in a
// bout and in the menu: every glyph corner lies inside the view.
TEST_F(LoopFixture, ControlsOverlayFitsEveryWindow) {
    for (const char* scene : {"bout", "menu"}) {
        std::unique_ptr<World> w = new_world();
        start_named_scene(*w, Input.State, scene, false);
        run_tick(*w, 1);
        press(ScanF1);
        run_tick(*w, 1);
        ASSERT_TRUE(Renderer.Shell.ControlsShown);
        queue_shell_texts(*w, false);
        const TextQueueState& q = Renderer.Shell.Queue;
        ASSERT_GT(q.Count, 1000);
        for (auto [width, height] : {std::pair{640, 360}, {640, 480}, {1024, 768}, {1920, 1080},
                                     {800, 600}, {2560, 1080}}) {
            Projection p = projection_for_drawable(width, height, true);
            float most_x = 0, most_y = 0;
            for (int i = 0; i < q.Count; i++) {
                const TextVertex& v = q.Vertices[i];
                Vec3 c = mat3_mul_vec(w->View.Matrix, vec3_sub(Vec3{v.X, v.Y, v.Z}, w->View.Position));
                most_x = std::max(most_x, std::fabs(c.x / c.z) / p.Tx);
                most_y = std::max(most_y, std::fabs(c.y / c.z) / p.Ty);
            }
            EXPECT_LT(most_x, 0.98f) << scene << " " << width << "x" << height;
            EXPECT_LT(most_y, 0.98f) << scene << " " << width << "x" << height;
        }
        press(ScanF1);
        run_tick(*w, 1);
        EXPECT_FALSE(Renderer.Shell.ControlsShown);
    }
}

// The start hint shows under a bout's controls until a bout of the players'
// is played in the run; the demo's bouts do not count.
TEST_F(LoopFixture, StartHintUntilTheFirstBout) {
    Renderer.Shell.BoutPlayed = false;
    auto hinted = [] {
        const QueuedTextLog& log = Renderer.Shell.Queue.Log;
        for (int i = 0; i < log.Count; i++)
            if (std::strcmp(log.Pool + log.Offsets[i], StartHintText[0]) == 0) return true;
        return false;
    };
    std::unique_ptr<World> demo = new_world();
    start_named_scene(*demo, Input.State, "demo", false);
    for (int i = 0; i < 1500; i++) game_tick(*demo, Input.State, 1);
    queue_shell_texts(*demo, false);
    EXPECT_FALSE(hinted());
    start_named_scene(world, Input.State, "bout", false);
    game_tick(world, Input.State, 1);
    queue_shell_texts(world, false);
    EXPECT_TRUE(hinted());
    input_key_down(ScanDown);
    for (int i = 0; i < 3000 && world.Bout.GameState == BoutWaiting; i++) game_tick(world, Input.State, 1);
    ASSERT_EQ(world.Bout.GameState, BoutRunning);
    queue_shell_texts(world, false);
    start_named_scene(world, Input.State, "bout", false);
    game_tick(world, Input.State, 1);
    queue_shell_texts(world, false);
    EXPECT_FALSE(hinted()) << "shown once a bout was played";
    Renderer.Shell.BoutPlayed = false;
}

// Who is who: "You" over the player's wrestler (P1 and P2 for two players,
// the network side's own), a few seconds into the bout; then the winner.
TEST_F(LoopFixture, MarkersNameThePlayersThenTheWinner) {
    auto shown = [] {
        std::vector<std::string> texts;
        const QueuedTextLog& log = Renderer.Shell.Queue.Log;
        for (int i = 0; i < log.Count; i++) texts.push_back(log.Pool + log.Offsets[i]);
        return texts;
    };
    using Texts = std::vector<std::string>;
    Renderer.Shell.BoutPlayed = true; // no start hint among them
    start_named_scene(world, Input.State, "bout", false);
    game_tick(world, Input.State, 1);
    queue_shell_texts(world, false);
    EXPECT_EQ(shown(), Texts{"You"});
    queue_shell_texts(world, false, 1);
    EXPECT_EQ(shown(), Texts{"You"}) << "a network side's own";
    start_named_scene(world, Input.State, "bout", true);
    // Once the camera has both in sight.
    for (int i = 0; i < 150; i++) game_tick(world, Input.State, 1);
    queue_shell_texts(world, false);
    EXPECT_EQ(shown(), (Texts{"P1", "P2"}));
    input_key_down(ScanDown);
    input_key_down(ScanS);
    int ran = 0;
    for (; ran < 4000 && world.Bout.GameState != BoutDecided; ran++) {
        game_tick(world, Input.State, 1);
        if (world.Bout.GameState == BoutRunning &&
            world.Bout.TickCount - world.Bout.BoutStartTick == MarkerTicks) {
            queue_shell_texts(world, false);
            EXPECT_EQ(shown(), Texts{}) << "gone a few seconds into the bout";
        }
    }
    ASSERT_EQ(world.Bout.GameState, BoutDecided);
    queue_shell_texts(world, false);
    EXPECT_EQ(shown(), Texts{world.Bout.LastWinner == 0 ? "P1 wins" : "P2 wins"});
    Renderer.Shell.BoutPlayed = false;
}
