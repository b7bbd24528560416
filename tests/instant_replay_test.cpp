// The instant replay as the loop runs it: R on the result screen, the keys
// during a replay, what it plays and what it leaves.
#include "app/main_loop.h"
#include "audio/audio_state.h"
#include "audio/music_control.h"
#include "audio/sound_effects.h"
#include "game/game_flow.h"
#include "game/instant_replay.h"
#include "game/scenes.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "replay/input_script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

using namespace bb;

namespace {

bool texts_contain(const World& world, const char* text) {
    const QueuedTextLog& log = world.Texts.Log;
    for (int i = 0; i < log.Count; i++)
        if (std::strcmp(log.Pool + log.Offsets[i], text) == 0) return true;
    return false;
}

struct InstantReplayTest : ::testing::Test {
    std::unique_ptr<World> world_storage = new_world();
    World& world = *world_storage;
    int64_t started = -1, decided = -1; // the run's ticks of the bout's start and decision

    void SetUp() override {
        input_reset();
        clear_input_script();
        Loop.TicksRun = 0;
        Loop.TickLimit = -1;
        Loop.Paused = false;
        Loop.TicksPaused = 0;
        start_named_scene(world, Input.State, "bout", false);
        instant_replay_init(world);
    }
    void TearDown() override {
        instant_replay_release();
        clear_input_script();
        input_reset();
        Loop.TicksRun = 0;
        Loop.TicksPaused = 0;
    }
    // Plays the scene's bout with Down held from the first tick to its result.
    void play_to_result(const std::string& more_script = "") {
        std::string error;
        ASSERT_TRUE(parse_input_script("1 down down\n" + more_script, "bout", error)) << error;
        while (world.Bout.GameState != BoutDecided && Loop.TicksRun < 3000) {
            run_tick(world, 1);
            if (started < 0 && world.Bout.GameState == BoutRunning) started = Loop.TicksRun;
        }
        ASSERT_EQ(world.Bout.GameState, BoutDecided);
        decided = Loop.TicksRun;
    }
    void press(int scan_code) {
        input_key_down(scan_code);
        input_key_up(scan_code);
    }
};

} // namespace

TEST_F(InstantReplayTest, PlaysTheBoutFromItsStartThenTheResultScreenComesBack) {
    play_to_result();
    for (int i = 0; i < 20; i++) run_tick(world, 1);
    uint64_t before = world_hash(world);
    WorldSnapshot result;
    save_world(world, result);

    int32_t music = Audio.MusicStartPosition;
    Audio.MusicStartPosition = 3;
    int64_t sounds = SoundEffects.TriggerCount;
    press(ScanR);
    run_tick(world, 1);
    ASSERT_TRUE(instant_replay_playing());
    EXPECT_EQ(world.Bout.GameState, BoutRunning);
    EXPECT_TRUE(texts_contain(world, "Replay"));
    int64_t replayed = 1;
    bool decided_again = false;
    while (instant_replay_playing()) {
        uint8_t draw = replayed % 2; // the word shows on drawing ticks only
        run_tick(world, draw);
        if (!instant_replay_playing()) break;
        replayed++;
        EXPECT_EQ(texts_contain(world, "Replay"), draw != 0);
        if (replayed == decided - started) decided_again = world.Bout.GameState == BoutDecided;
    }
    EXPECT_TRUE(decided_again) << "the replayed bout is decided at the tick the bout was";
    EXPECT_EQ(replayed, decided - started + InstantReplayTail);
    // Its impacts sounded; its music cue at the decision did not restart the music.
    EXPECT_GT(SoundEffects.TriggerCount, sounds);
    EXPECT_EQ(Audio.MusicStartPosition, 3);
    Audio.MusicStartPosition = music;

    // The tick that ended the replay ran the live world on from the result screen.
    std::unique_ptr<World> reference = new_world();
    restore_world(*reference, result);
    InputStateRecord input;
    input_reset(input);
    std::memcpy(input.KeyDown, Input.State.KeyDown, sizeof input.KeyDown);
    EXPECT_NE(world_hash(*reference), world_hash(world));
    EXPECT_EQ(world_hash(*reference), before);
    game_tick(*reference, input, 1);
    EXPECT_EQ(world_hash(*reference), world_hash(world));
    EXPECT_EQ(world.Bout.GameState, BoutDecided);
}

// Against the hard level the replayed bout plans as the live one did: it
// reaches the decision in the very world the bout was decided in.
TEST_F(InstantReplayTest, BoutAgainstHardPlaysAgainAlike) {
    world.OpponentLevel = LevelHard;
    start_named_scene(world, Input.State, "bout", false);
    instant_replay_init(world);
    play_to_result();
    std::unique_ptr<World> live = new_world();
    copy_world(*live, world);
    press(ScanR);
    int64_t replayed = 0;
    while (replayed < decided - started) {
        run_tick(world, 1);
        ASSERT_TRUE(instant_replay_playing());
        replayed++;
    }
    std::unique_ptr<World> again = new_world();
    copy_world(*again, world);
    again->View = live->View; // the replay's camera orbits
    EXPECT_EQ(again->Bout.GameState, BoutDecided);
    EXPECT_EQ(world_hash(*again), world_hash(*live));
}

