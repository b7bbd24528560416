// The program entry: start-up in its fixed order, then the 100 Hz loop.
//
// Start-up: the settings (saved choices, then the settings window); the `_`
// switch and the options over them; the main window and the device; the sound
// effects and the music; the textures, ending with the font atlas; the
// projection, the world, the camera and the scene; then the loop. At exit the
// music stops before the window closes.
#include "app/headless.h"
#include "app/main_loop.h"
#include "app/options.h"
#include "app/start_up.h"
#include "game/controls.h"
#include "game/instant_replay.h"
#include "game/menu.h"
#include "game/scenes.h"
#include "game/text_queue.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "net/net_play.h"
#include "output/frame_stats.h"
#include "output/run_output.h"
#include "output/run_report.h"
#include "output/screenshots.h"
#include "output/tick_events.h"
#include "platform/platform.h"
#include "render/device.h"
#include "render/projection.h"
#include "render/renderer.h"
#include "render/shell_texts.h"
#include "render/texture_setup.h"
#include "replay/recording.h"
#include "replay/replay_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

using namespace bb;

static int run_windowed(World& world, const Options& options) {
    std::string error;
    // The main window and the device.
    Projection display = projection_for_display(Renderer.DisplayWidth, Renderer.DisplayHeight, Renderer.Windowed != 0);
    int width = Renderer.Windowed ? display.Width : Renderer.DisplayWidth,
        height = Renderer.Windowed ? display.Height : Renderer.DisplayHeight;
    if (Renderer.Windowed && options.WindowWidth > 0) {
        width = options.WindowWidth;
        height = options.WindowHeight;
    }
    if (!platform_open_window(width, height, !Renderer.Windowed, !options.NoVsync, error)) {
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return 1;
    }
    if (!Renderer.Windowed) platform_drawable_size(Renderer.DisplayWidth, Renderer.DisplayHeight);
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
        int session_status = run_session(world, net_play_options(options), true, Loop.TicksRun);
        if (!NetPlay.Opened) {
            platform_close_window();
            stop_sound();
            return session_status;
        }
        // The game goes on alone, in its menu, unless the run is over.
        if (!loop_should_end(world)) {
            world.Bout.MusicCue = 3;
            build_menu(world, Input.State);
        }
        input_reset(Input.State);
    } else {
        RunOutput.SceneName = start_named_scene(world, Input.State, options.Scene, options.TwoPlayers);
        // The window's first messages came before the scene, whose start drops a
        // pending click; they take effect after it, at the first tick, as they
        // do in a replay of the session.
        input_reset(Input.State);
        for (const ReplayEvent& e : Input.DeliveredEvents) input_apply_event(Input.State, e);
    }
    deliver_tick_events(world);
    instant_replay_init(world);

    // The virtual clock is one tick further at every pass: the clock of a
    // machine that never falls behind.
    int64_t virtual_now = 0, shown_at = -1;
    while (!loop_should_end(world)) {
        LoopPass pass = plan_loop_pass(
            options.VirtualClock ? ++virtual_now : tick_from_milliseconds(platform_milliseconds()));
        if (pass.Yield && !options.VirtualClock) platform_yield();
        // A replay draws every tick for the game's sake; the screen takes
        // the frames the clock asks for.
        bool frame = run_loop_pass(world, pass, earliest_screenshot_tick());
        if (world.FramePending) {
            world.FramePending = 0;
            queue_session_message(world, Loop.TicksRun);
            queue_shell_texts(world, Loop.Paused);
            if (frame && options.VirtualClock)
                frame = virtual_clock_shows_frame(Loop.TicksRun, shown_at);
            if (frame && !draw_frame_and_screenshots(world, Loop.TicksRun)) status = 1;
        }
        platform_pump_messages();
    }
    // The run ended on a tick that was not drawn: draw its frame for the
    // screenshots still waiting for it.
    if (screenshot_due(Loop.TicksRun) && !draw_frame_and_screenshots(world, Loop.TicksRun)) status = 1;
    for (const ScreenshotRequest& r : RunOutput.PendingScreenshots) {
        std::fprintf(
            stderr, "brawlbox: no screenshot '%s': the run ended at tick %lld, before %lld\n",
            r.File.c_str(), static_cast<long long>(Loop.TicksRun), static_cast<long long>(r.Tick));
        status = 1;
    }
    instant_replay_stop(world);
    platform_close_window();
    stop_sound();
    return status;
}

// The controls, as F1 shows them, in a section of their own (the manual
// page's too).
static void print_controls(std::FILE* out) {
    std::fputs("\nControls:\n", out);
    bool line_start = true;
    for (const char* c = ControlsText; *c; c++) {
        if (line_start && *c != '\n') std::fputs("  ", out);
        std::fputc(*c, out);
        line_start = *c == '\n';
    }
    std::fputc('\n', out);
}

static int run_program(int argc, char** argv) {
    Options options;
    std::string error;
    switch (parse_command_line(argc, argv, options, error)) {
    case ParseHelp:
        std::fputs(UsageText, stdout);
        print_controls(stdout);
        return 0;
    case ParseError:
        std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return 2;
    case ParseOk:
        break;
    }
    int status = 0;
    if (run_one_off(options, status)) return status;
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
                                               Renderer.LightCount, Renderer.ShadowsOn != 0);
        header.Opponent = options.Opponent;
        header.Left = options.Left;
        header.Right = options.Right;
        if (!start_recording(options.RecordFile, header, error)) {
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
            close_trace(error);
            return 1;
        }
    }
    RunOutput.PendingScreenshots = options.Screenshots;

    std::unique_ptr<World> world = new_world();
    world->OpponentLevel = options.Opponent;
    world->DemoLevels[0] = options.Left;
    world->DemoLevels[1] = options.Right;
    if (options.Headless && network_session(options)) {
        status = run_session(*world, net_play_options(options), false, Loop.TicksRun);
        if (NetPlay.Opened) std::printf("%s\n", headless_summary(*world, Loop.TicksRun).c_str());
    } else if (options.Headless) {
        // Clicks land as in a window of the size asked for.
        if (options.WindowWidth > 0)
            use_projection(
                projection_for_drawable(options.WindowWidth, options.WindowHeight, true));
        RunOutput.SceneName = start_named_scene(*world, Input.State, options.Scene, options.TwoPlayers);
        deliver_tick_events(*world);
        instant_replay_init(*world);
        run_headless(*world);
        instant_replay_stop(*world);
        std::printf("%s\n", headless_summary(*world, Loop.TicksRun).c_str());
    } else {
        status = run_windowed(*world, options);
    }
    if (options.Stats)
        std::printf("%s\n", frame_stats_summary(Loop.TicksRun, Loop.TicksDropped, NetPlay.StatsJson).c_str());
    if (!finish_recording(Loop.TicksRun, error)) {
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
