/*
 * Start-up steps shared by the program's modes. They copy the network options, open and close
 * sound, load the saved settings and run the settings window, and load a script or a recording
 * that fixes the scene and the tick limit. run_one_off runs the modes that only write a file or a
 * tally.
 */
#include "app/start_up.h"

#include "app/demo_bouts.h"
#include "app/main_loop.h"
#include "audio/audio_state.h"
#include "audio/music_control.h"
#include "audio/music_render.h"
#include "audio/sound_effects.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "output/sound_dump.h"
#include "output/texture_dump.h"
#include "platform/audio.h"
#include "platform/settings_window.h"
#include "render/renderer.h"
#include "render/texture_slots.h"
#include "replay/input_script.h"
#include "replay/recording.h"
#include "replay/replay_file.h"
#include "settings/settings.h"
#include "settings/settings_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bb {

// Copies only what a network session uses; the other options do not reach it.
NetPlayOptions net_play_options(const Options& o) {
    NetPlayOptions n;
    n.Host = o.Host;
    n.JoinHost = o.JoinHost;
    n.Port = o.Port;
    n.InputDelay = o.InputDelay;
    n.Ticks = o.Ticks;
    n.VirtualClock = o.VirtualClock;
    return n;
}

// SoundOn is cleared by --no-sound or --headless. If the device cannot open, the run goes on
// silent and the effects are never set up.
void start_sound() {
    if (!Audio.SoundOn) return;
    std::string error;
    if (!platform_open_audio(error)) {
        std::fprintf(stderr, "brawlbox: %s; playing on without sound\n", error.c_str());
        return;
    }
    init_sound_effects();
    if (!music_start())
        std::fprintf(stderr, "brawlbox: the music cannot be started; playing on without it\n");
}

void stop_sound() {
    music_stop();
    platform_close_audio();
}

// The saved choices, then the settings window for a game started for play.
// False when the player quit there.
bool choose_settings(Options& options) {
    // getenv may return null for either variable; settings_file_path receives them as they are.
    std::string path = settings_file_path(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    SettingsRecord saved{};
    std::string message;
    // A file that is missing or cannot be read is reported, and the run keeps the built-in
    // settings.
    bool have_saved = read_settings_file(path, saved, message) == SettingsLoaded;
    if (have_saved)
        apply_settings_record(saved);
    else
        std::fprintf(stderr, "brawlbox: %s\n", message.c_str());
    // --opponent wins over what the settings chose.
    bool opponent_given = options.Opponent >= 0;
    // The opponent's level is set before the window can be skipped, so scripted runs also get the
    // saved or default level. A level from --opponent is left alone.
    if (!opponent_given) options.Opponent = opponent_level(have_saved ? saved : DefaultSettingsRecord);
    if (!shows_settings_window(options)) return true;

    SettingsRecord chosen{};
    std::string error;
    // The window preselects the saved choices only when they loaded.
    switch (run_settings_window(have_saved ? &saved : nullptr, chosen, error)) {
    case SettingsWindowQuit:
        return false;
    case SettingsWindowFailed:
        std::fprintf(stderr, "brawlbox: %s; starting with the %s settings\n", error.c_str(),
                     have_saved ? "saved" : "default");
        return true;
    // Only "PLAY GAME" saves the choices. A failed write is reported, and the run goes on with the
    // choices.
    case SettingsWindowPlay:
        if (!opponent_given) options.Opponent = opponent_level(chosen);
        if (!write_settings_file(path, chosen, error))
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
        return true;
    }
    return true;
}

// The run's input: a script, or a recording with the choices of its header.
// Exit status 2 when a file is refused.
int load_run_input(Options& options, std::string& error) {
    ReplayHeader header;
    if (!options.ReplayFile.empty()) {
        // The header sets the scene, players, levels and lighting. check_combinations has already
        // refused the options that would set them, so nothing given is overwritten unseen.
        if (!load_replay(options.ReplayFile, header, error)) return 2;
        options.Scene = header.Scene;
        options.TwoPlayers = header.TwoPlayers;
        options.Opponent = header.Opponent;
        options.Left = header.Left;
        options.Right = header.Right;
        Renderer.LightCount = header.Lights;
        Renderer.ShadowsOn = header.Shadows ? 1 : 0;
        // Every tick the file does not mark undrawn drew in the session, or
        // would have done the same drawn; the viewer's keys do not play.
        Loop.EveryTickDrawn = true;
        Input.DevicesDetached = true;
        if (input_script_end() < 0)
            std::fprintf(stderr,
                         "brawlbox: %s has no 'end' line: the session was cut short; replaying "
                         "to its last event, tick %lld\n",
                         options.ReplayFile.c_str(),
                         static_cast<long long>(std::max<int64_t>(input_script_last_tick(), 0)));
    } else if (!options.InputFile.empty() && !load_input_script(options.InputFile, error)) {
        return 2;
    }
    // The run stops at the earlier of --ticks and the script's end. For example, --ticks 500 with
    // "300 end" stops at 300, and with no --ticks it also stops at 300. A recording with no end
    // line stops at its last event, or at 0 if it has none.
    int64_t end = input_script_end();
    if (!options.ReplayFile.empty() && end < 0)
        end = std::max<int64_t>(input_script_last_tick(), 0);
    Loop.TickLimit = options.Ticks;
    if (end >= 0 && (Loop.TickLimit < 0 || end < Loop.TickLimit)) Loop.TickLimit = end;
    return 0;
}

// Returns true when a mode that runs and exits was chosen, and false to go on to a game run.
// status is written only on failure, so the caller's value stands otherwise. check_combinations
// lets at most one of the three file modes through.
bool run_one_off(const Options& options, int& status) {
    std::string error;
    if (!options.DumpTexturesDir.empty()) {
        if (!dump_textures(options.DumpTexturesDir, error)) {
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
            status = 1;
            return true;
        }
        std::printf("brawlbox: wrote %d textures to %s\n", TextureSlotCount,
                    options.DumpTexturesDir.c_str());
        return true;
    }
    if (!options.DumpSoundsDir.empty()) {
        if (!dump_sounds(options.DumpSoundsDir, error)) {
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
            status = 1;
            return true;
        }
        std::printf("brawlbox: wrote 7 sound effects to %s\n", options.DumpSoundsDir.c_str());
        return true;
    }
    if (!options.RenderMusicPath.empty()) {
        switch (render_music(options.RenderMusicPath.c_str(), options.RenderPosition,
                             options.RenderSeconds, error)) {
        case RenderOk:
            return true;
        // A bad song position gets status 2, the status of refused input; the other failures get
        // 1.
        case RenderBadPosition:
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
            status = 2;
            return true;
        case RenderNoSong:
        case RenderWriteFailed:
            std::fprintf(stderr, "brawlbox: %s\n", error.c_str());
            status = 1;
            return true;
        }
    }

    if (options.Bouts > 0) {
        int jobs = static_cast<int>(options.Jobs);
        DemoTally tally = run_demo_bouts(options.Bouts, jobs, options.Left, options.Right);
        // Jobs is the number of threads that started. 0 means none could, and no bouts were
        // played.
        if (tally.Jobs == 0) {
            std::fprintf(stderr, "brawlbox: no memory for a world to play the bouts in\n");
            status = 1;
            return true;
        }
        if (tally.Jobs < jobs)
            std::fprintf(stderr, "brawlbox: only %d of the %d jobs could start; they played the bouts\n",
                         tally.Jobs, jobs);
        std::printf("%s\n", demo_tally_json(tally).c_str());
        return true;
    }
    return false;
}

} // namespace bb
