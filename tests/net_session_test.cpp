// Two sides of a network session in one process, joined by a wire of our
// own that delays, drops and reorders packets on a clock of its own.
#include "game/game_flow.h"
#include "game/scenes.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "net/net_packet.h"
#include "net/net_rollback.h"
#include "net/net_seal.h"
#include "net/net_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace bb;

namespace {

// A player's input of a tick: commands held for stretches, Space now and then.
uint8_t scripted_bits(int player, int64_t tick) {
    uint32_t x = static_cast<uint32_t>(tick / (17 + 6 * player)) * 2654435761u + player * 40503u;
    x ^= x >> 13;
    uint8_t bits = static_cast<uint8_t>(x & (InputAllBits & ~InputSpace));
    if (tick < 40) bits = InputStart; // both crouch first
    if (tick % 300 < 3) bits |= InputSpace;
    return bits;
}

// The same bout on one machine: each tick's merged inputs applied as keys.
uint64_t hash_of_direct_run(int64_t ticks) {
    std::unique_ptr<World> world = new_world();
    start_named_scene(*world, Input.State, "bout", true);
    InputStateRecord input;
    input_reset(input);
    uint8_t before[2] = {0, 0};
    for (int64_t t = 1; t <= ticks; t++) {
        uint8_t after[2] = {scripted_bits(0, t), scripted_bits(1, t)};
        apply_merged_bits(input, before, after);
        before[0] = after[0];
        before[1] = after[1];
        game_tick(*world, input, 1);
    }
    return world_hash(*world);
}

struct InFlight {
    int64_t DueMs;
    std::vector<uint8_t> Bytes;
};

struct Side {
    std::unique_ptr<World> Shown = new_world();
    std::unique_ptr<NetSession> Session = std::make_unique<NetSession>();
    std::vector<InFlight> Inbox; // packets on their way to this side
};

// The wire: every packet queued by from reaches to after delay_ms, unless
// drop says it is lost. Delays vary, so packets overtake each other.
// An open Inputs packet as fault-finders forge them: from the joiner's
// address, for the ticks after its last, claiming every input confirmed.
std::vector<uint8_t> open_inputs(const NetSession& to, uint8_t bits) {
    NetMessage m;
    std::memset(&m, 0, sizeof m);
    m.Kind = NetInputs;
    uint32_t first = static_cast<uint32_t>(to.Line.RemoteKnown + 1);
    m.Inputs = InputBlock{first, 4, static_cast<uint32_t>(to.Line.LocalKnown),
                          static_cast<uint32_t>(to.Line.Current), 1, 0, 0, {bits, bits, bits, bits}};
    uint8_t bytes[MaxPacketBytes];
    int n = encode_message(m, bytes, MaxPacketBytes);
    return std::vector<uint8_t>(bytes, bytes + std::max(n, 0));
}

struct Wire {
    uint32_t Seed = 12345;
    int DropPercent = 0;
    int MinDelayMs = 0, MaxDelayMs = 0;
    // Beside every packet, one with a byte changed, an earlier one again and
    // a forged open one.
    bool Attack = false;
    std::vector<std::vector<uint8_t>> Seen;
    uint32_t next() {
        Seed = Seed * 1664525u + 1013904223u;
        return Seed >> 8;
    }
    void carry(Side& from, Side& to, int64_t now) {
        NetSession& s = *from.Session;
        for (int i = 0; i < s.OutCount; i++) {
            // Reliable packets are never lost, as ENet resends them.
            if (!s.Out[i].Reliable && static_cast<int>(next() % 100) < DropPercent) continue;
            int64_t delay = MinDelayMs + next() % (MaxDelayMs - MinDelayMs + 1);
            std::vector<uint8_t> bytes(s.Out[i].Data, s.Out[i].Data + s.Out[i].Size);
            if (Attack && to.Session->Phase == SessionPlaying) {
                std::vector<uint8_t> changed = bytes;
                changed[next() % changed.size()] ^= static_cast<uint8_t>(1 + next() % 255);
                to.Inbox.push_back({now, changed});
                if (!Seen.empty()) to.Inbox.push_back({now + delay, Seen[next() % Seen.size()]});
                to.Inbox.push_back({now, open_inputs(*to.Session, InputAllBits & ~InputSpace)});
                Seen.push_back(bytes);
            }
            to.Inbox.push_back({now + delay, bytes});
        }
        session_clear_out(s);
    }
};

void deliver(Side& side, int64_t now) {
    std::vector<InFlight> later;
    for (InFlight& p : side.Inbox) {
        if (p.DueMs <= now)
            session_receive(*side.Session, p.Bytes.data(), p.Bytes.size(), now);
        else
            later.push_back(std::move(p));
    }
    side.Inbox = std::move(later);
}

// One pass of a side at now: what arrived, its due ticks (by the clock, or
// on a virtual clock all it may run, up to most) with its own scripted
// inputs, the end of the pass.
void pass(Side& side, int64_t now, bool unpaced = false, int most = 8) {
    NetSession& s = *side.Session;
    deliver(side, now);
    int due = unpaced ? std::min(session_ready_ticks(s), most) : session_due_ticks(s, now);
    for (int i = 0; i < due; i++) {
        if (int64_t tick = session_wanted_local_tick(s))
            session_add_local(s, scripted_bits(s.Line.Local, tick));
        session_step(s, true);
    }
    session_step(s, false);
    session_flush(s, now);
}

struct SessionPair {
    Side Host, Joiner;
    Wire Link;
    int64_t Now = 1000;
    bool Unpaced = false;

