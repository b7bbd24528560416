/*
 * Converts replay headers and event lines to and from text. Headers are "key=value" words after a
 * fixed opening. Events are a tick, a verb and its arguments, split on whitespace. The KeyNames
 * table serves both writing and reading, so a key written by name reads back as the same code.
 * Ticks, coordinates and rays are bounded on reading.
 */
#include "replay/replay_file.h"

#include "game/version.h"
#include "input/input.h"
#include "replay/tokens.h"
#include "wrestler/control.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bb {

namespace {

// Starting with '#' lets parse_replay_line skip the header as a comment, so a replay also reads as
// a plain script.
constexpr std::string_view HeaderStart = "# brawlbox replay";
// Far beyond any ray a window makes, and still far from overflowing a square.
constexpr float MaxRay = 1e6f;
// 2^40 is 1099511627776, a 13-digit tick, which is what ReplayLineSize allows for.
constexpr int64_t MaxTick = INT64_C(1) << 40;

struct KeyName {
    const char* Name;
    int Code;
};

// Every name here is read back by parse_key. A code with no entry is written as 0xNN.
constexpr KeyName KeyNames[] = {
    {"up", ScanUp},
    {"down", ScanDown},
    {"left", ScanLeft},
    {"right", ScanRight},
    {"backspace", ScanBackspace},
    {"enter", ScanEnter},
    {"a", ScanA},
    {"d", ScanD},
    {"w", ScanW},
    {"s", ScanS},
    {"r", ScanR},
    {"p", ScanP},
    {"f1", ScanF1},
    {"lshift", ScanLeftShift},
    {"lctrl", ScanCtrl},
    {"space", ScanSpace},
    {"escape", ScanEscape},
    {"8", Scan8},
    {"9", Scan9},
};

// The six characters isspace accepts in the C locale, tested here without depending on the current
// locale.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The line's words, as many as fit; count says how many there were.
struct Words {
    std::string_view Word[8];
    int Count = 0;
};

// Words past the eighth are not stored but are still counted, so callers can refuse long lines by
// Count alone: "5 down a b" has a Count of 4 and fails "takes one key".
Words split_words(std::string_view line) {
    Words w;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_space(line[i])) i++;
        size_t start = i;
        while (i < line.size() && !is_space(line[i])) i++;
        // Trailing whitespace leaves an empty span, which is not counted as a word.
        if (i > start) {
            if (w.Count < 8) w.Word[w.Count] = line.substr(start, i - start);
            w.Count++;
        }
    }
    return w;
}

// Names are tried first, then "0x" followed by hex digits between 1 and 255: "0x1E" gives code 30,
// and a bare "0x" fails the length test.
bool parse_key(std::string_view t, int32_t& code) {
    for (const KeyName& k : KeyNames)
        if (t == k.Name) {
            code = k.Code;
            return true;
        }
    int64_t v;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X') &&
        parse_digits(t.substr(2), 16, 1, 255, v)) {
        code = static_cast<int32_t>(v);
        return true;
    }
    return false;
}

// A number as strtof reads it (C hexadecimal floats included), whole, finite
// and within the bound.
bool parse_ray(std::string_view t, float& out) {
    // The cap keeps the token and its terminator inside the 41-byte buffer. strtof needs a
    // NUL-terminated string, which a string_view does not guarantee.
    if (t.empty() || t.size() > 40) return false;
    char text[41];
    std::memcpy(text, t.data(), t.size());
    text[t.size()] = '\0';
    char* end = nullptr;
    float v = std::strtof(text, &end);
    // end must reach the token's end, so "1.5x" is refused. isfinite turns down "inf" and "nan",
    // which strtof accepts.
    if (end != text + t.size() || !std::isfinite(v) || std::fabs(v) > MaxRay) return false;
    out = v;
    return true;
}

bool parse_flag(std::string_view t, bool& out) {
    // Only the exact tokens "0" and "1" pass: "01" and "true" do not.
    if (t != "0" && t != "1") return false;
    out = t == "1";
    return true;
}

// " key=level", or nothing for classic.
std::string level_field(const char* key, int32_t level) {
    if (level == LevelClassic) return "";
    return std::string(" ") + key + "=" + computer_level_name(level);
}

} // namespace

ReplayHeader this_game_header(const std::string& scene, bool two_players, int32_t lights,
                              bool shadows) {
    ReplayHeader h;
    h.Game = GameVersion;
    h.Simulation = SimulationVersion;
    h.Scene = scene;
    h.TwoPlayers = two_players;
    h.Lights = lights;
    h.Shadows = shadows;
    return h;
}

