// The program entry: start-up in its fixed order, then the 100 Hz loop.
//
// Start-up: the settings (saved choices, then the settings window); the `_`
// switch and the options over them; the main window and the device; the sound
// effects and the music; the textures, ending with the font atlas; the
// projection, the world, the camera and the scene; then the loop. At exit the
// music stops before the window closes.
#include "app/debug_log.h"
#include "app/demo_bouts.h"
#include "app/headless.h"
#include "app/main_loop.h"
#include "app/options.h"
#include "app/scenes.h"
#include "audio/audio_output.h"
#include "audio/music_control.h"
#include "audio/music_render.h"
#include "game/instant_replay.h"
#include "game/menu.h"
#include "game/text_queue.h"
#include "game/version.h"
#include "game/world.h"
#include "input/input.h"
#include "net/net_input_log.h"
#include "net/net_session.h"
#include "output/frame_stats.h"
#include "output/run_report.h"
#include "output/screenshots.h"
#include "output/sound_dump.h"
#include "output/texture_dump.h"
#include "platform/audio.h"
#include "platform/net_transport.h"
#include "platform/platform.h"
#include "platform/settings_window.h"
#include "render/device.h"
#include "render/lights.h"
#include "render/projection.h"
#include "render/render_frame.h"
#include "render/texture_setup.h"
#include "replay/input_script.h"
#include "replay/recording.h"
#include "replay/tokens.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "texgen/texture_programs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

using namespace bb;

static double thread_processor_seconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// ---- Network play

static int64_t clock_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The transport opened; the statistics --stats adds for the session.
static bool SessionOpened = false;
static std::string SessionStatsJson;

// The session's last word to the player, shown over the game a while.
static std::string SessionMessage;
static int64_t SessionMessageUntilMs = 0;

static void show_session_notices(NetSession& s) {
    for (const std::string& n : s.Notices) {
        std::fprintf(stderr, "brawlbox: %s\n", n.c_str());
        SessionMessage = n;
        SessionMessageUntilMs = clock_ms() + 6000;
    }
    s.Notices.clear();
}

static void queue_session_message(World& world) {
    if (clock_ms() < SessionMessageUntilMs)
        draw_text(world, -0.9f, -0.55f, SessionMessage.c_str(), 0xC0FFFF80u);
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

struct SessionLink {
    NetSession Session;
    int Peer = -1; // the opponent's transport slot
};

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
}

// The events of a tick run again are not delivered again: its sounds and
// music were played, or belonged to a guess that proved wrong.
static void discard_tick_events(World& world) {
    clear_tick_events(world);
    deliver_tick_events(world);
}

// The merged inputs of the final ticks, for a replay or for finding why two
// sides drifted apart.
static FILE* open_session_log(const Options& options, std::string& path) {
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
    std::fprintf(file, "%s\n", session_log_header(LightCount, ShadowsOn).c_str());
    std::fprintf(stderr, "brawlbox: the inputs of this session go to %s\n", path.c_str());
    return file;
}

static bool draw_frame_and_screenshots(const World& world);