    void start(int input_delay, int64_t ticks, int32_t joiner_simulation = 1, int32_t score0 = 0) {
        NetVersions mine, theirs;
        set_versions(mine, "0.1.0", 1);
        set_versions(theirs, "0.1.0", joiner_simulation);
        for (World* w : {Host.Shown.get(), Joiner.Shown.get()}) {
            start_named_scene(*w, Input.State, "bout", true);
            w->Bout.Score[0] = score0;
        }
        session_init(*Host.Session, SessionHost, mine, *Host.Shown, input_delay, ticks, Now);
        session_init(*Joiner.Session, SessionJoiner, theirs, *Joiner.Shown, input_delay, ticks,
                     Now);
        session_connected(*Host.Session, Now);
        session_connected(*Joiner.Session, Now);
    }
    // Runs both sides in 2 ms steps until both ended or max_ms passed.
    void run(int64_t max_ms) {
        for (int64_t end = Now + max_ms; Now < end; Now += 2) {
            pass(Host, Now, Unpaced);
            Link.carry(Host, Joiner, Now);
            pass(Joiner, Now, Unpaced);
            Link.carry(Joiner, Host, Now);
            if (Host.Session->Phase == SessionEnded && Joiner.Session->Phase == SessionEnded)
                return;
        }
    }
};

} // namespace

TEST(NetRollbackTest, KeysOfEitherSetPlayTheSidesOwnWrestler) {
    InputStateRecord keys;
    input_reset(keys);
    input_key_down(keys, ScanW);
    input_key_down(keys, ScanLeft);
    input_key_down(keys, ScanCtrl);
    EXPECT_EQ(input_bits_from_keys(keys), InputWalk | InputLeft | InputPushOne);
    input_key_down(keys, ScanSpace);
    input_key_up(keys, ScanSpace);
    EXPECT_EQ(input_bits_from_keys(keys) & InputSpace, InputSpace) << "a tap between readings";
}

TEST(NetRollbackTest, MergedBitsBecomeEachPlayersKeysAndSpaceLatches) {
    InputStateRecord keys;
    input_reset(keys);
    const uint8_t none[2] = {0, 0}, some[2] = {InputWalk | InputSpace, InputPushBoth};
    apply_merged_bits(keys, none, some);
    EXPECT_EQ(keys.KeyDown[ScanUp], 1);
    EXPECT_EQ(keys.KeyDown[ScanLeftShift], 1);
    EXPECT_EQ(keys.KeyDown[ScanW], 0);
    EXPECT_EQ(keys.KeyPressed[ScanSpace], 1);
    keys.KeyPressed[ScanSpace] = 0;
    apply_merged_bits(keys, some, none);
    EXPECT_EQ(keys.KeyDown[ScanUp], 0);
    EXPECT_EQ(keys.KeyDown[ScanLeftShift], 0);
    EXPECT_EQ(keys.KeyPressed[ScanSpace], 0) << "a release latches nothing";
}