std::string replay_header_line(const ReplayHeader& h) {
    // The fields are written in the order of the parser's Fields table, and the level fields
    // appear only when not classic.
    return std::string(HeaderStart) + " game=" + h.Game +
           " simulation=" + std::to_string(h.Simulation) + " scene=" + h.Scene +
           " two-players=" + (h.TwoPlayers ? "1" : "0") + " lights=" + std::to_string(h.Lights) +
           " shadows=" + (h.Shadows ? "1" : "0") + level_field("opponent", h.Opponent) +
           level_field("left", h.Left) + level_field("right", h.Right);
}

bool parse_replay_header(std::string_view line, ReplayHeader& h, std::string& error) {
    h = ReplayHeader{};
    // The opening must be followed by whitespace or by the end of the line, so "# brawlbox
    // replayX" is refused.
    if (line.substr(0, HeaderStart.size()) != HeaderStart ||
        (line.size() > HeaderStart.size() && !is_space(line[HeaderStart.size()]))) {
        error = "not a brawlbox replay: the first line must start with '" +
                std::string(HeaderStart) + "'";
        return false;
    }
    line.remove_prefix(HeaderStart.size());
    // The fields in their order; each once. The levels may be left out.
    static const char* const Fields[] = {"game",    "simulation", "scene",    "two-players", "lights",
                                         "shadows", "opponent",   "left",     "right"};
    constexpr int FieldCount = 9, RequiredCount = 6;
    std::string_view values[FieldCount];
    bool seen[FieldCount] = {};
    std::string fault;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_space(line[i])) i++;
        size_t start = i;
        while (i < line.size() && !is_space(line[i])) i++;
        // This is reached only when the line ends in whitespace.
        if (i == start) break;
        std::string_view word = line.substr(start, i - start);
        size_t eq = word.find('=');
        std::string_view key = word.substr(0, eq);
        int f = 0;
        while (f < FieldCount && key != Fields[f]) f++;
        // Only the first fault is kept, but scanning goes on so the version fields are still read
        // for the error message.
        if (eq == std::string_view::npos || f == FieldCount) {
            if (fault.empty()) fault = "unknown header field " + quote_token(word);
            continue;
        }
        // A field given twice is reported, and its later value is the one stored.
        if (seen[f] && fault.empty()) fault = "header field '" + std::string(key) + "' given twice";
        seen[f] = true;
        values[f] = word.substr(eq + 1);
    }
    // The versions are kept whatever else fails: a refusal names them.
    bool printable = !values[0].empty();
    // Every character must lie from 0x21 to 0x7E. Bytes from 0x80 up fail one of the two tests
    // whether char is signed or not, and an empty value is not printable.
    for (char c : values[0]) printable &= c > 0x20 && c < 0x7F;
    if (printable) h.Game = std::string(values[0]);
    int64_t simulation = 0;
    // The simulation is read before any fault is reported. It stays -1 when missing or outside 0
    // to INT32_MAX.
    if (seen[1] && parse_digits(values[1], 10, 0, INT32_MAX, simulation))
        h.Simulation = static_cast<int32_t>(simulation);
    // Missing fields are reported only when nothing went wrong earlier; the first six are
    // required, the three levels are not.
    if (fault.empty())
        for (int f = 0; f < RequiredCount && fault.empty(); f++)
            if (!seen[f]) fault = std::string("the header has no '") + Fields[f] + "' field";
    if (!fault.empty()) {
        error = fault;
        return false;
    }
    auto refuse = [&](int f, const char* needs) {
        error = std::string("header field '") + Fields[f] + "' needs " + needs + ", got " +
                quote_token(values[f]);
        return false;
    };
    // A version is printable and has no spaces: it is only ever shown.
    if (!printable) return refuse(0, "a version");
    // A missing simulation was already reported above, so -1 here means the field was present but
    // not a whole number.
    if (h.Simulation < 0) return refuse(1, "a whole number");
    static const char* const Scenes[] = {"menu", "hidden", "bout", "practice", "demo"};
    // Scene is set only by an exact match with one of these names, so it stays empty otherwise.
    for (const char* s : Scenes)
        if (values[2] == s) h.Scene = s;
    if (h.Scene.empty()) return refuse(2, "one of menu, hidden, bout, practice, demo");
    if (!parse_flag(values[3], h.TwoPlayers)) return refuse(3, "0 or 1");
    int64_t lights = 0;
    // The range check comes first, then the allowed counts: "3" passes the range but is refused.
    if (!parse_digits(values[4], 10, 1, 12, lights) ||
        (lights != 1 && lights != 2 && lights != 4 && lights != 12))
        return refuse(4, "1, 2, 4 or 12");
    h.Lights = static_cast<int32_t>(lights);
    if (!parse_flag(values[5], h.Shadows)) return refuse(5, "0 or 1");
    // Fields 6, 7 and 8 map in order to Opponent, Left and Right.
    int32_t* levels[3] = {&h.Opponent, &h.Left, &h.Right};
    for (int f = 6; f < FieldCount; f++) {
        if (!seen[f]) continue;
        std::string value(values[f]);
        *levels[f - 6] = computer_level_from_name(value.c_str());
        if (*levels[f - 6] < 0) return refuse(f, "easy, classic or hard");
    }
    return true;
}

