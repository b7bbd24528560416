/*
 * Turns the command line into an Options record in one pass, then checks how the options combine.
 * Each argument is looked up in KnownOptions. The parser takes its value if the option has one,
 * checks that value in the option's own branch and stores it. The name is also added to a list of
 * given options. Once every argument is read, check_combinations uses that list and the parsed
 * values to refuse pairs that conflict or options that lack a partner. After any settings window,
 * apply_options_to_settings writes the overrides into the Renderer and Audio globals;
 * shows_settings_window decides whether that window opens at all.
 */
#include "app/options.h"

#include "audio/audio_state.h"
#include "render/renderer.h"
#include "replay/tokens.h"
#include "settings/settings.h"
#include "wrestler/control.h"

#include <cctype>
#include <cstring>

namespace bb {

// The help text lists every option's name, range and combination rule. These match KnownOptions,
// the branches of parse_command_line and check_combinations, so a change to any of them belongs
// here too.
const char* const UsageText =
    "usage: brawlbox [_] [options]\n"
    "A game started for play first shows the settings window (display mode, lighting\n"
    "detail, sound, opponent); \"PLAY GAME\" saves its choices to\n"
    "$XDG_CONFIG_HOME/brawlbox/settings.ini (~/.config/brawlbox/settings.ini) and the\n"
    "next start preselects them. --headless, --skip-settings, --input, --replay, --ticks\n"
    "and --screenshot skip the window and take the saved choices or the defaults. The _\n"
    "switch and --lights, --no-shadows, --fullscreen, --window, --opponent override\n"
    "the choices.\n"
    "  _                    (first) 2 lights and no shadows\n"
    "  --headless           run without window, graphics or sound, as fast as possible\n"
    "  --ticks N            stop after N game ticks\n"
    "  --scene NAME         start in a scene: menu (the default), hidden, bout, practice, demo\n"
    "  --two-players        with --scene bout: both wrestlers on the keyboard\n"
    "  --input FILE         scripted input, one event a line: 'TICK down KEY', 'TICK up KEY',\n"
    "                       'TICK click X Y' (pixels of the window as it is then), 'TICK click\n"
    "                       X Y RX RY' (with the ray through it, as C hexadecimal floats),\n"
    "                       'TICK undrawn' (tick TICK does not draw), 'TICK end' (the run ends\n"
    "                       after tick TICK); KEY is up, down, left, right, backspace, enter,\n"
    "                       a, d, w, s, r, p, f1, lshift, lctrl, space, escape, 8, 9 or a scan code 0xNN\n"
    "  --record FILE        write every input of the session to FILE, a replay file: an input\n"
    "                       script whose first line, '# brawlbox replay game=V simulation=N\n"
    "                       scene=S two-players=0|1 lights=L shadows=0|1', holds what the run\n"
    "                       depends on\n"
    "  --replay FILE        play a recorded session again, tick for tick (the header decides\n"
    "                       the scene, the players and the lighting, so it takes no --input,\n"
    "                       --scene, --two-players, --lights, --no-shadows, _ or --record);\n"
    "                       a file of another simulation version or with a malformed line is\n"
    "                       refused; on screen, Escape ends it\n"
    "  --trace FILE         write one JSON object per tick\n"
    "  --dump-textures DIR  write the generated textures (slotNN.png) and what is uploaded\n"
    "                       from them (reliefNN.png, colourNN.png) into DIR and exit\n"
    "                       (alone: it takes none of the other options)\n"
    "  --dump-sounds DIR    write the seven sound effects as WAVE files into DIR and exit\n"
    "                       (alone: it takes none of the other options)\n"
    "  --no-sound           no music and no sound effects\n"
    "  --render-music FILE.wav [--position P] [--seconds S]\n"
    "                       mix S seconds (default 30) of the music from song position P\n"
    "                       (default 3) into a 44,100 Hz 16-bit stereo WAVE file, and exit\n"
    "                       (no other options but these)\n"
    "  --lights N           light the scene with N lights: 1, 2, 4 or 12\n"
    "  --no-shadows         no shadows\n"
    "  --fullscreen         full screen in the desktop's mode instead of a window\n"
    "  --window WxH         a window of W by H pixels instead of 1024 by 768; with\n"
    "                       --headless, --input's clicks are taken as in such a window\n"
    "  --skip-settings      start without the settings window\n"
    "  --no-vsync           present frames at once, not at the display's refresh rate\n"
    "  --virtual-clock      tick as fast as the machine goes: a window shows the frame of\n"
    "                       one tick in 100 and every frame a screenshot waits for; a\n"
    "                       network session runs as fast as the opponent's inputs come;\n"
    "                       sound keeps the wall clock's pace (see --no-sound)\n"
    "  --screenshot T:FILE  write the frame of tick T (or the next drawn) as PNG; repeatable\n"
    "  --stats              print ticks, frames, dropped ticks and frame times at exit\n"
    "  --bouts N            with --headless --scene demo: play N computer-against-computer\n"
    "                       bouts, each seeded from its number in a world of its own, and\n"
    "                       print one JSON line: bouts, wins per side, mean bout length in\n"
    "                       ticks, ticks per second\n"
    "  --jobs J             with --bouts: share the bouts among J threads (1 to 256,\n"
    "                       default 1); the tally is the same whatever J is\n"
    "  --opponent LEVEL     the computer's level in a one-player bout: easy, classic\n"
    "                       (the default) or hard, whatever the settings chose\n"
    "  --left LEVEL         with --scene demo: the level of the first wrestler (the\n"
    "                       first count of --bouts' wins): easy, classic (the default)\n"
    "                       or hard\n"
    "  --right LEVEL        with --scene demo: the level of the second wrestler\n"
    "  --host [PORT]        host a network game: wait for one opponent on UDP port PORT\n"
    "                       (default 28600; 0 takes a free one and says which) and play\n"
    "                       wrestler 0 in two-player bouts\n"
    "  --join HOST[:PORT]   join the game hosted at HOST (name or IPv4 address) and play\n"
    "                       wrestler 1; both sides need the same game version\n"
    "  --input-delay N      with --host or --join: ticks (0 to 10, default 2) between a\n"
    "                       key and the tick it plays in; more means fewer corrections\n"
    "  --help               show this text\n";

// A null value means the option was the last argument and had nothing after it. For example, a
// trailing "--ticks" gives "--ticks needs a whole number of ticks, got nothing".
std::string value_error(const std::string& needs, const char* value) {
    return needs + ", got " + (value ? quote_token(value) : std::string("nothing"));
}

// A linear scan with strcmp, so it compares contents, not pointers. Names pushed from the table
// and literals such as "_" both match.
bool option_given(const std::vector<const char*>& given, const char* name) {
    for (const char* g : given)
        if (std::strcmp(g, name) == 0) return true;
    return false;
}

// Passes when option was not given. Otherwise the first of others found in given is named in the
// error, so the order of others decides which conflict is reported.
bool refuse_together(const std::vector<const char*>& given, const char* option,
                     std::initializer_list<const char*> others, std::string& error) {
    if (!option_given(given, option)) return true;
    for (const char* other : others)
        if (option_given(given, other)) {
            error = std::string(option) + " cannot be used with " + other;
            return false;
        }
    return true;
}

// needed_holds comes from the caller's parsed Options, not from given, so a need can be a value.
// For example, "--two-players" with "--scene demo" fails because o.Scene is not "bout", although a
// --scene was given.
bool require_with(const std::vector<const char*>& given, const char* option, const char* needed,
                  bool needed_holds, std::string& error) {
    if (!option_given(given, option) || needed_holds) return true;
    error = std::string(option) + " only goes with " + needed;
    return false;
}

namespace {

// One row of the table of accepted options. Name is the exact text matched in argv and the pointer
// that parse_command_line keeps in given.
struct OptionName {
    const char* Name;
    bool TakesValue; // the next argument is its value
    bool Repeatable; // a flag may repeat; a second value would silently win, so is refused
};

// Every name here needs its own branch in parse_command_line: a name with none falls to the last
// else and is treated as help. "--host" is marked as taking no value because its port is optional
// and is read in its branch.
constexpr OptionName KnownOptions[] = {
    {"--headless", false, true},
    {"--ticks", true, false},
    {"--scene", true, false},
    {"--two-players", false, true},
    {"--input", true, false},
    {"--record", true, false},
    {"--replay", true, false},
    {"--trace", true, false},
    {"--dump-textures", true, false},
    {"--render-music", true, false},
    {"--position", true, false},
    {"--seconds", true, false},
    {"--lights", true, false},
    {"--no-shadows", false, true},
    {"--fullscreen", false, true},
    {"--stats", false, true},
    {"--screenshot", true, true},
    {"--help", false, true},
    {"-h", false, true},
    {"--dump-sounds", true, false},
    {"--no-sound", false, true},
    {"--skip-settings", false, true},
    {"--no-vsync", false, true},
    {"--virtual-clock", false, true},
    {"--bouts", true, false},
    {"--jobs", true, false},
    {"--window", true, false},
    {"--host", false, false},
    {"--join", true, false},
    {"--input-delay", true, false},
    {"--opponent", true, false},
    {"--left", true, false},
    {"--right", true, false},
};

// Exact matches only: no prefixes and no "--name=value" form. The pointer returned points into
// KnownOptions.
const OptionName* find_option(const char* arg) {
    for (const OptionName& k : KnownOptions)
        if (std::strcmp(arg, k.Name) == 0) return &k;
    return nullptr;
}

// What only a game run uses: the modes that write a file and exit refuse them
// rather than drop them unseen.
// clang-format off
constexpr const char* RunOptions[] = {
    "_",          "--headless",      "--ticks",      "--scene",      "--two-players", "--input",
    "--trace",    "--lights",        "--no-shadows", "--fullscreen", "--screenshot",  "--stats",
    "--no-sound", "--skip-settings", "--no-vsync",   "--bouts",      "--jobs",        "--record",
    "--replay",   "--window",        "--host",       "--join",       "--input-delay",
    "--virtual-clock", "--opponent", "--left",       "--right",
};
// clang-format on

bool refuse_run_options(const std::vector<const char*>& given, const char* mode,
                        std::string& error) {
    // Checks one run option at a time, so the error names the first of RunOptions, in the table's
    // order, that was given with mode.
    for (const char* r : RunOptions)
        if (!refuse_together(given, mode, {r}, error)) return false;
    return true;
}

// A session plays the two-player bout both sides agree on: nothing that
// chooses another scene or writes a per-tick trace of a timeline that rolls
// back goes with it.
bool check_session(const std::vector<const char*>& given, std::string& error) {
    // --host and --join are refused together first. Then each side refuses everything that picks
    // another scene, traces, or plays bouts or a recording.
    if (!refuse_together(given, "--host", {"--join"}, error)) return false;
    for (const char* side : {"--host", "--join"})
        if (!refuse_together(given, side,
                             {"--scene", "--two-players", "--trace", "--bouts", "--jobs",
                              "--replay", "--record", "--opponent", "--left", "--right"},
                             error))
            return false;
    // require_with takes a single partner, so the need for either --host or --join is spelled out
    // by hand.
    if (option_given(given, "--input-delay") && !option_given(given, "--host") &&
        !option_given(given, "--join")) {
        error = "--input-delay only goes with --host or --join";
        return false;
    }
    return true;
}

// "HOST" or "HOST:PORT": a name or IPv4 address of letters, digits, dots
// and hyphens, and a port from 1 to 65535.
bool parse_join_address(const char* value, std::string& host, int64_t& port) {
    // A null value means --join was the last argument.
    if (!value) return false;
    std::string_view text(value);
    // Splits at the last colon: "arena.example:28601" gives port 28601 and host "arena.example".
    // With no colon the port is left as it was, so the default 28600 stays. The port must be 1 to
    // 65535, so ":0" is refused here, unlike the port of --host.
    size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        if (!parse_digits(text.substr(colon + 1), 10, 1, 65535, port)) return false;
        text = text.substr(0, colon);
    }
    // 253 characters is the longest host name accepted. An empty host, as in ":28600", fails.
    if (text.empty() || text.size() > 253) return false;
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    host = std::string(text);
    return true;
}

bool check_combinations(const std::vector<const char*>& given, const Options& o,
                        std::string& error) {
    // The && chain stops at the first failing check, so error keeps that check's message and later
    // checks never overwrite it. The order of the checks decides which conflict is reported when
    // several apply.
    return refuse_together(given, "--render-music", {"--dump-textures", "--dump-sounds"}, error) &&
           refuse_together(given, "--dump-textures", {"--dump-sounds"}, error) &&
           refuse_run_options(given, "--render-music", error) &&
           refuse_run_options(given, "--dump-textures", error) &&
           refuse_run_options(given, "--dump-sounds", error) &&
           // A recording's header decides what the run starts with.
           refuse_together(
               given, "--replay",
               {"--input", "--scene", "--two-players", "--lights", "--no-shadows", "_", "--record"},
               error) &&
           require_with(given, "--position", "--render-music", !o.RenderMusicPath.empty(), error) &&
           require_with(given, "--seconds", "--render-music", !o.RenderMusicPath.empty(), error) &&
           require_with(given, "--two-players", "--scene bout", o.Scene == "bout", error) &&
           refuse_together(given, "--screenshot", {"--headless"}, error) &&
           refuse_together(given, "--fullscreen", {"--headless"}, error) &&
           refuse_together(given, "--window", {"--fullscreen"}, error) &&
           require_with(given, "--bouts", "--headless", o.Headless, error) &&
           require_with(given, "--bouts", "--scene demo", o.Scene == "demo", error) &&
           require_with(given, "--jobs", "--bouts", o.Bouts > 0, error) &&
           refuse_together(
               given, "--bouts",
               {"--ticks", "--input", "--trace", "--stats", "--record", "--replay", "--window"},
               error) &&
           // A replay's header names the levels; the bouts of --bouts are the demo's.
           refuse_together(given, "--opponent", {"--replay", "--bouts"}, error) &&
           refuse_together(given, "--left", {"--replay"}, error) &&
           refuse_together(given, "--right", {"--replay"}, error) &&
           require_with(given, "--left", "--scene demo", o.Scene == "demo", error) &&
           require_with(given, "--right", "--scene demo", o.Scene == "demo", error) &&
           check_session(given, error);
}

} // namespace