// Plays a session on world (the two-player bout is built here) until it
// ends; draws into the window when windowed. The exit status of a headless
// run.
static int run_session(World& world, const Options& options, bool windowed,
                       std::string& stats_json) {
    auto link = std::make_unique<SessionLink>();
    NetSession& s = link->Session;
    start_named_scene(world, "bout", true);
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
    SessionOpened = true;
    // The joiner's one connection is its opponent from the start: its
    // failure ends the session.
    if (!options.Host) link->Peer = 0;
    s.Log = open_session_log(options, s.LogPath);
    s.Notices.push_back(options.Host
                            ? "waiting for an opponent on UDP port " + std::to_string(port)
                            : "connecting to " + options.JoinHost + ":" + std::to_string(port));
    int status = 0;
    while (s.Phase != SessionEnded) {
        int64_t now = clock_ms();
        // Headless, the transport's wait paces the ticks; a window waits
        // for its frames instead.
        uint32_t wait = 10;
        if (s.Phase == SessionPlaying)
            wait = windowed ? 0
                            : static_cast<uint32_t>(std::clamp<int64_t>(
                                  s.StartMs + (s.DueTicks + 1) * 10 - now, 0, 10));
        pump_network(*link, wait);
        if (windowed) platform_pump_messages();
        now = clock_ms();
        int due = session_due_ticks(s, now);
        for (int i = 0; i <= due && s.Phase == SessionPlaying; i++) {
            bool step = i < due;
            if (step) {
                if (int64_t tick = session_wanted_local_tick(s)) {
                    apply_input_events(tick);
                    session_add_local(s, input_bits_from_keys(InputState));
                    InputState.KeyPressed[ScanSpace] = 0;
                }
            }
            if (InputState.EscapeRequested) {
                InputState.EscapeRequested = 0;
                session_quit(s);
                break;
            }
            auto start = std::chrono::steady_clock::now();
            TimelineStep st = session_step(s, step);
            TickSeconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (st.NewTick)
                deliver_tick_events(world);
            else if (st.Ran)
                discard_tick_events(world);
            TicksRun = s.Line.Current;
            // A screenshot's tick is drawn, not passed over: both sides'
            // pictures of a tick show the same moment. The due ticks left
            // run next pass.
            if (windowed && st.Ran && screenshot_due(TicksRun)) {
                s.DueTicks -= due - 1 - i > 0 ? due - 1 - i : 0;
                break;
            }
        }
        // The keys reached the session as bits; nothing records them.
        DeliveredInputEvents.clear();
        if (InputState.EscapeRequested && s.Phase != SessionPlaying) {
            InputState.EscapeRequested = 0;
            session_quit(s);
        }
        session_flush(s, clock_ms());
        send_session_packets(*link);
        show_session_notices(s);
        if (windowed && (world.FramePending || s.Phase != SessionPlaying)) {
            world.FramePending = 0;
            // NOTE: the overlay goes into the texts of a tick already saved;
            // the next tick empties them, and no tick reads them. Before the
            // bout no tick runs: the last pass's overlay goes here.
            if (s.Phase != SessionPlaying) clear_text_queue(world.Texts);
            queue_session_message(world);
            if (!draw_frame_and_screenshots(world)) status = 1;
        }
        if (windowed) platform_yield();
    }
    TicksRun = s.Line.Current;
    world.FramePending = 0;
    s.Drops.Corrupt = net_corrupt_datagrams();
    stats_json = session_stats_json(s);
    send_session_packets(*link);
    net_close(1000);
    if (s.Log) std::fclose(s.Log);
    return status != 0 ? status : s.EndStatus;
}

