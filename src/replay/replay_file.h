// The replay file: a recorded session as an input script whose first line is
// a header, so that a recording still runs as an --input script.
//
//   # brawlbox replay game=0.1.0 simulation=1 scene=bout two-players=0 lights=4 shadows=1
//   460 down down
//   612 click 532 189 0x1.0cp-4 0x1.7p-2
//   1143 undrawn
//   2000 end
//
// The header holds the versions and every choice that changes what a tick
// does or what the trace says; the lines after it are events by the tick they
// take effect at (the run's ticks count from 1):
//   TICK down KEY, TICK up KEY   a key pressed or released; KEY is a name
//                                (up, down, left, right, backspace, enter, a,
//                                d, w, s, r, p, f1, lshift, lctrl, space,
//                                escape, 8, 9) or a set-1 scan code 0xNN
//   TICK click X Y [RX RY]       a left click at pixel (X, Y); RX RY, when
//                                given, is the ray through it in camera units
//                                at distance 1 (x right, y up) as the window
//                                that took it made it, so the click means the
//                                same at any window size; without them the ray
//                                comes from the projection in use
//   TICK undrawn                 tick TICK runs without drawing (the result
//                                screen and a latched space bar act only on
//                                drawing ticks); every other tick of a replay
//                                is a drawing tick
//   TICK end                     the run ends after tick TICK
// Blank lines and lines starting with # are skipped.
#pragma once

#include "game/input_state.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace bb {

struct ReplayHeader {
    std::string Game;        // the release that recorded the file
    int32_t Simulation = -1; // its simulation version; -1 when the header has none
    std::string Scene;       // menu, hidden, bout, practice or demo
    bool TwoPlayers = false; // both wrestlers on the keyboard (a bout scene)
    int32_t Lights = 4;      // 1, 2, 4 or 12
    bool Shadows = true;
    // The computer's levels (ComputerLevel): of a one-player bout, and of the
    // demo's two sides. Written only when not classic ("opponent=hard",
    // "left=easy", "right=hard"), so files without them are classic.
    int32_t Opponent = 0;
    int32_t Left = 0;
    int32_t Right = 0;
};

// The header of a session of this game: its versions and the choices given.
ReplayHeader this_game_header(const std::string& scene, bool two_players, int32_t lights,
                              bool shadows);
// The header as its line, without the line break.
std::string replay_header_line(const ReplayHeader& header);
// Reads a header line. False with the fault in error (without a file or line
// name) when it is not one: not starting "# brawlbox replay", a field
// missing, given twice, unknown or with a bad value. The simulation version
// is read first and kept even when the rest fails, so a newer file is told
// apart from a broken one.
bool parse_replay_header(std::string_view line, ReplayHeader& header, std::string& error);
// True when this game's simulation replays the header's; otherwise false with
// an error naming both versions.
bool replay_simulation_matches(const ReplayHeader& header, std::string& error);

// Room for any event's line: a 13-digit tick and a click with its ray fit.
constexpr int ReplayLineSize = 96;
// The event as its line, without the line break; keys by name where a name
// exists, else as 0xNN; rays as C hexadecimal floats, exact. Returns its length.
int replay_event_line(const ReplayEvent& event, char (&line)[ReplayLineSize]);

enum ReplayLineKind { ReplayLineEvent, ReplayLineSkipped, ReplayLineBad };
// Reads one line: an event, a blank or comment line (skipped), or a bad line
// with the fault in error (without a file or line name).
ReplayLineKind parse_replay_line(std::string_view line, ReplayEvent& event, std::string& error);

} // namespace bb