TEST(NetRollbackTest, ASideWithoutTheOpponentsInputStallsAtTheLimit) {
    std::unique_ptr<World> world = new_world();
    start_named_scene(*world, Input.State, "bout", true);
    auto line = std::make_unique<Timeline>();
    timeline_start(*line, *world, 0, 0, MaxSessionTick);
    for (int i = 0; i < RollbackLimit + 5; i++) {
        timeline_add_local(*line, InputStart);
        timeline_advance(*line, true);
    }
    EXPECT_EQ(line->Current, RollbackLimit);
    EXPECT_EQ(line->Stalls, 5);
    EXPECT_EQ(line->Final, 0);
    EXPECT_FALSE(timeline_add_remote(*line, InputHistory / 2 + 1, 0)) << "too far ahead to keep";
    for (int64_t t = 1; t <= 3; t++) EXPECT_TRUE(timeline_add_remote(*line, t, InputWalk));
    TimelineStep step = timeline_advance(*line, false);
    EXPECT_TRUE(step.Ran);
    EXPECT_FALSE(step.NewTick) << "ticks run again play no sound again";
    EXPECT_EQ(line->Rollbacks, 1) << "the held guess (nothing) was wrong from tick 1";
    EXPECT_EQ(line->LongestRollback, RollbackLimit);
    EXPECT_EQ(line->Final, 3);
}

// Paced by the clock, and on a virtual clock: as fast as the opponent's
// inputs come, which through this wire is well ahead of 100 ticks a second.
TEST(NetSessionTest, BothSidesEndOnTheWorldOfTheMergedInputsThroughABadWire) {
    const int64_t ticks = 600;
    const uint64_t expected = hash_of_direct_run(ticks);
    for (bool unpaced : {false, true}) {
        SCOPED_TRACE(unpaced ? "virtual clock" : "paced by the clock");
        SessionPair pair;
        pair.Unpaced = unpaced;
        pair.Link.DropPercent = 15;
        pair.Link.MinDelayMs = 15;
        pair.Link.MaxDelayMs = 70;
        pair.start(2, ticks);
        const int64_t start = pair.Now;
        pair.run(60000);
        NetSession& host = *pair.Host.Session;
        NetSession& joiner = *pair.Joiner.Session;
        ASSERT_EQ(host.Phase, SessionEnded);
        ASSERT_EQ(joiner.Phase, SessionEnded);
        EXPECT_TRUE(host.Finished) << host.EndMessage;
        EXPECT_TRUE(joiner.Finished) << joiner.EndMessage;
        EXPECT_EQ(host.Line.Current, ticks);
        EXPECT_EQ(joiner.Line.Current, ticks);
        EXPECT_EQ(world_hash(*pair.Host.Shown), expected);
        EXPECT_EQ(world_hash(*pair.Joiner.Shown), expected);
        EXPECT_GT(host.Line.Rollbacks + joiner.Line.Rollbacks, 0);
        EXPECT_LE(host.Line.LongestRollback, RollbackLimit + 1);
        // Only inputs that overtook the welcome may be dropped: nothing was
        // refused as malformed or out of range.
        for (NetSession* s : {&host, &joiner})
            EXPECT_EQ(s->Drops.Malformed + s->Drops.OutOfRange, 0) << session_stats_json(*s);
        if (unpaced)
            EXPECT_LT(pair.Now - start, ticks * 10 / 2);
        else
            EXPECT_GE(pair.Now - start, ticks * 10);
    }
}

