/*
 * Tests turning a command line into an Options value and copying those options onto the shared
 * Renderer and Audio settings. Every parse goes through a local helper that adds the program name,
 * then checks the ParseOk, ParseError or ParseHelp result, the fields set and the exact error
 * text. A refusal covers bad values, repeated options and options that cannot go together, and its
 * message names the option at fault. Tests that call apply_options_to_settings first save the
 * global fields they touch and then put them back, so later tests start from the same state.
 */
#include "app/options.h"
#include "audio/audio_state.h"
#include "render/renderer.h"
#include "settings/settings.h"
#include "wrestler/wrestler.h"

#include <gtest/gtest.h>

#include <vector>

using namespace bb;

namespace {

// Takes the vector by value, so adding the program name as argv[0] changes only this copy; each
// case then lists only the real arguments, and the count passed is the size after the insert.
ParseResult parse(std::vector<const char*> args, Options& o, std::string& error) {
    args.insert(args.begin(), "brawlbox");
    return parse_command_line(static_cast<int>(args.size()), args.data(), o, error);
}

} // namespace

TEST(CommandLine, UnderscoreSwitchOnlyWhenLeading) {
    struct Case {
        std::vector<const char*> args;
        bool underscore;
    };
    // Any first argument that starts with an underscore sets the switch, including "_anything",
    // and later arguments are still parsed. An empty command line leaves it false.
    const Case cases[] = {
        {{"_"}, true},           {{"_anything"}, true}, {{"_", "--headless"}, true},
        {{"--headless"}, false}, {{}, false},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        // The error text is streamed so that a failing case shows why it was refused.
        EXPECT_EQ(parse(c.args, o, error), ParseOk) << error;
        EXPECT_EQ(o.Underscore, c.underscore);
    }
    // "_" later on the line is no switch; here it is an unknown argument.
    Options o;
    std::string error;
    // After another argument, "_" is parsed as an ordinary token and refused, and the switch stays
    // false even though parsing got past "--headless".
    EXPECT_EQ(parse({"--headless", "_"}, o, error), ParseError);
    EXPECT_FALSE(o.Underscore);
}

TEST(CommandLine, UnderscoreForcesTwoLightsWithoutShadows) {
    // apply_options_to_settings writes the global Renderer fields, so their values are saved here
    // and restored at the end. An EXPECT failure does not return early, so the restore still runs.
    int32_t lights = Renderer.LightCount, shadows = Renderer.ShadowsOn;
    Options o;
    o.Underscore = true;
    apply_options_to_settings(o);
    EXPECT_EQ(Renderer.LightCount, 2);
    EXPECT_EQ(Renderer.ShadowsOn, 0);
    Renderer.LightCount = lights;
    Renderer.ShadowsOn = shadows;
}