// A pause in the bout is no part of its replay: the replay reaches the
// decision in the very world the bout was decided in, without pausing.
TEST_F(InstantReplayTest, BoutPausedPlaysAgainWithoutThePause) {
    // Keys held and let go during the pause act when it ends.
    play_to_result("500 down p\n501 up p\n600 down left\n700 down p\n701 up p\n750 up left\n");
    ASSERT_LT(started, 500) << "the pause falls in the bout";
    ASSERT_EQ(Loop.TicksPaused, 200);
    std::unique_ptr<World> live = new_world();
    copy_world(*live, world);
    press(ScanR);
    int64_t replayed = 0;
    while (replayed < decided - started - 200) {
        run_tick(world, 1);
        ASSERT_TRUE(instant_replay_playing());
        replayed++;
    }
    std::unique_ptr<World> again = new_world();
    copy_world(*again, world);
    again->View = live->View;
    EXPECT_EQ(again->Bout.GameState, BoutDecided);
    EXPECT_EQ(world_hash(*again), world_hash(*live));
    for (;;) {
        run_tick(world, 1);
        if (!instant_replay_playing()) break;
        replayed++;
    }
    EXPECT_EQ(replayed, decided - started - 200 + InstantReplayTail);
}

// Escape and Space end a replay and do nothing more; R starts it again.
TEST_F(InstantReplayTest, KeysDuringAReplay) {
    play_to_result();
    run_tick(world, 1);
    uint64_t result = world_hash(world);
    struct Case {
        int key;
        const char* what;
    };
    for (Case c : {Case{ScanEscape, "Escape"}, Case{ScanSpace, "Space"}}) {
        SCOPED_TRACE(c.what);
        press(ScanR);
        for (int i = 0; i < 30; i++) run_tick(world, 1);
        ASSERT_TRUE(instant_replay_playing());
        press(c.key);
        world.FramePending = 0;
        run_tick(world, 0); // the live tick runs at once, undrawn: it changes nothing
        EXPECT_FALSE(instant_replay_playing());
        EXPECT_EQ(world.Bout.GameState, BoutDecided); // neither the menu nor the next bout
        EXPECT_EQ(Input.State.EscapeRequested, 0);
        EXPECT_EQ(Input.State.KeyPressed[ScanSpace], 0);
        run_tick(world, 1);
        EXPECT_EQ(world.Bout.GameState, BoutDecided);
        result = world_hash(world);
    }
    // R again, 40 ticks in: the replay starts over and lasts 40 ticks longer.
    press(ScanR);
    for (int i = 0; i < 40; i++) run_tick(world, 1);
    press(ScanR);
    int64_t ticks = 0;
    while (instant_replay_playing()) {
        run_tick(world, 1);
        ticks++;
    }
    EXPECT_EQ(ticks, decided - started + InstantReplayTail + 1);
    EXPECT_NE(world_hash(world), result);
}

// R pressed while the bout runs is read and dropped then: it starts no replay
// when the result comes.
TEST_F(InstantReplayTest, RDuringTheBoutIsNotKeptForTheResult) {
    play_to_result();
    int64_t d = decided;
    TearDown();
    reset_world(world);
    started = decided = -1;
    SetUp();
    play_to_result(std::to_string(d - 5) + " down r\n" + std::to_string(d - 4) + " up r\n");
    for (int i = 0; i < 10; i++) run_tick(world, 1);
    EXPECT_FALSE(instant_replay_playing());
    EXPECT_EQ(world.Bout.GameState, BoutDecided);
}

// A bout that took more input events than its log keeps cannot be replayed:
// R does nothing on its result screen.
TEST_F(InstantReplayTest, BoutWithFullEventLogIsNotReplayed) {
    play_to_result();
    int64_t from = started + 10, ticks = MaxBoutEvents / 200 + 10;
    ASSERT_LT(from + ticks, decided) << "the keys must come while the bout runs";
    TearDown();
    reset_world(world);
    SetUp();
    // F2 pressed and released 100 times a tick: each press changes the input.
    std::string script;
    for (int64_t tick = from; tick < from + ticks; tick++)
        for (int k = 0; k < 100; k++)
            script += std::to_string(tick) + " down 0x3C\n" + std::to_string(tick) + " up 0x3C\n";
    play_to_result(script);
    press(ScanR);
    run_tick(world, 1);
    EXPECT_FALSE(instant_replay_playing());
    EXPECT_EQ(world.Bout.GameState, BoutDecided);
}