// Passes come every 2 ms here, as arrivals wake the loop: packets still go
// at most a couple a tick, clocked or not.
TEST(NetSessionTest, PacketsArePacedByTicksNotByPasses) {
    const int64_t ticks = 1000;
    for (bool unpaced : {false, true}) {
        SCOPED_TRACE(unpaced ? "virtual clock" : "paced by the clock");
        SessionPair pair;
        pair.Unpaced = unpaced;
        pair.Link.MinDelayMs = 1;
        pair.Link.MaxDelayMs = 5;
        pair.start(2, ticks);
        pair.run(60000);
        for (NetSession* s : {pair.Host.Session.get(), pair.Joiner.Session.get()}) {
            EXPECT_TRUE(s->Finished) << s->EndMessage;
            EXPECT_LE(s->Queued, 2 * ticks) << session_stats_json(*s);
            EXPECT_GE(s->Queued, ticks / 8) << "inputs still went out";
        }
    }
}

TEST(NetSessionTest, AnotherSimulationVersionIsRefusedOnBothSides) {
    SessionPair pair;
    pair.start(2, 0, 7);
    pair.run(200);
    NetSession& host = *pair.Host.Session;
    NetSession& joiner = *pair.Joiner.Session;
    EXPECT_EQ(joiner.Phase, SessionEnded);
    EXPECT_EQ(joiner.EndStatus, 1);
    EXPECT_NE(joiner.EndMessage.find("(simulation 1) and refused this game 0.1.0 (simulation 7)"),
              std::string::npos)
        << joiner.EndMessage;
    EXPECT_EQ(host.Phase, SessionWaiting) << "the host waits for another";
    ASSERT_FALSE(host.Notices.empty());
    bool told = false;
    for (const std::string& n : host.Notices)
        told |= n.find("refused a joiner running game 0.1.0 (simulation 7)") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(host.Line.Current, 0) << "nothing was played";
}

TEST(NetSessionTest, NothingButTheHandshakeIsReadBeforeIt) {
    SessionPair pair;
    pair.start(2, 0);
    NetSession& host = *pair.Host.Session;
    NetMessage m;
    std::memset(&m, 0, sizeof m);
    m.Kind = NetInputs;
    m.Inputs = InputBlock{1, 1, 0, 0, 1, 0, 0, {InputWalk}};
    uint8_t bytes[MaxPacketBytes];
    int n = encode_message(m, bytes, MaxPacketBytes);
    session_receive(host, bytes, static_cast<size_t>(n), pair.Now);
    const uint8_t garbage[] = {NetHello, 1, 2, 3};
    session_receive(host, garbage, sizeof garbage, pair.Now);
    EXPECT_EQ(host.Drops.Unexpected, 1);
    EXPECT_EQ(host.Drops.Malformed, 1);
    EXPECT_EQ(host.Line.RemoteKnown, 0) << "no input was taken";
    EXPECT_EQ(host.Phase, SessionGreeting);
}

TEST(NetSessionTest, InputsFromOutsideWhatTheOpponentCanKnowAreDropped) {
    SessionPair pair;
    pair.start(2, 0);
    pair.run(100);
    NetSession& host = *pair.Host.Session;
    ASSERT_EQ(host.Phase, SessionPlaying);
    int64_t before = host.Line.RemoteKnown;
    struct Case {
        const char* what;
        uint32_t first, confirmed, current;
    };
    const Case cases[] = {
        {"inputs far ahead", static_cast<uint32_t>(before + InputHistory), 0, 1},
        {"confirms inputs never made", 1, static_cast<uint32_t>(host.Line.LocalKnown + 1), 1},
        {"ran past its limit", 1, 0,
         static_cast<uint32_t>(host.Line.LocalKnown + RollbackLimit + 1)},
    };
    for (const Case& c : cases) {
        NetMessage m;
        std::memset(&m, 0, sizeof m);
        m.Kind = NetInputs;
        m.Inputs = InputBlock{c.first, 1, c.confirmed, c.current, 1, 0, 0, {InputWalk}};
        uint8_t plain[MaxPacketBytes], bytes[MaxPacketBytes];
        int n = encode_message(m, plain, MaxPacketBytes);
        ASSERT_GT(n, 0) << c.what;
        // Sealed as the joiner seals: authentic, and still refused.
        n = seal_message(pair.Joiner.Session->Keys, false, plain, n, bytes, MaxPacketBytes);
        ASSERT_GT(n, 0) << c.what;
        int64_t dropped = host.Drops.OutOfRange;
        session_receive(host, bytes, static_cast<size_t>(n), pair.Now + 1000);
        EXPECT_EQ(host.Drops.OutOfRange, dropped + 1) << c.what;
        EXPECT_LT(host.LastHeardMs, pair.Now + 1000) << c.what << ": not heard";
    }
    EXPECT_EQ(host.Line.RemoteKnown, before);
}

