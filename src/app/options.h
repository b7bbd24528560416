// The command line.
#pragma once

#include "output/screenshots.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace bb {

struct Options {
    bool Underscore = false; // "_" first after the program name: 2 lights, no shadows
    bool Headless = false;   // no window, GL or audio; a virtual clock
    int64_t Ticks = -1;      // stop after this many game ticks; -1 runs until quit
    bool Help = false;
    std::string Scene;           // "" or "menu", "hidden", "bout", "practice", "demo"
    bool TwoPlayers = false;     // a bout with both wrestlers on the keyboard
    std::string InputFile;       // scripted input events
    std::string RecordFile;      // write the session's input here, to replay it
    std::string ReplayFile;      // replay a recorded session
    std::string TraceFile;       // one JSON object per tick
    std::string DumpTexturesDir; // non-empty: write the textures there as PNG files and exit
    std::string DumpSoundsDir;   // non-empty: write the effect files there and exit
    bool NoSound = false;        // no audio device, no music, no effects
    std::string RenderMusicPath; // --render-music: write the song to this WAVE file and exit
    int64_t RenderPosition = 3;  // --position: song position to start from, checked by the song
    double RenderSeconds = 30;   // --seconds: length of the rendering
    int32_t Lights = 0;          // 1, 2, 4 or 12 lights; 0 keeps the setting
    bool NoShadows = false;
    bool Fullscreen = false;   // the desktop's mode instead of a 1024 by 768 window
    int32_t WindowWidth = 0;   // --window: the window's width in pixels; 0 for 1024 by 768
    int32_t WindowHeight = 0;  // and its height
    bool SkipSettings = false; // start without the settings window
    bool NoVsync = false;      // present frames at once instead of at the display's rate
    bool VirtualClock = false; // ticks as fast as the machine goes, not 100 a second
    bool Stats = false;        // print frame statistics at exit
    int64_t Bouts = 0;         // --bouts: this many demo bouts, each in a world of its own
    int64_t Jobs = 1;          // --jobs: threads (and worlds) the bouts are shared among
    std::vector<ScreenshotRequest> Screenshots; // in the order given
    bool Host = false;      // --host: wait for an opponent to join over the network
    std::string JoinHost;   // --join: the host's name or address
    int64_t Port = 28600;   // the host's UDP port
    int64_t InputDelay = 2; // ticks between a key and the tick it plays in, in a session
    int32_t Opponent = -1;  // --opponent: the computer's level (ComputerLevel); -1 keeps the setting
    int32_t Left = 0;       // --left, --right: the demo's levels, wrestler 0's and 1's
    int32_t Right = 0;
};

// True for a network session (--host or --join).
inline bool network_session(const Options& o) {
    return o.Host || !o.JoinHost.empty();
}

enum ParseResult { ParseOk, ParseHelp, ParseError };

// Fills options from argv. On ParseError, error holds one line naming the
// offending argument, or both arguments of a combination that is refused.
ParseResult parse_command_line(int argc, const char* const* argv, Options& options,
                               std::string& error);
// Applies what the options override in the settings; after the settings
// window, so they win over its choices.
void apply_options_to_settings(const Options& options);
// True for a game started for play; scripted runs never show the window.
bool shows_settings_window(const Options& options);

extern const char* const UsageText;

// Helpers for the checks of single options and of combinations: an option is
// named as typed ("--ticks"); given lists the options seen, in order.

// "NEEDS, got 'VALUE'" with the value quoted short and safe, or "got nothing".
std::string value_error(const std::string& needs, const char* value);
bool option_given(const std::vector<const char*>& given, const char* name);
// Refuses option with any of others: false with "OPTION cannot be used with
// OTHER" when both were given.
bool refuse_together(const std::vector<const char*>& given, const char* option,
                     std::initializer_list<const char*> others, std::string& error);
// Refuses option without needed: false with "OPTION only goes with NEEDED".
bool require_with(const std::vector<const char*>& given, const char* option, const char* needed,
                  bool needed_holds, std::string& error);

} // namespace bb