bool replay_simulation_matches(const ReplayHeader& h, std::string& error) {
    // Only exact equality passes; an older simulation version is refused as well as a newer one.
    if (h.Simulation == SimulationVersion) return true;
    error = "recorded by simulation version " + std::to_string(h.Simulation) + " (game " +
            (h.Game.empty() ? std::string("unknown") : h.Game) + "), but this game (" +
            GameVersion + ") runs simulation version " + std::to_string(SimulationVersion) +
            ": its ticks would not replay the same";
    return false;
}

int replay_event_line(const ReplayEvent& e, char (&line)[ReplayLineSize]) {
    // Converted to long long so %lld matches the argument on every platform.
    long long tick = static_cast<long long>(e.Tick);
    int n = 0;
    switch (e.Kind) {
    case ReplayKeyDown:
    case ReplayKeyUp: {
        const char* verb = e.Kind == ReplayKeyDown ? "down" : "up";
        const char* name = nullptr;
        for (const KeyName& k : KeyNames)
            if (k.Code == e.Code) name = k.Name;
        n = name ? std::snprintf(line, sizeof line, "%lld %s %s", tick, verb, name)
                 : std::snprintf(line, sizeof line, "%lld %s 0x%02X", tick, verb, e.Code & 0xFF);
        break;
    }
    case ReplayClick:
        // %a prints the value in C hexadecimal float form, and float to double conversion loses
        // nothing, so strtof reads back the very float that was written.
        n = e.HasRay ? std::snprintf(line, sizeof line, "%lld click %d %d %a %a", tick, e.X, e.Y,
                                     static_cast<double>(e.RayX), static_cast<double>(e.RayY))
                     : std::snprintf(line, sizeof line, "%lld click %d %d", tick, e.X, e.Y);
        break;
    case ReplayUndrawn:
        n = std::snprintf(line, sizeof line, "%lld undrawn", tick);
        break;
    case ReplayEnd:
        n = std::snprintf(line, sizeof line, "%lld end", tick);
        break;
    }
    // snprintf returns the length it would have written, so a longer line is cut back to what
    // fits. A negative result gives 0.
    return n < 0 ? 0 : n < ReplayLineSize ? n : ReplayLineSize - 1;
}

ReplayLineKind parse_replay_line(std::string_view line, ReplayEvent& e, std::string& error) {
    Words w = split_words(line);
    // A comment needs only its first word to start with '#', so "#note" is skipped too.
    if (w.Count == 0 || w.Word[0][0] == '#') return ReplayLineSkipped;
    auto fail = [&](const std::string& what) {
        error = what;
        return ReplayLineBad;
    };
    // e is reset first, so fields an event does not set stay zero, HasRay included.
    e = ReplayEvent{};
    if (!parse_digits(w.Word[0], 10, 0, MaxTick, e.Tick))
        return fail(quote_token(w.Word[0]) + " is not a tick number");
    if (w.Count < 2)
        return fail("an event needs 'down KEY', 'up KEY', 'click X Y', 'undrawn' or 'end'");
    std::string_view verb = w.Word[1];
    if (verb == "down" || verb == "up") {
        if (w.Count != 3) return fail(quote_token(verb) + " takes one key");
        if (!parse_key(w.Word[2], e.Code)) return fail("unknown key " + quote_token(w.Word[2]));
        e.Kind = verb == "down" ? ReplayKeyDown : ReplayKeyUp;
    } else if (verb == "click") {
        int64_t x, y;
        // A click has four or six words; five, with only one ray number, is refused.
        if ((w.Count != 4 && w.Count != 6) || !parse_digits(w.Word[2], 10, 0, 65535, x) ||
            !parse_digits(w.Word[3], 10, 0, 65535, y))
            return fail("'click' takes two pixel coordinates from 0 to 65535, then optionally "
                        "the ray's two numbers");
        e.Kind = ReplayClick;
        e.X = static_cast<int32_t>(x);
        e.Y = static_cast<int32_t>(y);
        if (w.Count == 6) {
            for (int k = 0; k < 2; k++)
                if (!parse_ray(w.Word[4 + k], k == 0 ? e.RayX : e.RayY))
                    return fail("a click's ray needs finite numbers of at most 1e6 either way, "
                                "got " +
                                quote_token(w.Word[4 + k]));
            // HasRay is set only after both ray numbers have been read.
            e.HasRay = 1;
        }
    } else if (verb == "undrawn" || verb == "end") {
        if (w.Count != 2) return fail(quote_token(verb) + " takes nothing more");
        e.Kind = verb == "end" ? ReplayEnd : ReplayUndrawn;
    } else {
        return fail("unknown event " + quote_token(verb));
    }
    return ReplayLineEvent;
}

} // namespace bb