TEST(CommandLine, ValuesAndErrors) {
    Options o;
    std::string error;
    ASSERT_EQ(parse({"--headless", "--ticks", "1000"}, o, error), ParseOk);
    EXPECT_TRUE(o.Headless);
    EXPECT_EQ(o.Ticks, 1000);

    struct Bad {
        std::vector<const char*> args;
        const char* named;
    };
    // Each bad line must be refused with a message naming the option at fault. Whole numbers allow
    // no sign, no leading space, no trailing letters and no overflow. A token that starts with
    // "--" after --render-music is blamed on --render-music. Seconds must be finite, above 0, at
    // most 3600 and written without an exponent. --seconds and --position on their own are
    // refused, as are --record with no file and --replay with an empty one.
    const Bad bad[] = {
        {{"--bogus"}, "--bogus"},
        {{"--ticks"}, "--ticks"},
        {{"--ticks", "-5"}, "--ticks"},
        {{"--ticks", "12x"}, "--ticks"},
        {{"--ticks", "99999999999999999999"}, "--ticks"},
        {{"--render-music"}, "--render-music"},
        {{"--render-music", "--seconds", "2"}, "--render-music"},
        {{"--ticks", " 5"}, "--ticks"},
        {{"--ticks", "+5"}, "--ticks"},
        {{"--render-music", "m.wav", "--position", "+3"}, "--position"},
        {{"--render-music", "m.wav", "--position", "-1"}, "--position"},
        {{"--render-music", "m.wav", "--seconds", "0"}, "--seconds"},
        {{"--render-music", "m.wav", "--seconds", "inf"}, "--seconds"},
        {{"--render-music", "m.wav", "--seconds", "nan"}, "--seconds"},
        {{"--render-music", "m.wav", "--seconds", "3601"}, "--seconds"},
        {{"--render-music", "m.wav", "--seconds", "1e3"}, "--seconds"},
        {{"--seconds", "5"}, "--seconds"},
        {{"--position", "6"}, "--position"},
        {{"--record"}, "--record"},
        {{"--replay", ""}, "--replay"},
    };
    for (const Bad& b : bad) {
        Options bo;
        std::string e;
        EXPECT_EQ(parse(b.args, bo, e), ParseError);
        EXPECT_NE(e.find(b.named), std::string::npos) << e;
        // Messages must stay on one line, whatever the token that caused them.
        EXPECT_EQ(e.find('\n'), std::string::npos);
    }
    Options ho;
    // --help has its own result, separate from both success and error.
    EXPECT_EQ(parse({"--help"}, ho, error), ParseHelp);

    Options ro;
    // With only a path given, the position defaults to 3 and the length to 30 seconds.
    ASSERT_EQ(parse({"--render-music", "m.wav"}, ro, error), ParseOk) << error;
    EXPECT_EQ(ro.RenderMusicPath, "m.wav");
    EXPECT_EQ(ro.RenderPosition, 3);
    EXPECT_EQ(ro.RenderSeconds, 30.0);
    // Options that belong to --render-music may come before it on the line. The "needs
    // --render-music" check therefore looks at the whole line, not just at what has been read so
    // far.
    ASSERT_EQ(parse({"--seconds", "2.5", "--position", "9", "--render-music", "b.wav"}, ro, error),
              ParseOk)
        << error;
    EXPECT_EQ(ro.RenderPosition, 9);
    EXPECT_EQ(ro.RenderSeconds, 2.5);
}

TEST(CommandLine, DumpTexturesTakesADirectory) {
    Options o;
    std::string error;
    ASSERT_EQ(parse({"--dump-textures", "out/"}, o, error), ParseOk) << error;
    EXPECT_EQ(o.DumpTexturesDir, "out/");
    // Both a missing directory and an empty one are refused, and the message names
    // --dump-textures.
    for (auto args : {std::vector<const char*>{"--dump-textures"},
                      std::vector<const char*>{"--dump-textures", ""}}) {
        Options bo;
        EXPECT_EQ(parse(args, bo, error), ParseError);
        EXPECT_NE(error.find("--dump-textures"), std::string::npos) << error;
    }
}

TEST(CommandLine, RenderingOptions) {
    Options o;
    std::string error;
    // --screenshot may be given more than once, and each one is appended in order. It is split at
    // the first colon, so "0:a:b.png" gives tick 0 and file "a:b.png".
    ASSERT_EQ(parse({"--lights", "12", "--no-shadows", "--fullscreen", "--stats", "--screenshot",
                     "400:bout.png", "--screenshot", "0:a:b.png"},
                    o, error),
              ParseOk)
        << error;
    EXPECT_EQ(o.Lights, 12);
    EXPECT_TRUE(o.NoShadows);
    EXPECT_TRUE(o.Fullscreen);
    EXPECT_TRUE(o.Stats);
    ASSERT_EQ(o.Screenshots.size(), 2u);
    EXPECT_EQ(o.Screenshots[0].Tick, 400);
    EXPECT_EQ(o.Screenshots[0].File, "bout.png");
    EXPECT_EQ(o.Screenshots[1].Tick, 0);
    EXPECT_EQ(o.Screenshots[1].File, "a:b.png");

    struct Bad {
        std::vector<const char*> args;
        const char* named;
    };
    // The light count must be 1, 2, 4 or 12, with no trailing text. A screenshot needs a tick that
    // is not negative, a colon and a non-empty file name, and it cannot go with --headless.
    const Bad bad[] = {
        {{"--lights"}, "--lights"},
        {{"--lights", "3"}, "--lights"},
        {{"--lights", "0"}, "--lights"},
        {{"--lights", "4x"}, "--lights"},
        {{"--screenshot"}, "--screenshot"},
        {{"--screenshot", "400"}, "--screenshot"},
        {{"--screenshot", "400:"}, "--screenshot"},
        {{"--screenshot", ":a.png"}, "--screenshot"},
        {{"--screenshot", "-1:a.png"}, "--screenshot"},
        {{"--headless", "--screenshot", "5:a.png"}, "--screenshot"},
    };
    for (const Bad& b : bad) {
        Options bo;
        std::string e;
        // The argument count is streamed only to tell the failing case apart.
        EXPECT_EQ(parse(b.args, bo, e), ParseError) << b.args.size();
        EXPECT_NE(e.find(b.named), std::string::npos) << e;
    }
}