// Changed, replayed and open packets both ways, three beside every real one:
// none steers a wrestler or holds the session up, and each is counted.
TEST(NetSessionTest, ForgedAndReplayedPacketsNeitherSteerNorStall) {
    const int64_t ticks = 600;
    SessionPair pair;
    pair.Link.Attack = true;
    pair.Link.DropPercent = 10;
    pair.Link.MinDelayMs = 5;
    pair.Link.MaxDelayMs = 40;
    pair.start(2, ticks);
    const int64_t start = pair.Now;
    pair.run(60000);
    for (Side* side : {&pair.Host, &pair.Joiner}) {
        NetSession& s = *side->Session;
        EXPECT_TRUE(s.Finished) << s.EndMessage;
        EXPECT_EQ(world_hash(*side->Shown), hash_of_direct_run(ticks));
        EXPECT_GT(s.Drops.Forged, ticks / 2) << session_stats_json(s);
        EXPECT_EQ(s.Drops.OutOfRange, 0) << session_stats_json(s);
    }
    EXPECT_LT(pair.Now - start, ticks * 10 + 2000) << "no stall";
}

// Silence is no packet taken: refused ones (the joiner's own, replayed;
// forged open ones) do not count as hearing it.
TEST(NetSessionTest, ASilentOpponentEndsTheSessionAfterFiveSeconds) {
    for (bool refused_only : {false, true}) {
        SCOPED_TRACE(refused_only ? "only refused packets come" : "nothing comes");
        SessionPair pair;
        pair.Link.Attack = refused_only;
        pair.start(2, 0);
        pair.run(500);
        NetSession& host = *pair.Host.Session;
        ASSERT_EQ(host.Phase, SessionPlaying);
        std::vector<std::vector<uint8_t>> old = pair.Link.Seen;
        ASSERT_EQ(old.empty(), !refused_only);
        int64_t silent_from = pair.Now;
        for (int i = 0; pair.Now < silent_from + 6000 && host.Phase == SessionPlaying;
             i++, pair.Now += 10) {
            if (refused_only) {
                const std::vector<uint8_t>& again = old[i % old.size()];
                session_receive(host, again.data(), again.size(), pair.Now);
                std::vector<uint8_t> open = open_inputs(host, InputWalk);
                session_receive(host, open.data(), open.size(), pair.Now);
            }
            pass(pair.Host, pair.Now);
            session_clear_out(host);
        }
        EXPECT_EQ(host.Phase, SessionEnded);
        EXPECT_EQ(host.EndStatus, 1);
        EXPECT_NE(host.EndMessage.find("silent for 5 s"), std::string::npos);
        EXPECT_GE(pair.Now - silent_from, SilenceLimitMs);
        EXPECT_LE(pair.Now - silent_from, SilenceLimitMs + 100);
    }
}

