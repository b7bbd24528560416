// A network session between a host (wrestler 0) and a joiner (wrestler 1),
// apart from any socket: the transport hands it what arrived and sends what
// it queued. It keeps the handshake, the pacing at 100 ticks a second, the
// rollback timeline, the desync check, the end of the session and the
// counts of what was refused.
//
// Handshake: the joiner sends Hello with its versions and public key; the
// host answers Welcome with its own when both the game and the simulation
// version match, else Refuse, and goes on waiting. Before Welcome nothing but
// the handshake is read; after it only what is sealed with the session key
// (net_seal.h), each datagram once.
// Then each side sends an Inputs packet each tick (its recent inputs from
// the first tick its opponent lacks), the hash of every hundredth final
// world, and Bye when it leaves. What the match needs goes unreliably and
// again until it is superseded or answered (Hello, Inputs, the last hash, a
// finished side's Bye): nothing waits on the transport's reliable resends.
#pragma once

#include "net/net_packet.h"
#include "net/net_rollback.h"
#include "net/net_seal.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace bb {

enum SessionRole { SessionHost, SessionJoiner };

enum SessionPhase {
    SessionWaiting,  // the host waits for an opponent; the joiner for its connection
    SessionGreeting, // connected, versions not yet agreed
    SessionPlaying,
    // At the agreed last tick, its end written: this side keeps answering
    // until the opponent says it finished too, leaves, or is silent for the
    // silence limit, so that a side stopped for a while still gets what it
    // needs to finish.
    SessionFinishing,
    SessionEnded,
};

// A silent opponent (no packet taken: refused ones do not count) ends the
// session after this long.
constexpr int64_t SilenceLimitMs = 5000;
// A joiner that has not reached the host, and a connection that has not
// greeted, give up after this long: over a lossy link the transport's own
// handshake resends back off to seconds apart.
constexpr int64_t GreetingLimitMs = 10000;
constexpr int SessionOutCapacity = 8;
constexpr int HashMemory = 4;

struct SessionPacket {
    uint8_t Data[MaxPacketBytes];
    int Size;
    bool Reliable;
};

// Packets refused, by why.
struct SessionDrops {
    int64_t Forged;     // after the handshake: not sealed with the session key, or a replay
    int64_t Corrupt;    // the transport's check failed (bytes changed on the way, cut short)
    int64_t Oversized;  // longer than any message
    int64_t Malformed;  // the decoder refused it
    int64_t Unexpected; // a message the phase does not take (before the handshake, say)
    int64_t OutOfRange; // ticks outside what this side can keep or the opponent can know
};

struct SessionHash {
    int64_t Tick; // 0: none
    uint64_t Hash;
};

struct NetSession {
    SessionRole Role;
    SessionPhase Phase;
    NetVersions Mine;
    SessionKeys Keys;
    int InputDelay;
    int64_t TickLimit; // the last tick of a scripted run; 0 none
    World* Shown;      // the world the session plays (and the window shows)
    Timeline Line;
    std::unique_ptr<World> Scratch; // a final world set up for its hash
    int64_t PeerConfirmed;          // the opponent has this side's inputs up to here
    int64_t PeerCurrent;            // the opponent's last tick as it last said
    int64_t ClockMs;                // the last time told
    int64_t ConnectedMs, StartMs, LastHeardMs;
    int64_t DueTicks;  // ticks the clock has made due since the start, run or not
    int64_t SyncWaits; // due ticks given up to let a lagging opponent catch up
    int64_t LastSyncWait;
    int64_t HashedTo; // this side's hashes are made up to here
    SessionHash OwnHashes[HashMemory], PeerHashes[HashMemory]; // by tick / HashInterval
    int64_t EndAt;     // the agreed last tick: the tick limit, or the game over; 0 none
    bool PeerFinished; // the opponent has reached EndAt
    int64_t CheckedTo; // final ticks looked at for the game's end
    SessionPacket Out[SessionOutCapacity];
    int OutCount;
    int64_t Queued;                    // packets queued to send since the start
    int64_t SentLocalKnown, SentCurrent; // what the last Inputs packet told
    int64_t SentMs;                      // when it went
    bool Disconnect;                  // the transport should let the opponent go
    std::vector<std::string> Notices; // for the player, in order
    int EndStatus;                    // exit status of a headless run: 0, or 1 for a failure
    std::string EndMessage;
    bool Finished; // reached EndAt: both sides show the same world
    int64_t ByeSentMs; // while finishing: when the goodbye last went
    int64_t HelloSentMs, HashSentMs; // when they last went, unreliably
    uint32_t HeardStamp;
    int64_t HeardStampMs;
    double RttSumMs;
    int64_t RttSamples;
    double RttLastMs;
    SessionDrops Drops;
    FILE* Log;           // merged inputs of final ticks, or null
    std::string LogPath; // its name, for the messages
    int64_t LoggedTo;
    uint8_t LoggedBits[2];
    bool LogFailed;
};

// A session on world, which must hold the two-player bout it starts from.
// tick_limit: stop at that final tick (0 for none).
void session_init(NetSession& s, SessionRole role, const NetVersions& mine, World& world,
                  int input_delay, int64_t tick_limit, int64_t now_ms);
// The transport's news.
void session_connected(NetSession& s, int64_t now_ms);
void session_disconnected(NetSession& s, int64_t now_ms);
void session_receive(NetSession& s, const uint8_t* data, size_t size, int64_t now_ms);
// Drops the transport saw: bytes that failed its check, or too many of them.
void session_count_corrupt(NetSession& s);
void session_count_oversized(NetSession& s);

// Ticks due by the clock now (at most a few; a long stop drops the backlog
// of time, never ticks). 0 before play starts.
int session_due_ticks(NetSession& s, int64_t now_ms);
// On a virtual clock: the ticks this side may run now (at most a pass's
// worth), counted as due; only the opponent's inputs hold it back. 0 before
// play starts.
int session_ready_ticks(NetSession& s);
// The tick this side's next input is for, or 0 when it needs none yet.
int64_t session_wanted_local_tick(const NetSession& s);
void session_add_local(NetSession& s, uint8_t bits);
// One due tick: rolls back if needed and runs the next tick unless this side
// is too far ahead. step false only rolls back.
TimelineStep session_step(NetSession& s, bool step);
// The end of a pass: ends the session when due, the hash and the input log of
// new final ticks, the silence check, and an Inputs packet when this side ran
// or made inputs since the last, or a tick's time passed: arrivals alone
// never make a packet.
void session_flush(NetSession& s, int64_t now_ms);
// The player pressed Escape: the session ends for both.
void session_quit(NetSession& s);

// The packets queued, to send in order; the transport empties the queue.
void session_clear_out(NetSession& s);

int64_t session_dropped(const NetSession& s);
// The fields --stats adds: "rtt_ms", "rollbacks_per_second", "longest_rollback",
// "packets_dropped" (and by reason), "stalls".
std::string session_stats_json(const NetSession& s);

} // namespace bb