TEST(CommandLine, WindowTakesASizeAndMakesTheGameWindowed) {
    Options o;
    std::string error;
    ASSERT_EQ(parse({"--window", "1280x720"}, o, error), ParseOk) << error;
    EXPECT_EQ(o.WindowWidth, 1280);
    EXPECT_EQ(o.WindowHeight, 720);
    // The size must be exactly two unsigned decimal numbers joined by a lowercase 'x'. 63 as the
    // width and 16385 as the height both fall outside the accepted range.
    for (const char* bad : {"1280", "1280x", "x720", "1280x720x1", "63x480", "640x16385",
                            "+640x480", "640X480", "640 x480"}) {
        Options bo;
        EXPECT_EQ(parse({"--window", bad}, bo, error), ParseError) << bad;
        // Every malformed size gets the same message prefix.
        EXPECT_NE(error.find("--window needs WIDTHxHEIGHT"), std::string::npos) << error;
    }
    // Over a full-screen mode the settings window chose.
    int32_t windowed = Renderer.Windowed, w = Renderer.DisplayWidth, h = Renderer.DisplayHeight;
    // This sets up a full-screen 800x600 choice that the --window option must override.
    Renderer.Windowed = 0;
    Renderer.DisplayWidth = 800;
    Renderer.DisplayHeight = 600;
    apply_options_to_settings(o);
    EXPECT_EQ(Renderer.Windowed, 1);
    // A product of zero means at least one of the display dimensions was cleared, so the
    // full-screen mode that was set up no longer applies.
    EXPECT_EQ(Renderer.DisplayWidth * Renderer.DisplayHeight, 0);
    Renderer.Windowed = windowed;
    Renderer.DisplayWidth = w;
    Renderer.DisplayHeight = h;
}

TEST(CommandLine, LightsAndShadowsOverrideTheSettingsAfterTheUnderscore) {
    int32_t lights = Renderer.LightCount, shadows = Renderer.ShadowsOn, windowed = Renderer.Windowed, w = Renderer.DisplayWidth,
            h = Renderer.DisplayHeight;
    Options o;
    o.Underscore = true;
    o.Lights = 12;
    // An explicit --lights wins over the underscore's two lights, while the underscore's
    // shadows-off still holds.
    apply_options_to_settings(o);
    EXPECT_EQ(Renderer.LightCount, 12);
    EXPECT_EQ(Renderer.ShadowsOn, 0);

    Options f;
    f.NoShadows = true;
    f.Fullscreen = true;
    // The light count is set to 4 before this call because neither --no-shadows nor --fullscreen
    // changes it, and it must come back unchanged.
    Renderer.LightCount = 4;
    Renderer.ShadowsOn = 1;
    apply_options_to_settings(f);
    EXPECT_EQ(Renderer.LightCount, 4);
    EXPECT_EQ(Renderer.ShadowsOn, 0);
    EXPECT_EQ(Renderer.Windowed, 0);
    EXPECT_EQ(Renderer.DisplayWidth * Renderer.DisplayHeight, 0); // the desktop's mode, once the window is open
    Renderer.LightCount = lights;
    Renderer.ShadowsOn = shadows;
    Renderer.Windowed = windowed;
    Renderer.DisplayWidth = w;
    Renderer.DisplayHeight = h;
}