// render_frame, timed, with the screenshots due at this tick. False when one
// could not be written.
static bool draw_frame_and_screenshots(const World& world) {
    bool capture = screenshot_due(TicksRun);
    CaptureNextFrame = capture;
    double processor = thread_processor_seconds();
    auto wall = std::chrono::steady_clock::now();
    render_frame(world);
    add_frame_time(FrameProcessorTimes, thread_processor_seconds() - processor);
    add_frame_time(FrameWallTimes,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count());
    std::string error;
    if (capture && !write_due_screenshots(TicksRun, CapturedFrame.data(), CurrentProjection.Width,
                                          CurrentProjection.Height, error)) {
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The sound device, the effects and the menu music; without a device the
// game plays on silent.
static void start_sound() {
    if (!SoundOn) return;
    std::string error;
    if (!platform_open_audio(error)) {
        std::fprintf(stderr, "brawlbox: %s; playing on without sound\n", error.c_str());
        return;
    }
    init_sound_effects();
    music_start();
}

static void stop_sound() {
    music_stop();
    platform_close_audio();
}

// The saved choices, then the settings window for a game started for play.
// False when the player quit there.
static bool choose_settings(const Options& options) {
    std::string path = settings_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    SettingsRecord saved{};
    std::string message;
    bool have_saved = read_settings_file(path, saved, message) == SettingsLoaded;
    if (have_saved)
        apply_settings_record(saved);
    else
        std::fprintf(stderr, "brawlbox: %s\n", message.c_str());
    if (!shows_settings_window(options)) return true;

    SettingsRecord chosen{};
    std::string error;
    switch (run_settings_window(have_saved ? &saved : nullptr, chosen, error)) {
    case SettingsWindowQuit:
        return false;
    case SettingsWindowFailed:
        std::fprintf(stderr, "brawlbox: %s; starting with the %s settings\n", error.c_str(),
                     have_saved ? "saved" : "default");
        return true;
    case SettingsWindowPlay:
        if (!write_settings_file(path, chosen, error))
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return true;
    }
    return true;
}

static int run_windowed(World& world, const Options& options) {
    std::string error;
    // The main window and the device.
    Projection display = projection_for_display(DisplayWidth, DisplayHeight, Windowed != 0);
    int width = Windowed ? display.Width : DisplayWidth,
        height = Windowed ? display.Height : DisplayHeight;
    if (Windowed && options.WindowWidth > 0) {
        width = options.WindowWidth;
        height = options.WindowHeight;
    }
    if (!platform_open_window(width, height, !Windowed, !options.NoVsync, error)) {
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return 1;
    }
    if (!Windowed) platform_drawable_size(DisplayWidth, DisplayHeight);
    platform_pump_messages();
    if (!create_device(error)) {
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        platform_close_window();
        return 1;
    }
    // The sound effects and the music.
    start_sound();
    // The textures, ending with the font atlas.
    texture_setup();
    // The projection, the world, the camera and the scene.
    setup_projection_and_buffers();
    int status = 0;
    if (network_session(options)) {
        int session_status = run_session(world, options, true, SessionStatsJson);
        if (!SessionOpened) {
            platform_close_window();
            stop_sound();
            return session_status;
        }
        // The game goes on alone, in its menu, unless the run is over.
        if (!loop_should_end(world)) {
            world.Bout.MusicCue = 3;
            build_menu(world, InputState);
        }
        input_reset(InputState);
    } else {
        start_named_scene(world, options.Scene, options.TwoPlayers);
        // The window's first messages came before the scene, whose start drops a
        // pending click; they take effect after it, at the first tick, as they
        // do in a replay of the session.
        input_reset(InputState);
        for (const ReplayEvent& e : DeliveredInputEvents) input_apply_event(InputState, e);
    }
    deliver_tick_events(world);
    instant_replay_init(world);

    while (!loop_should_end(world)) {
        LoopPass pass = plan_loop_pass(tick_from_milliseconds(platform_milliseconds()));
        if (pass.Yield) platform_yield();
        // A replay draws every tick for the game's sake; the screen takes
        // the frames the clock asks for.
        bool frame = run_loop_pass(world, pass, earliest_screenshot_tick());
        if (world.FramePending) {
            world.FramePending = 0;
            queue_session_message(world);
            if (frame && !draw_frame_and_screenshots(world)) status = 1;
        }
        platform_pump_messages();
    }
    // The run ended on a tick that was not drawn: draw its frame for the
    // screenshots still waiting for it.
    if (screenshot_due(TicksRun) && !draw_frame_and_screenshots(world)) status = 1;
    for (const ScreenshotRequest& r : PendingScreenshots) {
        std::fprintf(
            stderr, "brawlbox: no screenshot '%s': the run ended at tick %lld, before %lld\n",
            r.File.c_str(), static_cast<long long>(TicksRun), static_cast<long long>(r.Tick));
        status = 1;
    }
    instant_replay_stop(world);
    platform_close_window();
    stop_sound();
    return status;
}

// The run's input: a script, or a recording with the choices of its header.
// Exit status 2 when a file is refused.
static int load_run_input(Options& options, std::string& error) {
    ReplayHeader header;
    if (!options.ReplayFile.empty()) {
        if (!load_replay(options.ReplayFile, header, error)) return 2;
        options.Scene = header.Scene;
        options.TwoPlayers = header.TwoPlayers;
        LightCount = header.Lights;
        ShadowsOn = header.Shadows ? 1 : 0;
        // Every tick the file does not mark undrawn drew in the session, or
        // would have done the same drawn; the viewer's keys do not play.
        EveryTickDrawn = true;
        InputDevicesDetached = true;
        if (input_script_end() < 0)
            std::fprintf(stderr,
                         "brawlbox: %s has no 'end' line: the session was cut short; replaying "
                         "to its last event, tick %lld\n",
                         options.ReplayFile.c_str(),
                         static_cast<long long>(std::max<int64_t>(input_script_last_tick(), 0)));
    } else if (!options.InputFile.empty() && !load_input_script(options.InputFile, error)) {
        return 2;
    }
    int64_t end = input_script_end();
    if (!options.ReplayFile.empty() && end < 0)
        end = std::max<int64_t>(input_script_last_tick(), 0);
    TickLimit = options.Ticks;
    if (end >= 0 && (TickLimit < 0 || end < TickLimit)) TickLimit = end;
    return 0;
}

static int run_program(int argc, char** argv) {
    Options options;
    std::string error;
    switch (parse_command_line(argc, argv, options, error)) {
    case ParseHelp:
        std::fputs(UsageText, stdout);
        return 0;
    case ParseError:
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return 2;
    case ParseOk:
        break;
    }
    if (!options.DumpTexturesDir.empty()) {
        if (!dump_textures(options.DumpTexturesDir, error)) {
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
            return 1;
        }
        std::printf("brawlbox: wrote %d textures to %s\n", TextureSlotCount,
                    options.DumpTexturesDir.c_str());
        return 0;
    }
    if (!options.DumpSoundsDir.empty()) {
        if (!dump_sounds(options.DumpSoundsDir, error)) {
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
            return 1;
        }
        std::printf("brawlbox: wrote 7 sound effects to %s\n", options.DumpSoundsDir.c_str());
        return 0;
    }
    if (!options.RenderMusicPath.empty()) {
        switch (render_music(options.RenderMusicPath.c_str(), options.RenderPosition,
                             options.RenderSeconds, error)) {
        case RenderOk:
            return 0;
        case RenderBadPosition:
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
            return 2;
        case RenderNoSong:
        case RenderWriteFailed:
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
            return 1;
        }
    }

    if (options.Bouts > 0) {
        int jobs = static_cast<int>(options.Jobs);
        std::printf("%s\n", demo_tally_json(run_demo_bouts(options.Bouts, jobs), jobs).c_str());
        return 0;
    }
    if (!choose_settings(options)) return 0;
    apply_options_to_settings(options);

    if (int refused = load_run_input(options, error)) {
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return refused;
    }
    if (!options.TraceFile.empty() && !open_trace(options.TraceFile, error)) {
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return 1;
    }
    if (!options.RecordFile.empty()) {
        ReplayHeader header = this_game_header(options.Scene.empty() ? "menu" : options.Scene,
                                               options.Scene == "bout" && options.TwoPlayers,
                                               LightCount, ShadowsOn != 0);
        if (!start_recording(options.RecordFile, header, error)) {
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
            close_trace(error);
            return 1;
        }
    }
    PendingScreenshots = options.Screenshots;

    int status = 0;
    std::unique_ptr<World> world = new_world();
    if (options.Headless && network_session(options)) {
        status = run_session(*world, options, false, SessionStatsJson);
        if (SessionOpened) std::printf("%s\n", headless_summary(*world, TicksRun).c_str());
    } else if (options.Headless) {
        // Clicks land as in a window of the size asked for.
        if (options.WindowWidth > 0)
            use_projection(
                projection_for_drawable(options.WindowWidth, options.WindowHeight, true));
        start_named_scene(*world, options.Scene, options.TwoPlayers);
        deliver_tick_events(*world);
        instant_replay_init(*world);
        run_headless(*world);
        instant_replay_stop(*world);
        std::printf("%s\n", headless_summary(*world, TicksRun).c_str());
    } else {
        status = run_windowed(*world, options);
    }
    if (options.Stats)
        std::printf("%s\n", frame_stats_summary(TicksRun, TicksDropped, SessionStatsJson).c_str());
    if (!finish_recording(TicksRun, error)) {
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        status = 1;
    }
    if (!close_trace(error)) {
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        status = 1;
    }
    return status;
}

int main(int argc, char** argv) {
    int status = run_program(argc, argv);
    // The summary and the statistics are output too: a full disk or a closed
    // pipe must not pass for success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "brawlbox: cannot write the standard output: %s\n",
                     std::strerror(errno));
        if (status == 0) status = 1;
    }
    return status;
}
