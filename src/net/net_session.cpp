/*
 * Runs one side of a two-player rollback session as a phase machine: Waiting, Greeting, Playing,
 * Finishing, Ended. The owner reports connection events and datagrams, asks how many ticks to run,
 * adds local inputs, steps the timeline, and calls session_flush on each pass. session_flush finds
 * the game's end, logs and hashes final ticks, sends inputs, and repeats whatever may have been
 * lost. Outgoing packets collect in Out until session_clear_out empties it, and Disconnect asks
 * for the connection to go. The handshake sends versions and public keys in the open; after it,
 * inputs, hashes and goodbyes travel only sealed.
 */
#include "net/net_session.h"

#include "net/net_input_log.h"
#include "output/json_record.h"

#include <algorithm>
#include <cstring>

namespace bb {

namespace {

// At 10 ms per tick, the session runs 100 ticks a second.
constexpr int64_t TickMs = 10;
// More due ticks than this and the backlog of time is dropped, as the local
// loop drops it; no tick is ever skipped, the session only falls behind.
constexpr int64_t CatchUpLimit = 20;
// Caps both session_due_ticks and session_ready_ticks for one pass.
constexpr int MaxTicksPerPass = 8;
// A finished side says so again this often until the opponent answers; so
// does a joiner's Hello until the Welcome, and the last hash until the next.
constexpr int64_t FinishingByeMs = 100;
constexpr int64_t RepeatMs = 100;

void notice(NetSession& s, const std::string& text) {
    s.Notices.push_back(text);
}

// Hello, Welcome and Refuse stay in the open because they carry the keys before any key is agreed.
bool sealed_kind(uint8_t kind) {
    return kind == NetInputs || kind == NetHash || kind == NetBye;
}

// The game's messages go sealed, and only once the keys are agreed.
void queue(NetSession& s, const NetMessage& m, bool reliable) {
    // When the queue is full, the message is dropped without a count.
    if (s.OutCount >= SessionOutCapacity) return;
    SessionPacket& p = s.Out[s.OutCount];
    p.Size = encode_message(m, p.Data, MaxPacketBytes);
    if (p.Size > 0 && sealed_kind(m.Kind)) {
        uint8_t plain[MaxPacketBytes];
        // seal_message writes its header over the start of p.Data before encrypting, so the plain
        // message is copied out first.
        std::memcpy(plain, p.Data, static_cast<size_t>(p.Size));
        // A size of 0 (keys not agreed, or message too large) leaves the packet unqueued and
        // uncounted.
        p.Size = seal_message(s.Keys, reliable, plain, p.Size, p.Data, MaxPacketBytes);
    }
    p.Reliable = reliable;
    if (p.Size > 0) {
        s.OutCount++;
        s.Queued++;
    }
}

NetMessage message(NetMessageKind kind) {
    NetMessage m;
    // Zeroing gives every unused field 0; an EchoStamp of 0, for instance, reads as no echo.
    std::memset(&m, 0, sizeof m);
    m.Kind = kind;
    return m;
}

std::string describe(const NetVersions& v) {
    return std::string("game ") + v.Game + " (simulation " + std::to_string(v.Simulation) + ")";
}

bool same_versions(const NetVersions& a, const NetVersions& b) {
    return std::strcmp(a.Game, b.Game) == 0 && a.Simulation == b.Simulation;
}

// The session is over for this side; the transport lets the opponent go.
void close(NetSession& s) {
    s.Phase = SessionEnded;
    s.Disconnect = true;
    if (s.Log) std::fflush(s.Log);
}

// The first verdict stands; a later end does nothing. In Finishing, only a failure status replaces
// the earlier success.
void end(NetSession& s, int status, const std::string& text) {
    if (s.Phase == SessionEnded) return;
    if (s.Phase == SessionFinishing) {
        // Finished already: only a desync found late changes the verdict.
        if (status != 0) {
            s.EndStatus = status;
            s.EndMessage = text;
            notice(s, text);
        }
        close(s);
        return;
    }
    s.Phase = SessionEnded;
    s.EndStatus = status;
    s.EndMessage = text;
    s.Disconnect = true;
    notice(s, text);
    if (s.Log) std::fflush(s.Log);
}

void send_bye(NetSession& s, uint8_t reason, int64_t tick, bool reliable = true) {
    NetMessage m = message(NetBye);
    m.Reason = reason;
    // Clamped so that the tick fits the message's 32-bit field.
    m.Tick = static_cast<uint32_t>(std::clamp<int64_t>(tick, 0, MaxSessionTick));
    queue(s, m, reliable);
}

// A side that leaves says so three times: the reliable word may still be on
// its way when the connection goes.
void send_last_bye(NetSession& s, uint8_t reason, int64_t tick) {
    send_bye(s, reason, tick);
    send_bye(s, reason, tick, false);
    send_bye(s, reason, tick, false);
}

std::string desync_text(const NetSession& s, int64_t tick) {
    return "the two worlds differ at tick " + std::to_string(tick) +
           ": the game went out of step and the session ends" +
           (s.Log ? "; the inputs of this side are in " + s.LogPath : "");
}

void log_final_ticks(NetSession& s);

// HelloSentMs lets session_flush repeat the Hello every RepeatMs.
void send_hello(NetSession& s, bool reliable) {
    NetMessage m = message(NetHello);
    m.Versions = s.Mine;
    std::memcpy(m.Key, s.Keys.Public, NetKeyBytes);
    queue(s, m, reliable);
    s.HelloSentMs = s.ClockMs;
}

void send_welcome(NetSession& s, bool reliable) {
    NetMessage w = message(NetWelcome);
    w.Versions = s.Mine;
    std::memcpy(w.Key, s.Keys.Public, NetKeyBytes);
    queue(s, w, reliable);
}

// The agreed last tick reached: both sides end on the same world, and the
// log ends there.
void finish(NetSession& s) {
    timeline_rewind_to(s.Line, s.EndAt);
    log_final_ticks(s);
    // A failed write sets LogFailed, which stops any further log writes.
    if (s.Log && !s.LogFailed && !write_session_log_end(s.Log, s.EndAt)) s.LogFailed = true;
    s.Finished = true;
    // The reliable goodbye is sent here, and session_flush repeats it unreliably every
    // FinishingByeMs.
    send_bye(s, ByeFinished, s.EndAt);
    s.ByeSentMs = s.ClockMs;
    // With no tick limit, or EndAt below the limit, EndAt came from check_game_end. Otherwise the
    // limit itself was reached: for example, limit 6000 and EndAt 6000 gives "reached tick 6000".
    bool game_over = s.TickLimit == 0 || s.EndAt < s.TickLimit;
    s.EndStatus = 0;
    s.EndMessage = game_over ? "the game is over: the session ends"
                             : "the session reached tick " + std::to_string(s.EndAt) + " and ends";
    notice(s, s.EndMessage);
    s.Phase = SessionFinishing;
    // An opponent that finished first waits only for this word.
    if (s.PeerFinished) close(s);
}

void compare_hashes(NetSession& s, int64_t tick) {
    // Hashes are kept in a ring indexed by tick / HashInterval modulo HashMemory. A slot counts
    // only when both sides' entries are for this exact tick, so an unanswered or overwritten slot
    // compares nothing.
    const SessionHash& own = s.OwnHashes[(tick / HashInterval) % HashMemory];
    const SessionHash& peer = s.PeerHashes[(tick / HashInterval) % HashMemory];
    if (own.Tick != tick || peer.Tick != tick || own.Hash == peer.Hash) return;
    send_last_bye(s, ByeDesync, tick);
    end(s, 1, desync_text(s, tick));
}

bool receive_inputs(NetSession& s, const InputBlock& in) {
    Timeline& t = s.Line;
    // FirstTick 40 with Count 5 gives last = 44.
    int64_t last = int64_t(in.FirstTick) + in.Count - 1;
    // The opponent cannot have more of this side's inputs than were made,
    // nor run further than its own limit lets it past them; nor can it send
    // inputs further ahead than this side keeps.
    if (last > t.RemoteKnown + InputHistory / 2 || in.Confirmed > t.LocalKnown ||
        in.Current > t.LocalKnown + RollbackLimit) {
        s.Drops.OutOfRange++;
        return false;
    }
    for (int i = 0; i < in.Count; i++)
        timeline_add_remote(t, int64_t(in.FirstTick) + i, in.Bits[i]);
    // Taking the maximum keeps a late, reordered block from moving the opponent's progress back.
    s.PeerConfirmed = std::max<int64_t>(s.PeerConfirmed, in.Confirmed);
    s.PeerCurrent = std::max<int64_t>(s.PeerCurrent, in.Current);
    s.HeardStamp = in.Stamp;
    s.HeardStampMs = s.ClockMs;
    if (in.EchoStamp != 0) {
        // Stamps are milliseconds since StartMs plus 1, so 0 means no stamp.
        uint32_t now = static_cast<uint32_t>(s.ClockMs - s.StartMs + 1);
        // The opponent's hold time, between hearing the stamp and echoing it, is subtracted. For
        // example, now 500, echo 380 and hold 20 give an RTT of 100 ms. A negative result wraps to
        // a huge unsigned value and fails the check below.
        uint32_t rtt = now - in.EchoStamp - in.EchoHold;
        if (rtt < static_cast<uint32_t>(SilenceLimitMs)) {
            s.RttSumMs += rtt;
            s.RttSamples++;
            s.RttLastMs = rtt;
        }
    }
    return true;
}

bool receive_hash(NetSession& s, const NetMessage& m) {
    const SessionHash& old = s.PeerHashes[(m.Tick / HashInterval) % HashMemory];
    // A repeat is still taken, so it refreshes LastHeardMs.
    if (m.Tick == old.Tick) return true; // said again, in case it was lost
    // A hash of a world the opponent cannot have made final yet, or one
    // older than those kept, is refused.
    if (m.Tick > s.Line.LocalKnown || m.Tick < old.Tick ||
        int64_t(m.Tick) + HashMemory * HashInterval <= s.HashedTo) {
        s.Drops.OutOfRange++;
        return false;
    }
    s.PeerHashes[(m.Tick / HashInterval) % HashMemory] = SessionHash{m.Tick, m.Hash};
    compare_hashes(s, m.Tick);
    return true;
}

bool receive_bye(NetSession& s, const NetMessage& m) {
    // Any other reason is taken with no effect.
    switch (m.Reason) {
    case ByeQuit:
        end(s, 0, "the opponent ended the session");
        break;
    case ByeDesync:
        end(s, 1, desync_text(s, m.Tick));
        break;
    case ByeFinished:
        // Its inputs up to its last tick are all here, or come while it
        // waits. The tick must be the one agreed.
        if (s.EndAt == 0 || m.Tick != s.EndAt) {
            s.Drops.Unexpected++;
            return false;
        }
        s.PeerFinished = true;
        if (s.Phase == SessionFinishing) close(s);
        break;
    }
    return true;
}

void start_play(NetSession& s, int64_t now_ms) {
    s.Phase = SessionPlaying;
    // The tick clock restarts from the end of the handshake, and silence is measured from there.
    s.StartMs = now_ms;
    s.LastHeardMs = now_ms;
    s.DueTicks = 0;
}

} // namespace

void session_init(NetSession& s, SessionRole role, const NetVersions& mine, World& world,
                  int input_delay, int64_t tick_limit, int64_t now_ms) {
    s.Role = role;
    s.Phase = SessionWaiting;
    s.Mine = mine;
    s.InputDelay = input_delay;
    // The keys are made first, but a failure ends the session only at the close, once Log and the
    // other fields that end uses have been reset.
    bool keys_made = keys_make(s.Keys);
    s.TickLimit = tick_limit;
    s.Shown = &world;
    int64_t end_tick = tick_limit > 0 ? tick_limit : MaxSessionTick;
    // The host plays as side 0 and the joiner as side 1. Without a tick limit, the timeline runs
    // until MaxSessionTick.
    timeline_start(s.Line, world, role == SessionHost ? 0 : 1, input_delay, end_tick);
    // Scratch is allocated once and kept across later inits.
    if (!s.Scratch) s.Scratch = new_world();
    s.PeerConfirmed = s.PeerCurrent = 0;
    s.ClockMs = s.ConnectedMs = s.StartMs = s.LastHeardMs = now_ms;
    s.DueTicks = s.SyncWaits = s.LastSyncWait = 0;
    s.HashedTo = 0;
    for (int i = 0; i < HashMemory; i++) s.OwnHashes[i] = s.PeerHashes[i] = SessionHash{0, 0};
    // EndAt starts at the limit, and stays 0 without one until check_game_end finds the game's
    // end.
    s.EndAt = tick_limit;
    s.PeerFinished = false;
    s.CheckedTo = 0;
    s.OutCount = 0;
    s.Queued = 0;
    // Starting at -1 makes the first send_inputs call never look like a repeat.
    s.SentLocalKnown = s.SentCurrent = -1;
    s.SentMs = now_ms;
    s.Disconnect = false;
    s.Notices.clear();
    s.EndStatus = 0;
    s.EndMessage.clear();
    s.Finished = false;
    s.ByeSentMs = s.HelloSentMs = s.HashSentMs = now_ms;
    s.HeardStamp = 0;
    s.HeardStampMs = now_ms;
    s.RttSumMs = 0;
    s.RttSamples = 0;
    s.RttLastMs = 0;
    s.Drops = SessionDrops{0, 0, 0, 0, 0, 0};
    s.Log = nullptr;
    s.LogPath.clear();
    s.LoggedTo = 0;
    s.LoggedBits[0] = s.LoggedBits[1] = 0;
    s.LogFailed = false;
    if (!keys_made) end(s, 1, "the cryptography library could not start");
}

void session_connected(NetSession& s, int64_t now_ms) {
    s.ClockMs = now_ms;
    // Only the first connection in Waiting starts a greeting. The joiner speaks first.
    if (s.Phase != SessionWaiting) return;
    s.Phase = SessionGreeting;
    s.ConnectedMs = s.LastHeardMs = now_ms;
    if (s.Role == SessionJoiner) send_hello(s, true);
}

void session_disconnected(NetSession& s, int64_t now_ms) {
    s.ClockMs = now_ms;
    switch (s.Phase) {
    case SessionWaiting:
        if (s.Role == SessionJoiner) end(s, 1, "could not reach the host");
        break;
    case SessionGreeting:
        // A joiner that left before the handshake: the host waits on.
        if (s.Role == SessionHost)
            s.Phase = SessionWaiting;
        else
            end(s, 1, "the host closed the connection before the bout began");
        break;
    case SessionPlaying:
        // If this side has already made EndAt final, it can finish. If not, and the opponent never
        // finished, the connection is lost.
        if (s.EndAt > 0 && s.Line.Final >= s.EndAt)
            finish(s);
        else if (!s.PeerFinished)
            end(s, 1, "the connection to the opponent was lost");
        // An opponent that finished and left sent every input up to the end
        // first: this side runs its last ticks alone and finishes there.
        if (s.Phase == SessionFinishing) close(s);
        break;
    case SessionFinishing:
        close(s);
        break;
    case SessionEnded:
        break;
    }
}

void session_count_corrupt(NetSession& s) {
    // These counters feed session_dropped and the stats.
    s.Drops.Corrupt++;
}

void session_count_oversized(NetSession& s) {
    s.Drops.Oversized++;
}

void session_receive(NetSession& s, const uint8_t* data, size_t size, int64_t now_ms) {
    s.ClockMs = now_ms;
    // What still comes after the end is neither read nor counted.
    if (s.Phase == SessionEnded) return;
    bool playing = s.Phase == SessionPlaying || s.Phase == SessionFinishing;
    NetMessage m;
    if (size >= 1 && data[0] == NetSealed) {
        // Before play no keys are agreed, so a sealed datagram cannot be opened.
        if (!playing) {
            s.Drops.Unexpected++;
            return;
        }
        uint8_t plain[MaxPacketBytes];
        size_t plain_size = 0;
        // A datagram too large for the plain buffer is counted as forged, without being opened.
        if (size > static_cast<size_t>(MaxPacketBytes) ||
            open_sealed(s.Keys, data, size, plain, plain_size) != SealOpened) {
            s.Drops.Forged++;
            return;
        }
        if (!decode_message(plain, plain_size, m) || !sealed_kind(m.Kind)) {
            s.Drops.Malformed++;
            return;
        }
    } else if (!decode_message(data, size, m)) {
        s.Drops.Malformed++;
        return;
    } else if (playing && sealed_kind(m.Kind)) {
        // The game's messages in the open: anyone may have sent them.
        s.Drops.Forged++;
        return;
    }
    if (s.Phase == SessionGreeting && s.Role == SessionHost && m.Kind == NetHello) {
        s.LastHeardMs = now_ms;
        // Keys are agreed only when the versions match. An unusable key is counted as malformed,
        // and the host stays in Greeting.
        if (same_versions(m.Versions, s.Mine) && !keys_agree(s.Keys, true, m.Key)) {
            s.Drops.Malformed++;
            return;
        }
        if (!same_versions(m.Versions, s.Mine)) {
            NetMessage r = message(NetRefuse);
            r.Reason = RefuseVersion;
            r.Versions = s.Mine;
            // The refusal is queued reliably, and Disconnect is set, so the joiner hears why
            // before it is dropped.
            queue(s, r, true);
            s.Disconnect = true;
            s.Phase = SessionWaiting;
            notice(s, "refused a joiner running " + describe(m.Versions) + ": this is " +
                          describe(s.Mine) + "; waiting for another");
            return;
        }
        send_welcome(s, true);
        notice(s, "an opponent joined: the bout begins");
        start_play(s, now_ms);
        return;
    }
    if (s.Phase == SessionGreeting && s.Role == SessionJoiner &&
        (m.Kind == NetWelcome || m.Kind == NetRefuse)) {
        if (m.Kind == NetRefuse && m.Reason == RefuseBusy) {
            end(s, 1, "the host already has an opponent");
        } else if (m.Kind == NetRefuse || !same_versions(m.Versions, s.Mine)) {
            end(s, 1,
                "the host runs " + describe(m.Versions) + " and refused this " + describe(s.Mine) +
                    ": both players need the same version");
        } else if (!keys_agree(s.Keys, false, m.Key)) {
            end(s, 1, "the host sent an unusable key");
        } else {
            notice(s, "joined the host: the bout begins");
            start_play(s, now_ms);
        }
        return;
    }
    // The joiner's Hello again: the Welcome was lost on the way.
    if (playing && s.Role == SessionHost && m.Kind == NetHello &&
        std::memcmp(m.Key, s.Keys.Peer, NetKeyBytes) == 0) {
        send_welcome(s, false);
        return;
    }
    if (!playing) {
        s.Drops.Unexpected++;
        return;
    }
    bool taken = false;
    switch (m.Kind) {
    case NetInputs:
        taken = receive_inputs(s, m.Inputs);
        break;
    case NetHash:
        taken = receive_hash(s, m);
        break;
    case NetBye:
        taken = receive_bye(s, m);
        break;
    default:
        s.Drops.Unexpected++;
        return;
    }
    // Only what was taken counts as hearing the opponent.
    if (taken) s.LastHeardMs = now_ms;
}

int session_due_ticks(NetSession& s, int64_t now_ms) {
    s.ClockMs = now_ms;
    if (s.Phase != SessionPlaying) return 0;
    // For example, StartMs 0 and now 1234 give a target of 123. With DueTicks 100 the gap of 23
    // exceeds 20, so DueTicks becomes 122 and only 1 tick is due.
    int64_t target = (now_ms - s.StartMs) / TickMs;
    if (target - s.DueTicks > CatchUpLimit) s.DueTicks = target - 1;
    int64_t due = std::clamp<int64_t>(target - s.DueTicks, 0, MaxTicksPerPass);
    s.DueTicks += due;
    // The side ahead of its opponent (by the opponent's last word and half a
    // round trip) gives up a due tick now and then, so neither side keeps
    // running ahead into rollbacks while the other never rolls back.
    double half_trip = s.RttSamples ? s.RttLastMs / 2 / TickMs : 0;
    double ahead = static_cast<double>(s.Line.Current - s.PeerCurrent) - half_trip;
    if (due > 0 && ahead >= 2 && s.DueTicks - s.LastSyncWait >= 10) {
        due--;
        s.SyncWaits++;
        s.LastSyncWait = s.DueTicks;
    }
    return static_cast<int>(due);
}

int session_ready_ticks(NetSession& s) {
    if (s.Phase != SessionPlaying) return 0;
    const Timeline& t = s.Line;
    // Runs ahead up to RollbackLimit past the opponent's known inputs and never past EndTick. For
    // example, Current 40 with room for 20 more gives 8, the pass cap.
    int64_t ready = std::min(t.RemoteKnown + RollbackLimit, t.EndTick) - t.Current;
    int64_t due = std::clamp<int64_t>(ready, 0, MaxTicksPerPass);
    // Counted in DueTicks too, so the per-second stats include these ticks.
    s.DueTicks += due;
    return static_cast<int>(due);
}

int64_t session_wanted_local_tick(const NetSession& s) {
    if (s.Phase != SessionPlaying) return 0;
    const Timeline& t = s.Line;
    // Exactly InputDelay ticks ahead of the next tick, and never further
    // ahead of the opponent's confirmation than the history keeps.
    if (t.LocalKnown >= t.Current + 1 + s.InputDelay) return 0;
    // Mirrors the opponent's range check in receive_inputs, which refuses blocks more than
    // InputHistory / 2 ahead of its RemoteKnown.
    if (t.LocalKnown + 1 - s.PeerConfirmed > InputHistory / 2) return 0;
    return t.LocalKnown + 1;
}

void session_add_local(NetSession& s, uint8_t bits) {
    // Bits given when no tick is wanted are dropped.
    if (session_wanted_local_tick(s) != 0) timeline_add_local(s.Line, bits);
}

TimelineStep session_step(NetSession& s, bool step) {
    if (s.Phase != SessionPlaying) return TimelineStep{false, false, false};
    return timeline_advance(s.Line, step);
}

void session_quit(NetSession& s) {
    if (s.Phase == SessionEnded) return;
    // The verdict of a finished session stays; only the connection goes.
    if (s.Phase == SessionFinishing) {
        close(s);
        return;
    }
    if (s.Phase == SessionPlaying || s.Phase == SessionGreeting)
        send_last_bye(s, ByeQuit, s.Line.Current);
    end(s, 0, "you ended the session");
}

void session_clear_out(NetSession& s) {
    s.OutCount = 0;
}

namespace {

void log_final_ticks(NetSession& s) {
    Timeline& t = s.Line;
    // Logging stops at EndAt even when Final has run past it.
    int64_t last = s.EndAt > 0 ? std::min(t.Final, s.EndAt) : t.Final;
    // LoggedTo and LoggedBits advance even with no log or a failed one. LoggedBits passes the
    // previous tick's bits to the writer.
    for (; s.LoggedTo < last; s.LoggedTo++) {
        int64_t tick = s.LoggedTo + 1;
        uint8_t bits[2] = {timeline_bits(t, 0, tick), timeline_bits(t, 1, tick)};
        if (s.Log && !s.LogFailed && !write_session_log_tick(s.Log, tick, s.LoggedBits, bits)) {
            s.LogFailed = true;
            notice(s, "the session log could not be written; playing on without it");
        }
        s.LoggedBits[0] = bits[0];
        s.LoggedBits[1] = bits[1];
    }
}

void hash_final_worlds(NetSession& s) {
    Timeline& t = s.Line;
    // Each multiple of HashInterval is hashed once it is final. The loop stops when a mismatch
    // ends the session.
    while (s.Phase == SessionPlaying && s.HashedTo + HashInterval <= t.Final) {
        int64_t tick = s.HashedTo + HashInterval;
        s.HashedTo = tick;
        // HashedTo still advances when the world cannot be rebuilt, so that tick is never hashed.
        if (!timeline_world_at(t, tick, *s.Scratch)) continue;
        SessionHash h = {tick, world_hash(*s.Scratch)};
        s.OwnHashes[(tick / HashInterval) % HashMemory] = h;
        NetMessage m = message(NetHash);
        m.Tick = static_cast<uint32_t>(tick);
        m.Hash = h.Hash;
        queue(s, m, false);
        s.HashSentMs = s.ClockMs;
        compare_hashes(s, tick);
    }
}

// The game's end (Space after the deciding bout leaves for the menu) is a
// final tick both sides see alike: the session ends there.
void check_game_end(NetSession& s) {
    Timeline& t = s.Line;
    // Each final tick is checked once. The first whose state is Menu becomes the agreed end, on
    // both sides alike.
    for (; s.CheckedTo < t.Final; s.CheckedTo++) {
        int64_t tick = s.CheckedTo + 1;
        if (s.EndAt == 0 && t.StateAfter[tick % InputHistory] == Menu) {
            s.EndAt = tick;
            t.EndTick = tick;
        }
    }
}

void send_inputs(NetSession& s, int64_t now_ms) {
    const Timeline& t = s.Line;
    if (t.LocalKnown < 1) return;
    // Nothing new, and less than one tick since the last send: skip.
    if (t.LocalKnown == s.SentLocalKnown && t.Current == s.SentCurrent && now_ms - s.SentMs < TickMs)
        return;
    s.SentLocalKnown = t.LocalKnown;
    s.SentCurrent = t.Current;
    s.SentMs = now_ms;
    NetMessage m = message(NetInputs);
    InputBlock& in = m.Inputs;
    // All inputs the opponent has not confirmed are resent on every send. For example,
    // PeerConfirmed 30 with LocalKnown 36 gives first 31 and Count 6, limited to
    // MaxInputsPerPacket.
    int64_t first = std::clamp<int64_t>(s.PeerConfirmed + 1, 1, t.LocalKnown);
    in.FirstTick = static_cast<uint32_t>(first);
    in.Count =
        static_cast<uint8_t>(std::min<int64_t>(MaxInputsPerPacket, t.LocalKnown - first + 1));
    for (int i = 0; i < in.Count; i++) in.Bits[i] = timeline_bits(t, t.Local, first + i);
    in.Confirmed = static_cast<uint32_t>(t.RemoteKnown);
    in.Current = static_cast<uint32_t>(t.Current);
    // Plus 1 so that a stamp is never 0, which means no stamp.
    in.Stamp = static_cast<uint32_t>(now_ms - s.StartMs + 1);
    in.EchoStamp = s.HeardStamp;
    // EchoHold lets the opponent subtract the time this side held its stamp, capped to 16 bits.
    in.EchoHold = static_cast<uint16_t>(std::clamp<int64_t>(now_ms - s.HeardStampMs, 0, 65535));
    queue(s, m, false);
}

} // namespace

void session_flush(NetSession& s, int64_t now_ms) {
    s.ClockMs = now_ms;
    // The greeting timeout: the host drops the silent connection and waits again, while a joiner
    // ends the session.
    if (s.Phase == SessionGreeting && now_ms - s.ConnectedMs > GreetingLimitMs) {
        if (s.Role == SessionHost) {
            s.Disconnect = true;
            s.Phase = SessionWaiting;
            notice(s, "a connection that never greeted was dropped; waiting for an opponent");
        } else {
            end(s, 1, "the host did not answer within 10 s");
        }
        return;
    }
    if (s.Phase == SessionWaiting && s.Role == SessionJoiner &&
        now_ms - s.ConnectedMs > GreetingLimitMs) {
        end(s, 1, "could not reach the host");
        return;
    }
    if (s.Phase == SessionGreeting && s.Role == SessionJoiner && now_ms - s.HelloSentMs >= RepeatMs)
        send_hello(s, false);
    if (s.Phase == SessionFinishing) {
        // In Finishing, silence closes the session without changing its verdict.
        if (now_ms - s.LastHeardMs > SilenceLimitMs) {
            close(s);
            return;
        }
        // The opponent may lack inputs of this side, or this goodbye.
        send_inputs(s, now_ms);
        if (now_ms - s.ByeSentMs >= FinishingByeMs) {
            send_bye(s, ByeFinished, s.EndAt, false);
            s.ByeSentMs = now_ms;
        }
        return;
    }
    if (s.Phase != SessionPlaying) return;
    // The end is found first, so logging stops at EndAt. Hashing can end the session, hence the
    // recheck.
    check_game_end(s);
    log_final_ticks(s);
    hash_final_worlds(s);
    if (s.Phase != SessionPlaying) return;
    if (s.EndAt > 0 && s.Line.Final >= s.EndAt) {
        finish(s);
        return;
    }
    if (now_ms - s.LastHeardMs > SilenceLimitMs) {
        end(s, 1, "the opponent has been silent for 5 s: the connection is lost");
        return;
    }
    send_inputs(s, now_ms);
    // The slot holds HashedTo's hash only if that world was rebuilt. It is repeated every RepeatMs
    // in case it was lost.
    const SessionHash& last = s.OwnHashes[(s.HashedTo / HashInterval) % HashMemory];
    if (last.Tick > 0 && last.Tick == s.HashedTo && now_ms - s.HashSentMs >= RepeatMs) {
        NetMessage m = message(NetHash);
        m.Tick = static_cast<uint32_t>(last.Tick);
        m.Hash = last.Hash;
        queue(s, m, false);
        s.HashSentMs = now_ms;
    }
}

int64_t session_dropped(const NetSession& s) {
    const SessionDrops& d = s.Drops;
    // The total of every reason a datagram was not used.
    return d.Forged + d.Corrupt + d.Oversized + d.Malformed + d.Unexpected + d.OutOfRange;
}

std::string session_stats_json(const NetSession& s) {
    JsonRecord r;
    json_begin_object(r);
    json_float(r, "rtt_ms", s.RttSamples ? s.RttSumMs / static_cast<double>(s.RttSamples) : 0.0);
    // Playing time is taken from the ticks run, not from the wall clock.
    double seconds = static_cast<double>(s.DueTicks) * TickMs / 1000.0;
    json_float(r, "rollbacks_per_second",
               seconds > 0 ? static_cast<double>(s.Line.Rollbacks) / seconds : 0.0);
    json_int(r, "longest_rollback", s.Line.LongestRollback);
    json_int(r, "rollbacks", s.Line.Rollbacks);
    json_int(r, "ticks_rerun", s.Line.TicksRerun);
    json_int(r, "stalls", s.Line.Stalls);
    json_int(r, "sync_waits", s.SyncWaits);
    json_int(r, "packets_sent", s.Queued);
    json_int(r, "packets_dropped", session_dropped(s));
    json_begin_object(r, "dropped");
    json_int(r, "forged", s.Drops.Forged);
    json_int(r, "corrupt", s.Drops.Corrupt);
    json_int(r, "oversized", s.Drops.Oversized);
    json_int(r, "malformed", s.Drops.Malformed);
    json_int(r, "unexpected", s.Drops.Unexpected);
    json_int(r, "out_of_range", s.Drops.OutOfRange);
    json_end_object(r);
    json_end_object(r);
    return r.Text;
}

} // namespace bb