TEST(CommandLine, NoSoundAndHeadlessTurnTheSoundOff) {
    const int32_t sound = Audio.SoundOn;
    for (auto args :
         {std::vector<const char*>{"--no-sound"}, std::vector<const char*>{"--headless"}}) {
        Options o;
        std::string error;
        ASSERT_EQ(parse(args, o, error), ParseOk) << error;
        // SoundOn is forced on before each apply, so a 0 afterwards can only come from the option
        // being tested.
        Audio.SoundOn = 1;
        apply_options_to_settings(o);
        EXPECT_EQ(Audio.SoundOn, 0) << args[0];
    }
    // A default Options value leaves the sound setting as it was.
    Options o;
    Audio.SoundOn = 1;
    apply_options_to_settings(o);
    EXPECT_EQ(Audio.SoundOn, 1);
    Audio.SoundOn = sound;
}

// Modes that write a file and exit take none of a game run's options, and an
// option that needs another is refused without it; the message names both.
TEST(CommandLine, CombinationsThatWouldBeDroppedAreRefused) {
    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // The message must match exactly. For a given pair of options the name that leads is the same
    // whichever comes first on the line, as the first two cases show. "_" is named as it is
    // written.
    const Case cases[] = {
        {{"--render-music", "x.wav", "--dump-textures", "d"},
         "--render-music cannot be used with --dump-textures"},
        {{"--dump-textures", "d", "--render-music", "x.wav"},
         "--render-music cannot be used with --dump-textures"},
        {{"--render-music", "x.wav", "--input", "i.txt"},
         "--render-music cannot be used with --input"},
        {{"--trace", "t.jsonl", "--render-music", "x.wav"},
         "--render-music cannot be used with --trace"},
        {{"--render-music", "x.wav", "--ticks", "5"}, "--render-music cannot be used with --ticks"},
        {{"_", "--render-music", "x.wav"}, "--render-music cannot be used with _"},
        {{"--dump-textures", "d", "--headless"}, "--dump-textures cannot be used with --headless"},
        {{"--dump-textures", "d", "--lights", "2"}, "--dump-textures cannot be used with --lights"},
        {{"--dump-sounds", "d", "--dump-textures", "t"},
         "--dump-textures cannot be used with --dump-sounds"},
        {{"--dump-sounds", "d", "--no-sound"}, "--dump-sounds cannot be used with --no-sound"},
        {{"--render-music", "x.wav", "--skip-settings"},
         "--render-music cannot be used with --skip-settings"},
        {{"--two-players"}, "--two-players only goes with --scene bout"},
        {{"--two-players", "--scene", "demo"}, "--two-players only goes with --scene bout"},
        {{"--seconds", "5"}, "--seconds only goes with --render-music"},
        {{"--headless", "--fullscreen"}, "--fullscreen cannot be used with --headless"},
        {{"--window", "800x600", "--fullscreen"}, "--window cannot be used with --fullscreen"},
        {{"--dump-sounds", "d", "--window", "800x600"},
         "--dump-sounds cannot be used with --window"},
        {{"--virtual-clock", "--render-music", "x.wav"},
         "--render-music cannot be used with --virtual-clock"},
        {{"--ticks", "5", "--ticks", "6"}, "--ticks given twice"},
        {{"--scene", "bout", "--scene", "demo"}, "--scene given twice"},
        // A replay's header decides the scene, the players and the lighting.
        {{"--replay", "r.rec", "--scene", "bout"}, "--replay cannot be used with --scene"},
        {{"--replay", "r.rec", "--two-players"}, "--replay cannot be used with --two-players"},
        {{"--input", "i.txt", "--replay", "r.rec"}, "--replay cannot be used with --input"},
        {{"_", "--replay", "r.rec"}, "--replay cannot be used with _"},
        {{"--replay", "r.rec", "--lights", "2"}, "--replay cannot be used with --lights"},
        {{"--replay", "r.rec", "--no-shadows"}, "--replay cannot be used with --no-shadows"},
        {{"--replay", "r.rec", "--record", "w.rec"}, "--replay cannot be used with --record"},
        {{"--render-music", "x.wav", "--record", "w.rec"},
         "--render-music cannot be used with --record"},
        {{"--dump-sounds", "d", "--replay", "r.rec"}, "--dump-sounds cannot be used with --replay"},
        {{"--headless", "--scene", "demo", "--bouts", "2", "--record", "w.rec"},
         "--bouts cannot be used with --record"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(parse(c.args, o, error), ParseError) << c.message;
        EXPECT_EQ(error, c.message);
    }
    Options o;
    std::string error;
    // Repeating --screenshot and --headless does not hide the conflict between them. The one
    // message given is the screenshot and headless conflict.
    EXPECT_EQ(parse({"--scene", "bout", "--two-players", "--screenshot", "1:a.png", "--screenshot",
                     "2:b.png", "--headless", "--headless"},
                    o, error),
              ParseError);
    EXPECT_EQ(error, "--screenshot cannot be used with --headless");
    // Repeating a plain flag such as --stats is accepted, unlike --ticks or --scene given twice.
    // --two-players may also come before the --scene it depends on.
    Options b;
    EXPECT_EQ(parse({"--two-players", "--scene", "bout", "--stats", "--stats"}, b, error), ParseOk)
        << error;
    EXPECT_TRUE(b.TwoPlayers);

    // A replay goes with what watches or bounds a run; it never waits for the
    // settings window, a recorded session may.
    Options r;
    ASSERT_EQ(parse({"--replay", "r.rec", "--headless", "--ticks", "50", "--trace", "t.jsonl",
                     "--stats", "--no-sound"},
                    r, error),
              ParseOk)
        << error;
    EXPECT_EQ(r.ReplayFile, "r.rec");
    EXPECT_FALSE(shows_settings_window(r));
    Options w;
    ASSERT_EQ(parse({"--record", "w.rec", "--scene", "bout", "--two-players"}, w, error), ParseOk)
        << error;
    EXPECT_EQ(w.RecordFile, "w.rec");
    EXPECT_TRUE(shows_settings_window(w));
}

TEST(CommandLine, BadTokensAreQuotedShortAndEscaped) {
    // 5 << 20 is 5,242,880 characters. The message must quote only the first 60 of them and then
    // add "...", so the error text stays short whatever the input size.
    std::string huge(5 << 20, 'k');
    const std::string shown = "'" + std::string(60, 'k') + "'...";
    struct Case {
        std::vector<const char*> args;
        std::string message;
    };
    const Case cases[] = {
        {{huge.c_str()}, "unknown option " + shown + " (see --help)"},
        {{"--ticks", huge.c_str()}, "--ticks needs a whole number of ticks, got " + shown},
        {{"--scene", "\x1b]0;pwned\x07"},
         "--scene needs one of menu, hidden, bout, practice, demo, got '\\x1b]0;pwned\\x07'"},
        {{"--lights"}, "--lights needs 1, 2, 4 or 12, got nothing"},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        EXPECT_EQ(parse(c.args, o, error), ParseError);
        EXPECT_EQ(error, c.message);
    }
}

TEST(CommandLine, HostAndJoinTakeTheirPortAndAddress) {
    struct Case {
        std::vector<const char*> args;
        bool host;
        const char* join;
        int64_t port, delay;
    };
    // The port defaults to 28600 and the input delay to 2. --host takes the next token as its port
    // only when that token is a number, so "--headless" after it stays an option. A host port of 0
    // is accepted. --join splits "name:port" at the colon.
    const Case cases[] = {
        {{"--host"}, true, "", 28600, 2},
        {{"--host", "5000", "--headless"}, true, "", 5000, 2},
        {{"--host", "--headless", "--input-delay", "0"}, true, "", 28600, 0},
        {{"--host", "0"}, true, "", 0, 2},
        {{"--join", "127.0.0.1"}, false, "127.0.0.1", 28600, 2},
        {{"--join", "game-box.example:29000", "--input-delay", "10"},
         false,
         "game-box.example",
         29000,
         10},
    };
    for (const Case& c : cases) {
        Options o;
        std::string error;
        ASSERT_EQ(parse(c.args, o, error), ParseOk) << error;
        EXPECT_EQ(o.Host, c.host);
        EXPECT_EQ(o.JoinHost, c.join);
        EXPECT_EQ(o.Port, c.port);
        EXPECT_EQ(o.InputDelay, c.delay);
        // Every accepted host or join line counts as a network session.
        EXPECT_TRUE(network_session(o));
    }
    // The refused lines are: a port above 65535, hosting and joining at once, and a join with no
    // address or an empty one. Also refused are a join with an empty, zero or signed port, a space
    // in the address, a bracketed address, --scene or --two-players in a network session, a
    // negative delay and --host given twice.
    const std::vector<const char*> bad[] = {
        {"--host", "65536"},
        {"--host", "--join", "h"},
        {"--join"},
        {"--join", ""},
        {"--join", "h:"},
        {"--join", "h:0"},
        {"--join", "h:+5"},
        {"--join", "a b"},
        {"--join", "[::1]:5"},
        {"--host", "--scene", "bout"},
        {"--join", "h", "--two-players"},
        {"--host", "--input-delay", "-1"},
        {"--host", "--host"},
    };
    for (const auto& args : bad) {
        Options o;
        std::string error;
        EXPECT_EQ(parse(args, o, error), ParseError) << args[0] << " " << args.size();
        // Here only a non-empty message is required, not its wording.
        EXPECT_FALSE(error.empty());
    }
}

// The computer's levels: by name, the demo's sides only with the demo, never where a replay's header or a network
// session decides.
TEST(CommandLine, OpponentLevels) {
    Options o;
    std::string error;
    // -1 in Opponent means no level was chosen on the command line.
    EXPECT_EQ(o.Opponent, -1);
    ASSERT_EQ(parse({"--opponent", "hard"}, o, error), ParseOk) << error;
    EXPECT_EQ(o.Opponent, LevelHard);

    Options d;
    // A headless demo may set each side's level with --left and --right, next to --bouts and
    // --jobs.
    ASSERT_EQ(parse({"--headless", "--scene", "demo", "--bouts", "10", "--jobs", "2", "--left",
                     "easy", "--right", "classic"},
                    d, error),
              ParseOk)
        << error;
    EXPECT_EQ(d.Left, LevelEasy);
    EXPECT_EQ(d.Right, LevelClassic);

    struct Case {
        std::vector<const char*> args;
        const char* message;
    };
    // Level names are matched case-sensitively, so "Hard" is refused. --left and --right need
    // --scene demo, and --opponent may appear once. The opponent level is also refused with
    // --replay, --bouts, --host and --render-music, with the fixed name order for each pair shown
    // in the messages.
    const Case cases[] = {
        {{"--opponent", "medium"}, "--opponent needs easy, classic or hard, got 'medium'"},
        {{"--opponent"}, "--opponent needs easy, classic or hard, got nothing"},
        {{"--opponent", "Hard"}, "--opponent needs easy, classic or hard, got 'Hard'"},
        {{"--scene", "demo", "--left", "strong"}, "--left needs easy, classic or hard, got 'strong'"},
        {{"--left", "hard"}, "--left only goes with --scene demo"},
        {{"--scene", "bout", "--right", "easy"}, "--right only goes with --scene demo"},
        {{"--opponent", "easy", "--opponent", "hard"}, "--opponent given twice"},
        {{"--replay", "r.rec", "--opponent", "hard"}, "--opponent cannot be used with --replay"},
        {{"--headless", "--scene", "demo", "--bouts", "2", "--opponent", "hard"},
         "--opponent cannot be used with --bouts"},
        {{"--host", "--opponent", "easy"}, "--host cannot be used with --opponent"},
        {{"--render-music", "x.wav", "--opponent", "easy"},
         "--render-music cannot be used with --opponent"},
    };
    for (const Case& c : cases) {
        Options bad;
        std::string e;
        // The expected message is streamed so that a failure shows which case broke.
        EXPECT_EQ(parse(c.args, bad, e), ParseError) << c.message;
        EXPECT_EQ(e, c.message);
    }
}