// Reads the arguments left to right and stops at the first bad one, or at --help. given records
// each option name as it is accepted, so check_combinations sees exactly what was typed.
ParseResult parse_command_line(int argc, const char* const* argv, Options& o, std::string& error) {
    std::vector<const char*> given;
    int i = 1;
    // Only the first argument may be the "_" switch, and any first argument that begins with '_'
    // counts as it. A "_" later on the line is an unknown option.
    if (argc > 1 && argv[1][0] == '_') {
        o.Underscore = true;
        given.push_back("_");
        i = 2;
    }
    for (; i < argc; i++) {
        const OptionName* option = find_option(argv[i]);
        if (!option) {
            error = "unknown option " + quote_token(argv[i]) + " (see --help)";
            return ParseError;
        }
        const char* a = option->Name;
        // A second non-repeatable option is refused. A repeatable flag is pushed again, which
        // option_given does not mind.
        if (!option->Repeatable && option_given(given, a)) {
            error = std::string(a) + " given twice";
            return ParseError;
        }
        given.push_back(a);
        const char* value = nullptr;
        // The next argument is taken as the value whatever it looks like, so "--input --headless"
        // reads a file named "--headless". At the end of argv the value is null and i passes argc,
        // which ends the loop.
        if (option->TakesValue) {
            value = i + 1 < argc ? argv[i + 1] : nullptr;
            i++;
        }
        if (std::strcmp(a, "--headless") == 0) {
            o.Headless = true;
        } else if (std::strcmp(a, "--ticks") == 0) {
            // 0 is accepted and the cap is 2^40 ticks. The default of -1 can only come from
            // leaving --ticks out.
            if (!value || !parse_digits(value, 10, 0, INT64_C(1) << 40, o.Ticks)) {
                error = value_error("--ticks needs a whole number of ticks", value);
                return ParseError;
            }
        } else if (std::strcmp(a, "--scene") == 0) {
            static const char* const Scenes[] = {"menu", "hidden", "bout", "practice", "demo"};
            bool known = false;
            // A null value matches no name, so known stays false.
            for (const char* name : Scenes) known |= value && std::strcmp(value, name) == 0;
            if (!known) {
                error =
                    value_error("--scene needs one of menu, hidden, bout, practice, demo", value);
                return ParseError;
            }
            o.Scene = value;
        } else if (std::strcmp(a, "--two-players") == 0) {
            o.TwoPlayers = true;
        } else if (std::strcmp(a, "--input") == 0 || std::strcmp(a, "--trace") == 0 ||
                   std::strcmp(a, "--record") == 0 || std::strcmp(a, "--replay") == 0) {
            if (!value || !*value) {
                error = std::string(a) + " needs a file name";
                return ParseError;
            }
            // The field is picked by one letter of the name: "--input" has 'i' and "--trace" has
            // 't' at index 2, and "--record" has 'c' at index 4 where "--replay" has 'p'. A
            // renamed option must keep these letters apart.
            std::string& file = a[2] == 'i'   ? o.InputFile
                                : a[2] == 't' ? o.TraceFile
                                : a[4] == 'c' ? o.RecordFile
                                              : o.ReplayFile;
            file = value;
        } else if (std::strcmp(a, "--dump-textures") == 0) {
            if (!value || !*value) {
                error = "--dump-textures needs a directory";
                return ParseError;
            }
            o.DumpTexturesDir = value;
        } else if (std::strcmp(a, "--dump-sounds") == 0) {
            if (!value || !*value) {
                error = "--dump-sounds needs a directory";
                return ParseError;
            }
            o.DumpSoundsDir = value;
        } else if (std::strcmp(a, "--no-sound") == 0) {
            o.NoSound = true;
        } else if (std::strcmp(a, "--render-music") == 0) {
            // A value that begins with '-' is refused, so a forgotten file name is not taken from
            // the next option.
            if (!value || !*value || value[0] == '-') {
                error = "--render-music needs the name of the WAVE file to write";
                return ParseError;
            }
            o.RenderMusicPath = value;
        } else if (std::strcmp(a, "--position") == 0) {
            // The range is the song's to check: only it knows its length.
            if (!value || !parse_digits(value, 10, 0, INT64_C(1) << 40, o.RenderPosition)) {
                error = value_error("--position needs a song position, a whole number", value);
                return ParseError;
            }
        } else if (std::strcmp(a, "--seconds") == 0) {
            // The parse allows 0 to 3600, then 0 itself is refused, so the accepted range is above
            // 0 up to 3600.
            if (!value || !parse_decimal_fraction(value, 0, 3600, o.RenderSeconds) ||
                o.RenderSeconds <= 0) {
                error = value_error("--seconds needs a number of seconds above 0 and at most 3600",
                                    value);
                return ParseError;
            }
        } else if (std::strcmp(a, "--lights") == 0) {
            int64_t n = 0;
            // The parse bounds the value to 1..12, and the second test keeps only 1, 2, 4 and 12;
            // for example, 3 passes the parse and is refused.
            if (!value || !parse_digits(value, 10, 1, 12, n) ||
                (n != 1 && n != 2 && n != 4 && n != 12)) {
                error = value_error("--lights needs 1, 2, 4 or 12", value);
                return ParseError;
            }
            o.Lights = static_cast<int32_t>(n);
        } else if (std::strcmp(a, "--no-shadows") == 0) {
            o.NoShadows = true;
        } else if (std::strcmp(a, "--fullscreen") == 0) {
            o.Fullscreen = true;
        } else if (std::strcmp(a, "--window") == 0) {
            // Splits at the first 'x': "1280x720" gives 1280 by 720. Each side must be 64 to
            // 16384, and "1280" with no 'x' fails.
            const char* x = value ? std::strchr(value, 'x') : nullptr;
            int64_t w = 0, h = 0;
            if (!x || !parse_digits(std::string_view(value, x - value), 10, 64, 16384, w) ||
                !parse_digits(x + 1, 10, 64, 16384, h)) {
                error =
                    value_error("--window needs WIDTHxHEIGHT, each from 64 to 16384 pixels", value);
                return ParseError;
            }
            o.WindowWidth = static_cast<int32_t>(w);
            o.WindowHeight = static_cast<int32_t>(h);
        } else if (std::strcmp(a, "--skip-settings") == 0) {
            o.SkipSettings = true;
        } else if (std::strcmp(a, "--no-vsync") == 0) {
            o.NoVsync = true;
        } else if (std::strcmp(a, "--virtual-clock") == 0) {
            o.VirtualClock = true;
        } else if (std::strcmp(a, "--stats") == 0) {
            o.Stats = true;
        } else if (std::strcmp(a, "--bouts") == 0) {
            if (!value || !parse_digits(value, 10, 1, 1000000, o.Bouts)) {
                error = value_error("--bouts needs a number of bouts from 1 to 1000000", value);
                return ParseError;
            }
        } else if (std::strcmp(a, "--jobs") == 0) {
            if (!value || !parse_digits(value, 10, 1, 256, o.Jobs)) {
                error = value_error("--jobs needs a number of threads from 1 to 256", value);
                return ParseError;
            }
        } else if (std::strcmp(a, "--host") == 0) {
            o.Host = true;
            // The port is optional: a next argument of digits is it.
            const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
            if (next && *next >= '0' && *next <= '9') {
                i++;
                if (!parse_digits(next, 10, 0, 65535, o.Port)) {
                    error = value_error("--host takes a UDP port from 0 to 65535", next);
                    return ParseError;
                }
            }
        } else if (std::strcmp(a, "--join") == 0) {
            // On success this sets both JoinHost and Port. Without ":PORT" the port keeps its
            // default.
            if (!parse_join_address(value, o.JoinHost, o.Port)) {
                error =
                    value_error("--join needs HOST or HOST:PORT (a port from 1 to 65535)", value);
                return ParseError;
            }
        } else if (std::strcmp(a, "--input-delay") == 0) {
            if (!value || !parse_digits(value, 10, 0, 10, o.InputDelay)) {
                error = value_error("--input-delay needs a number of ticks from 0 to 10", value);
                return ParseError;
            }
        } else if (std::strcmp(a, "--opponent") == 0 || std::strcmp(a, "--left") == 0 ||
                   std::strcmp(a, "--right") == 0) {
            // A negative level means the name was not accepted.
            int32_t level = computer_level_from_name(value);
            if (level < 0) {
                error = value_error(std::string(a) + " needs easy, classic or hard", value);
                return ParseError;
            }
            (a[2] == 'o' ? o.Opponent : a[2] == 'l' ? o.Left : o.Right) = level;
        } else if (std::strcmp(a, "--screenshot") == 0) {
            // Splits at the first colon, so "120:shots/a.png" gives tick 120 and file
            // "shots/a.png". Further colons stay in the file name, and an empty file name after
            // the colon is refused.
            const char* colon = value ? std::strchr(value, ':') : nullptr;
            ScreenshotRequest shot{0, colon ? colon + 1 : ""};
            if (!colon || shot.File.empty() ||
                !parse_digits(std::string_view(value, colon - value), 10, 0, INT64_C(1) << 40,
                              shot.Tick)) {
                error = value_error("--screenshot needs TICK:FILE.png", value);
                return ParseError;
            }
            // Repeatable: every request is kept, in the order given.
            o.Screenshots.push_back(shot);
        } else {
            // Only --help and -h reach here. Parsing stops at once, so later arguments and the
            // combination checks are skipped.
            o.Help = true;
            return ParseHelp;
        }
    }
    return check_combinations(given, o, error) ? ParseOk : ParseError;
}

