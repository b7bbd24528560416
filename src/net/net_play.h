// Network play as the program runs it: `--host` and `--join`.
#pragma once

#include <cstdint>
#include <string>

namespace bb {

struct World;

// What a session needs of the command line.
struct NetPlayOptions {
    bool Host = false;         // wait for an opponent; else join JoinHost
    std::string JoinHost;      // the host's name or address
    int64_t Port = 28600;      // the host's UDP port
    int64_t InputDelay = 2;    // ticks between a key and the tick it plays in
    int64_t Ticks = -1;        // stop after this many ticks; -1 for none
    bool VirtualClock = false; // ticks as fast as the opponent's inputs allow
};

// What the network play of this run leaves for the shell.
struct NetPlayRecord {
    bool Opened = false;        // the transport opened
    std::string StatsJson;      // the session's part of --stats
    std::string Message;        // the session's last word to the player,
    int64_t MessageUntilMs = 0; // shown over the game until then
    bool VirtualClock = false;  // that time counted in ticks run, 10 ms each
};
extern NetPlayRecord NetPlay;

// Plays a session on world (the two-player bout is built here) until it
// ends; draws into the window when windowed. ticks_run follows the ticks
// the session has run. The exit status of a headless run.
int run_session(World& world, const NetPlayOptions& options, bool windowed, int64_t& ticks_run);
// The session's last word, over the frame, while it is shown; ticks_run
// tells the time on the virtual clock.
void queue_session_message(World& world, int64_t ticks_run);

} // namespace bb