TEST(NetSessionTest, WorldsThatDriftApartStopBothSidesNamingTheTick) {
    SessionPair pair;
    pair.start(2, 0);
    pair.run(300);
    ASSERT_EQ(pair.Joiner.Session->Phase, SessionPlaying);
    // A nudge no input explains, in the joiner's snapshots and world alike.
    Timeline& line = pair.Joiner.Session->Line;
    for (int64_t t = line.Final; t <= line.Current; t++) {
        if (!timeline_world_at(line, t, *pair.Joiner.Session->Scratch)) continue;
        pair.Joiner.Session->Scratch->Physics.Bodies[60].Position.x += 0.25f;
        save_world(*pair.Joiner.Session->Scratch, line.Ring[t % RollbackRing].World);
    }
    pair.Joiner.Shown->Physics.Bodies[60].Position.x += 0.25f;
    pair.run(5000);
    for (Side* side : {&pair.Host, &pair.Joiner}) {
        NetSession& s = *side->Session;
        EXPECT_EQ(s.Phase, SessionEnded);
        EXPECT_EQ(s.EndStatus, 1);
        EXPECT_NE(s.EndMessage.find("the two worlds differ at tick 100"), std::string::npos)
            << s.EndMessage;
    }
}

TEST(NetSessionTest, EscapeOnOneSideEndsTheSessionForBoth) {
    SessionPair pair;
    pair.start(2, 0);
    pair.run(300);
    session_quit(*pair.Joiner.Session);
    pair.run(500);
    EXPECT_EQ(pair.Joiner.Session->EndMessage, "you ended the session");
    EXPECT_EQ(pair.Host.Session->EndMessage, "the opponent ended the session");
    EXPECT_EQ(pair.Host.Session->EndStatus, 0);
}

TEST(NetSessionTest, TheGameOverEndsTheSessionOnTheSameTickOnBothSides) {
    SessionPair pair;
    // 5:0 already: whoever wins the next bout, the game is over, and the next
    // Space leaves for the menu.
    pair.start(2, 0, 1, 5);
    pair.run(120000);
    NetSession& host = *pair.Host.Session;
    NetSession& joiner = *pair.Joiner.Session;
    ASSERT_TRUE(host.Finished) << host.EndMessage;
    ASSERT_TRUE(joiner.Finished) << joiner.EndMessage;
    EXPECT_EQ(host.EndMessage, "the game is over: the session ends");
    EXPECT_EQ(host.EndAt, joiner.EndAt);
    EXPECT_GT(host.EndAt, 100) << "a bout was played to its decision first";
    EXPECT_EQ(pair.Host.Shown->Bout.GameState, Menu);
    EXPECT_EQ(world_hash(*pair.Host.Shown), world_hash(*pair.Joiner.Shown));
}

// The opponent reached the end, said so and left while this side, slower,
// still had ticks to run: they run alone, and the session finishes there.
TEST(NetSessionTest, ASideLeftBehindByAFinishedOpponentFinishesAlone) {
    const int64_t ticks = 300;
    SessionPair pair;
    pair.start(2, ticks);
    NetSession& host = *pair.Host.Session;
    NetSession& joiner = *pair.Joiner.Session;
    // The host runs a tick a pass, the joiner as many as it may.
    for (int i = 0; !joiner.Finished && i < 100000; i++, pair.Now += 2) {
        pass(pair.Host, pair.Now, true, 1);
        pair.Link.carry(pair.Host, pair.Joiner, pair.Now);
        pass(pair.Joiner, pair.Now, true);
        pair.Link.carry(pair.Joiner, pair.Host, pair.Now);
    }
    ASSERT_TRUE(joiner.Finished) << joiner.EndMessage;
    // Its goodbye arrives, then the transport's word that it left.
    deliver(pair.Host, pair.Now);
    ASSERT_LT(host.Line.Final, ticks) << "the host had ticks left to run";
    session_disconnected(host, pair.Now);
    EXPECT_EQ(host.Phase, SessionPlaying) << host.EndMessage;
    for (int i = 0; host.Phase == SessionPlaying && i < 1000; i++, pair.Now += 2) {
        pass(pair.Host, pair.Now, true);
        session_clear_out(host);
    }
    EXPECT_TRUE(host.Finished) << host.EndMessage;
    EXPECT_EQ(host.Line.Current, ticks);
    EXPECT_EQ(world_hash(*pair.Host.Shown), world_hash(*pair.Joiner.Shown));
}
