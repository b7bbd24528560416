/*
 * Tests the text replay format: a header line of versions and settings, and one-line events, each
 * written and then parsed back. The header tests cover fields in any order, tabs and a trailing
 * carriage return, the computer levels that are written only when not classic, and error messages
 * checked by their prefix. They also check that a file with another simulation version is still
 * read far enough for replay_simulation_matches to name both versions. The event tests check that
 * each kind round-trips to the exact text and, for click rays, to the exact float bits. Malformed
 * lines come back as bad, while comment and blank lines are skipped.
 */
#include "game/version.h"
#include "input/input.h"
#include "replay/replay_file.h"
#include "wrestler/wrestler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace bb;

TEST(ReplayHeader, LineReadsBackAsWritten) {
    // With classic levels the line ends at shadows, since levels are written only when they differ
    // from classic.
    ReplayHeader h = this_game_header("bout", true, 4, true);
    std::string line = replay_header_line(h);
    EXPECT_EQ(line, std::string("# brawlbox replay game=") + GameVersion +
                        " simulation=" + std::to_string(SimulationVersion) +
                        " scene=bout two-players=1 lights=4 shadows=1");
    ReplayHeader back;
    std::string error;
    ASSERT_TRUE(parse_replay_header(line, back, error)) << error;
    EXPECT_EQ(back.Game, GameVersion);
    EXPECT_EQ(back.Simulation, SimulationVersion);
    EXPECT_EQ(back.Scene, "bout");
    EXPECT_TRUE(back.TwoPlayers);
    EXPECT_EQ(back.Lights, 4);
    EXPECT_TRUE(back.Shadows);
    // The parsed simulation version equals this build's, so the match succeeds.
    EXPECT_TRUE(replay_simulation_matches(back, error));

    // Fields in another order, tabs and a line break still make a header.
    ASSERT_TRUE(parse_replay_header("# brawlbox replay\tshadows=0 lights=12 scene=demo "
                                    "two-players=0 simulation=7 game=x\r",
                                    back, error))
        << error;
    // The tab separates like a space, the trailing carriage return is dropped, and game takes a
    // non-numeric version such as x.
    EXPECT_EQ(back.Scene, "demo");
    EXPECT_EQ(back.Lights, 12);
    EXPECT_FALSE(back.Shadows);
    EXPECT_EQ(back.Simulation, 7);
}

// The computer's levels are written only when not classic, so a header
// without them, older or not, plays classic.
TEST(ReplayHeader, LevelsOtherThanClassicAreNamed) {
    ReplayHeader h = this_game_header("demo", false, 4, true);
    h.Left = LevelHard;
    h.Right = LevelEasy;
    std::string line = replay_header_line(h);
    // Levels follow shadows, left before right, and the single opponent field is never written.
    EXPECT_NE(line.find(" shadows=1 left=hard right=easy"), std::string::npos) << line;
    EXPECT_EQ(line.find("opponent="), std::string::npos) << line;
    ReplayHeader back;
    std::string error;
    ASSERT_TRUE(parse_replay_header(line, back, error)) << error;
    // With no opponent field, the parse leaves it classic.
    EXPECT_EQ(back.Opponent, LevelClassic);
    EXPECT_EQ(back.Left, LevelHard);
    EXPECT_EQ(back.Right, LevelEasy);
    ASSERT_TRUE(parse_replay_header("# brawlbox replay game=1 simulation=1 scene=bout "
                                    "two-players=0 lights=4 shadows=1 opponent=easy",
                                    back, error))
        << error;
    // A header with only the opponent field still reads it, and left stays classic when it is not
    // given.
    EXPECT_EQ(back.Opponent, LevelEasy);
    EXPECT_EQ(back.Left, LevelClassic);
}