void apply_options_to_settings(const Options& o) {
    // The "_" switch is applied first so that --lights can override it: "_ --lights 4" gives 4
    // lights and no shadows.
    if (o.Underscore) {
        Renderer.LightCount = 2;
        Renderer.ShadowsOn = 0;
    }
    if (o.Lights) Renderer.LightCount = o.Lights;
    if (o.NoShadows) Renderer.ShadowsOn = 0;
    // Headless runs never have sound, even without --no-sound.
    if (o.NoSound || o.Headless) Audio.SoundOn = 0;
    if (o.Fullscreen) {
        // The desktop's mode, filled in once the window is open.
        Renderer.Windowed = 0;
        Renderer.DisplayWidth = 0;
        Renderer.DisplayHeight = 0;
    }
    // --window's size stays in Options. Here the run only becomes windowed and the display size is
    // cleared, as for full screen. check_combinations refuses --window with --fullscreen, so at
    // most one of these two blocks runs.
    if (o.WindowWidth > 0) {
        Renderer.Windowed = 1;
        Renderer.DisplayWidth = 0;
        Renderer.DisplayHeight = 0;
    }
}

// Ticks < 0 means --ticks was not given, so even "--ticks 0" makes a run scripted and skips the
// window.
bool shows_settings_window(const Options& o) {
    return !o.Headless && !o.SkipSettings && o.InputFile.empty() && o.ReplayFile.empty() &&
           o.Ticks < 0 && o.Screenshots.empty();
}

} // namespace bb
