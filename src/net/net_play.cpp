// Network play as the program runs it: the transport, the session, the
// two-player bout, and the frames of a windowed session.
#include "net/net_play.h"

#include "files/regular_file.h"
#include "game/scenes.h"
#include "game/text_queue.h"
#include "game/version.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "net/net_input_log.h"
#include "net/net_session.h"
#include "output/debug_log.h"
#include "output/run_output.h"
#include "output/run_report.h"
#include "output/screenshots.h"
#include "output/tick_events.h"
#include "platform/net_transport.h"
#include "platform/platform.h"
#include "render/renderer.h"
#include "render/shell_texts.h"
#include "replay/input_script.h"
#include "replay/tokens.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <thread>

namespace bb {

static int64_t clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

NetPlayRecord NetPlay;

// The time a message is shown by: on the virtual clock the game's, so that a
// frame shows the same whatever the machine's speed.
static int64_t message_clock_ms(int64_t ticks_run) {
    return NetPlay.VirtualClock ? ticks_run * 10 : clock_ms();
}

static void show_session_notices(NetSession& s, int64_t ticks_run) {
    for (const std::string& n : s.Notices) {
        std::fprintf(stderr, "brawlbox: %s\n", n.c_str());
        NetPlay.Message = n;
        NetPlay.MessageUntilMs = message_clock_ms(ticks_run) + 6000;
    }
    s.Notices.clear();
}

void queue_session_message(World& world, int64_t ticks_run) {
    if (message_clock_ms(ticks_run) < NetPlay.MessageUntilMs)
        draw_text(world, -0.9f, -0.55f, NetPlay.Message.c_str(), 0xC0FFFF80u);
}

static NetVersions session_versions() {
    NetVersions v;
    set_versions(v, GameVersion, SimulationVersion);
    // NOTE: for the tests only, and read nowhere else: pretends another
    // simulation version, so that the refusal of a mismatch can be seen.
    if (const char* fake = std::getenv("BRAWLBOX_TEST_SIMULATION_VERSION")) {
        int64_t n;
        if (parse_digits(fake, 10, 0, INT32_MAX, n)) v.Simulation = static_cast<int32_t>(n);
    }
    return v;
}

// NOTE: for the tests only, and read nowhere else: "TICK:MS" stops this side
// for MS ms once it has run TICK ticks, as a busy machine or a stopped
// process would; false when unset or unreadable.
static bool test_pause(int64_t& tick, int64_t& ms) {
    const char* text = std::getenv("BRAWLBOX_TEST_PAUSE");
    if (!text) return false;
    std::string_view v(text);
    size_t colon = v.find(':');
    return colon != std::string_view::npos &&
           parse_digits(v.substr(0, colon), 10, 1, MaxSessionTick, tick) &&
           parse_digits(v.substr(colon + 1), 10, 0, 60000, ms);
}

struct SessionLink {
    NetSession Session;
    int Peer = -1; // the opponent's transport slot
    // The connection attempts the host refused or dropped, as last told.
    int64_t ToldRefused = 0, ToldExpired = 0, ToldMs = 0;
};

// The host says what it refused, at most once a second.
static void tell_refused_attempts(SessionLink& link, int64_t now) {
    int64_t refused = net_refused_attempts(), expired = net_expired_attempts();
    if ((refused == link.ToldRefused && expired == link.ToldExpired) || now - link.ToldMs < 1000)
        return;
    link.ToldRefused = refused;
    link.ToldExpired = expired;
    link.ToldMs = now;
    link.Session.Notices.push_back(
        "connection attempts so far: " + std::to_string(refused) +
        " refused (too many at once from one address), " + std::to_string(expired) +
        " dropped (never completed in time)");
}

static void send_session_packets(SessionLink& link) {
    NetSession& s = link.Session;
    for (int i = 0; i < s.OutCount; i++)
        net_send(link.Peer, s.Out[i].Data, static_cast<size_t>(s.Out[i].Size), s.Out[i].Reliable);
    session_clear_out(s);
    if (s.Disconnect) {
        s.Disconnect = false;
        net_let_go(link.Peer);
        link.Peer = -1;
    }
    net_flush();
}

// Hands what the transport has to the session, waiting at most wait_ms for
// the first event.
static void pump_network(SessionLink& link, uint32_t wait_ms) {
    NetSession& s = link.Session;
    NetEvent e;
    while (net_poll(e, wait_ms)) {
        wait_ms = 0;
        int64_t now = clock_ms();
        switch (e.Kind) {
        case NetEventConnected:
            if ((link.Peer < 0 || link.Peer == e.Peer) && s.Phase == SessionWaiting) {
                link.Peer = e.Peer;
                session_connected(s, now);
            } else {
                // One opponent at a time: the next is told so and let go.
                NetMessage busy;
                std::memset(&busy, 0, sizeof busy);
                busy.Kind = NetRefuse;
                busy.Reason = RefuseBusy;
                busy.Versions = s.Mine;
                uint8_t bytes[MaxPacketBytes];
                int n = encode_message(busy, bytes, MaxPacketBytes);
                net_send(e.Peer, bytes, static_cast<size_t>(n), true);
                net_let_go(e.Peer);
            }
            break;
        case NetEventDisconnected:
            if (e.Peer == link.Peer) {
                link.Peer = -1;
                session_disconnected(s, now);
            }
            break;
        case NetEventReceived:
            if (e.Peer != link.Peer)
                s.Drops.Unexpected++;
            else if (e.Oversized)
                session_count_oversized(s);
            else
                session_receive(s, e.Data, e.Size, now);
            break;
        }
        send_session_packets(link);
    }
    s.Drops.Corrupt = net_corrupt_datagrams();
    tell_refused_attempts(link, clock_ms());
}

// The events of a tick run again are not delivered again: its sounds and
// music were played, or belonged to a guess that proved wrong.
static void discard_tick_events(World& world) {
    clear_tick_events(world);
    deliver_tick_events(world);
}

// The merged inputs of the final ticks, for a replay or for finding why two
// sides drifted apart.
static FILE* open_session_log(const NetPlayOptions& options, std::string& path) {
    path = debug_log_path();
    if (path.empty()) return nullptr;
    path = path.substr(0, path.rfind('/') + 1) +
           (options.Host ? "session-host.txt" : "session-join.txt");
    make_parent_folders(path);
    FILE* file = std::fopen(path.c_str(), "w");
    if (!file) {
        std::fprintf(stderr, "brawlbox: cannot write the session log '%s': %s\n", path.c_str(),
                     std::strerror(errno));
        return nullptr;
    }
    std::fprintf(file, "%s\n", session_log_header(Renderer.LightCount, Renderer.ShadowsOn).c_str());
    std::fprintf(stderr, "brawlbox: the inputs of this session go to %s\n", path.c_str());
    return file;
}

// The log's lines wait in its buffer: a full disk may show only here. A log
// that could not be written to its end is said and removed, as a recording's.
static bool close_session_log(NetSession& s) {
    // An earlier write may have failed, its reason gone: a last flush of what
    // is left tells it again.
    bool failed = s.LogFailed || std::ferror(s.Log);
    std::clearerr(s.Log);
    int reason = 0;
    if (std::fflush(s.Log) != 0) reason = errno ? errno : EIO;
    if (std::fclose(s.Log) != 0 && reason == 0) reason = errno ? errno : EIO;
    s.Log = nullptr;
    if (reason == 0 && !failed) return true;
    std::fprintf(stderr, "brawlbox: cannot write the session log '%s': %s\n", s.LogPath.c_str(),
                 std::strerror(reason ? reason : EIO));
    remove_cut_file(s.LogPath);
    return false;
}

int run_session(World& world, const NetPlayOptions& options, bool windowed, int64_t& ticks_run) {
    auto link = std::make_unique<SessionLink>();
    NetSession& s = link->Session;
    RunOutput.SceneName = start_named_scene(world, Input.State, "bout", true);
    deliver_tick_events(world);
    int64_t limit = options.Ticks > 0 ? std::min<int64_t>(options.Ticks, MaxSessionTick) : 0;
    session_init(s, options.Host ? SessionHost : SessionJoiner, session_versions(), world,
                 static_cast<int>(options.InputDelay), limit, clock_ms());
    std::string error;
    uint16_t port = static_cast<uint16_t>(options.Port);
    bool opened =
        options.Host ? net_open_host(port, error) : net_open_join(options.JoinHost, port, error);
    if (!opened) {
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return 1;
    }
    NetPlay.Opened = true;
    NetPlay.VirtualClock = options.VirtualClock;
    // The joiner's one connection is its opponent from the start: its
    // failure ends the session.
    if (!options.Host) link->Peer = 0;
    s.Log = open_session_log(options, s.LogPath);
    s.Notices.push_back(options.Host
                            ? "waiting for an opponent on UDP port " + std::to_string(port)
                            : "connecting to " + options.JoinHost + ":" + std::to_string(port));
    int status = 0;
    int64_t pause_tick = 0, pause_ms = 0;
    bool pause = test_pause(pause_tick, pause_ms);
    bool idle = false; // the last pass ran no tick
    int64_t shown_at = -1;
    while (s.Phase != SessionEnded) {
        int64_t now = clock_ms();
        // Headless, the transport's wait paces the ticks; a window waits
        // for its frames instead. On a virtual clock only a side that
        // waits for the opponent's inputs waits.
        uint32_t wait = 10;
        if (s.Phase == SessionPlaying && options.VirtualClock)
            wait = idle ? 10 : 0;
        else if (s.Phase == SessionPlaying)
            wait = windowed ? 0
                            : static_cast<uint32_t>(std::clamp<int64_t>(
                                  s.StartMs + (s.DueTicks + 1) * 10 - now, 0, 10));
        pump_network(*link, wait);
        if (windowed) platform_pump_messages();
        now = clock_ms();
        int due = options.VirtualClock ? session_ready_ticks(s) : session_due_ticks(s, now);
        idle = true;
        for (int i = 0; i <= due && s.Phase == SessionPlaying; i++) {
            bool step = i < due;
            if (step) {
                if (int64_t tick = session_wanted_local_tick(s)) {
                    apply_input_events(tick);
                    session_add_local(s, input_bits_from_keys(Input.State));
                    Input.State.KeyPressed[ScanSpace] = 0;
                }
            }
            if (Input.State.EscapeRequested) {
                Input.State.EscapeRequested = 0;
                session_quit(s);
                break;
            }
            auto start = std::chrono::steady_clock::now();
            TimelineStep st = session_step(s, step);
            idle &= !st.Ran;
            RunOutput.TickSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (st.NewTick)
                deliver_tick_events(world);
            else if (st.Ran)
                discard_tick_events(world);
            ticks_run = s.Line.Current;
            // A screenshot's tick is drawn, not passed over: both sides'
            // pictures of a tick show the same moment. The due ticks left
            // run next pass.
            if (windowed && st.Ran && screenshot_due(ticks_run)) {
                s.DueTicks -= due - 1 - i > 0 ? due - 1 - i : 0;
                break;
            }
        }
        // The keys reached the session as bits; nothing records them.
        Input.DeliveredEvents.clear();
        read_controls_key(Input.State);
        // The opponent's world goes on: a pause here would only stall both.
        if (Input.State.KeyPressed[ScanP]) {
            Input.State.KeyPressed[ScanP] = 0;
            NetPlay.Message = "A network game does not pause";
            NetPlay.MessageUntilMs = message_clock_ms(ticks_run) + 6000;
        }
        if (Input.State.EscapeRequested && s.Phase != SessionPlaying) {
            Input.State.EscapeRequested = 0;
            session_quit(s);
        }
        session_flush(s, clock_ms());
        send_session_packets(*link);
        if (pause && s.Line.Current >= pause_tick) {
            pause = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms));
        }
        show_session_notices(s, ticks_run);
        if (windowed && (world.FramePending || s.Phase != SessionPlaying)) {
            world.FramePending = 0;
            // NOTE: the overlay goes into the texts of a tick already saved;
            // the next tick empties them, and no tick reads them. Before the
            // bout no tick runs: the last pass's overlay goes here.
            if (s.Phase != SessionPlaying) clear_text_queue(world.Texts);
            queue_session_message(world, ticks_run);
            queue_shell_texts(world, false, s.Phase == SessionPlaying ? s.Line.Local : -1);
            bool shown = !options.VirtualClock || s.Phase != SessionPlaying ||
                         virtual_clock_shows_frame(ticks_run, shown_at);
            if (shown && !draw_frame_and_screenshots(world, ticks_run)) status = 1;
        }
        if (windowed) platform_yield();
    }
    ticks_run = s.Line.Current;
    world.FramePending = 0;
    s.Drops.Corrupt = net_corrupt_datagrams();
    NetPlay.StatsJson = session_stats_json(s);
    send_session_packets(*link);
    net_close(1000);
    if (s.Log && !close_session_log(s) && status == 0) status = 1;
    return status != 0 ? status : s.EndStatus;
}

} // namespace bb