TEST(ReplayHeader, FaultsAreNamed) {
    // ok supplies every required field after game, so each case can break exactly one thing.
    const std::string ok = " simulation=1 scene=bout two-players=0 lights=4 shadows=1";
    struct Case {
        std::string line;
        const char* message;
    };
    const Case cases[] = {
        {"100 down up", "not a brawlbox replay: the first line must start with"},
        {"# brawlbox replayed game=1", "not a brawlbox replay"},
        {"# brawlbox replay", "the header has no 'game' field"},
        {"# brawlbox replay game=1 simulation=1 scene=bout two-players=0 lights=4",
         "the header has no 'shadows' field"},
        {"# brawlbox replay game=1" + ok + " seed=5", "unknown header field 'seed=5'"},
        {"# brawlbox replay game=1" + ok + " lights", "unknown header field 'lights'"},
        {"# brawlbox replay game=1" + ok + " scene=menu", "header field 'scene' given twice"},
        {"# brawlbox replay game=" + ok, "header field 'game' needs a version, got ''"},
        {"# brawlbox replay game=1 simulation=-1 scene=bout two-players=0 lights=4 shadows=1",
         "header field 'simulation' needs a whole number, got '-1'"},
        {"# brawlbox replay game=1 simulation=1 scene=ring two-players=0 lights=4 shadows=1",
         "header field 'scene' needs one of menu, hidden, bout, practice, demo, got 'ring'"},
        {"# brawlbox replay game=1 simulation=1 scene=bout two-players=yes lights=4 shadows=1",
         "header field 'two-players' needs 0 or 1, got 'yes'"},
        {"# brawlbox replay game=1 simulation=1 scene=bout two-players=0 lights=3 shadows=1",
         "header field 'lights' needs 1, 2, 4 or 12, got '3'"},
        {"# brawlbox replay game=1 simulation=1 scene=bout two-players=0 lights=4 shadows=2",
         "header field 'shadows' needs 0 or 1, got '2'"},
        {"# brawlbox replay game=1" + ok + " opponent=tough",
         "header field 'opponent' needs easy, classic or hard, got 'tough'"},
        {"# brawlbox replay game=1" + ok + " left=hard left=easy", "header field 'left' given twice"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ReplayHeader h;
        std::string error;
        EXPECT_FALSE(parse_replay_header(c.line, h, error));
        // rfind with position 0 checks that the error starts with the message, so a case may give
        // only a prefix, as the second case does.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

// A newer game's file may hold fields this one does not know: its version is
// still read, so the refusal can say what the real difference is.
TEST(ReplayHeader, OtherSimulationIsRefusedNamingBothVersions) {
    ReplayHeader h;
    std::string error;
    // The parse fails on the unknown wind field, yet the simulation version has already been
    // filled in.
    EXPECT_FALSE(parse_replay_header(
        "# brawlbox replay game=9.0 simulation=99 scene=bout two-players=0 lights=4 shadows=1 "
        "wind=3",
        h, error));
    EXPECT_EQ(h.Simulation, 99);
    EXPECT_FALSE(replay_simulation_matches(h, error));
    // The refusal names the file's simulation and game versions, and this build's simulation
    // version.
    EXPECT_NE(error.find("simulation version 99 (game 9.0)"), std::string::npos) << error;
    EXPECT_NE(error.find("simulation version " + std::to_string(SimulationVersion)),
              std::string::npos)
        << error;
}

TEST(ReplayEvents, LinesReadBackAsWritten) {
    float tiny = 0, negative_half = -0.5f;
    // The bit pattern 1 is the smallest positive denormal float, 2^-149, which is written as
    // 0x1p-149.
    uint32_t denormal = 1;
    std::memcpy(&tiny, &denormal, sizeof tiny);
    struct Case {
        ReplayEvent event;
        const char* line;
    };
    // Known scan codes are written by name and others in hex, such as 0x3C. Rays are written only
    // when the click has one, in hexadecimal floating point so they read back exactly. Ticks as
    // large as 2^40 survive.
    const Case cases[] = {
        {{460, ReplayKeyDown, 0, ScanDown, 0, 0, 0, 0}, "460 down down"},
        {{7, ReplayKeyUp, 0, ScanR, 0, 0, 0, 0}, "7 up r"},
        {{1, ReplayKeyDown, 0, 0x3C, 0, 0, 0, 0}, "1 down 0x3C"},
        {{300, ReplayClick, 0, 0, 532, 189, 0, 0}, "300 click 532 189"},
        {{300, ReplayClick, 1, 0, 0, 65535, negative_half, tiny},
         "300 click 0 65535 -0x1p-1 0x1p-149"},
        {{1143, ReplayUndrawn, 0, 0, 0, 0, 0, 0}, "1143 undrawn"},
        {{INT64_C(1) << 40, ReplayEnd, 0, 0, 0, 0, 0, 0}, "1099511627776 end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        char line[ReplayLineSize];
        // The returned length must equal strlen of the expected text.
        int n = replay_event_line(c.event, line);
        EXPECT_STREQ(line, c.line);
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.line)));
        ReplayEvent back;
        std::string error;
        ASSERT_EQ(parse_replay_line(line, back, error), ReplayLineEvent) << error;
        EXPECT_EQ(back.Tick, c.event.Tick);
        EXPECT_EQ(back.Kind, c.event.Kind);
        EXPECT_EQ(back.Code, c.event.Code);
        EXPECT_EQ(back.X, c.event.X);
        EXPECT_EQ(back.Y, c.event.Y);
        EXPECT_EQ(back.HasRay, c.event.HasRay);
        // The ray to the bit.
        EXPECT_EQ(std::memcmp(&back.RayX, &c.event.RayX, sizeof(float)), 0);
        EXPECT_EQ(std::memcmp(&back.RayY, &c.event.RayY, sizeof(float)), 0);
    }
}

TEST(ReplayEvents, BadLinesAreRefused) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Ray parts must be finite and at most 1e6 either way: 0x1p+21 is 2097152, 1e39 overflows a
    // float, and trailing text such as the x in 0x1p-1x is refused.
    const Case cases[] = {
        {"5 undrawn now", "'undrawn' takes nothing more"},
        {"5 end 6", "'end' takes nothing more"},
        {"5 click 1 2 0.5", "'click' takes two pixel coordinates"},
        {"5 click 1 2 0.5 0.5 0.5", "'click' takes two pixel coordinates"},
        {"5 click 1 2 inf 0", "a click's ray needs finite numbers of at most 1e6 either way, "
                              "got 'inf'"},
        {"5 click 1 2 0 nan", "a click's ray needs finite numbers"},
        {"5 click 1 2 0x1p+21 0", "a click's ray needs finite numbers"},
        {"5 click 1 2 0x1p-1x 0", "a click's ray needs finite numbers"},
        {"5 click 1 2 1e39 0", "a click's ray needs finite numbers"},
        {"5", "an event needs 'down KEY', 'up KEY', 'click X Y', 'undrawn' or 'end'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ReplayEvent e;
        std::string error;
        EXPECT_EQ(parse_replay_line(c.line, e, error), ReplayLineBad);
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
    ReplayEvent e;
    std::string error;
    // A comment line may start with spaces, and a line of only whitespace, a carriage return
    // included, is skipped rather than bad.
    EXPECT_EQ(parse_replay_line("  # brawlbox replay game=1", e, error), ReplayLineSkipped);
    EXPECT_EQ(parse_replay_line(" \t\r", e, error), ReplayLineSkipped);
}
