// The steps of the program's start-up and end that are not the loop: the
// settings, the sound, the run's input, and the one-off jobs that run
// instead of the game.
#pragma once

#include "app/options.h"
#include "net/net_play.h"

#include <string>

namespace bb {

// The saved choices, then the settings window for a game started for play.
// False when the player quit there. Sets options.Opponent to the chosen
// level unless --opponent gave one.
bool choose_settings(Options& options);
// The sound device, the effects and the menu music; without a device the
// game plays on silent.
void start_sound();
void stop_sound();
// The run's input: a script, or a recording with the choices of its header.
// Exit status 2 when a file is refused, with the reason in error.
int load_run_input(Options& options, std::string& error);
// What a network session needs of the command line.
NetPlayOptions net_play_options(const Options& options);
// The jobs that run instead of the game (texture and sound dumps, the music
// rendered to a file, a tournament of demo bouts): true with the exit status
// when one ran.
bool run_one_off(const Options& options, int& status);

} // namespace bb
