// Texts of the shell drawn over a frame, apart from the world's: "Paused"
// and the controls (F1). A world that stands still keeps its own texts, and
// none of these is the simulation's.
#pragma once

#include "game/text_queue.h"

#include <cstdint>

namespace bb {

struct World;
struct InputStateRecord;

// The word shown while a game is paused, where (text plane) and its colour.
constexpr const char* PausedText = "Paused";
constexpr float PausedTextX = -0.075f, PausedTextY = 0.08f;
constexpr uint32_t PausedTextColour = 0xE0FFFFFFu;
// The controls overlay: where its heading starts (text plane).
constexpr float ControlsTextX = -0.72f, ControlsTextY = 0.46f;

// Low on the screen, under each key set's side, at a bout's start until a
// bout is played in the run: how a bout starts, which a newcomer cannot guess
// (by key set; text plane). Up high the markers and the design's texts are.
constexpr const char* StartHintText[2] = {
    "Hold DOWN: the bout begins\nwhen both wrestlers have\na hand down",
    "Hold S: the bout begins\nwhen both wrestlers have\na hand down"};
constexpr float StartHintX[2] = {0.2f, -0.8f}, StartHintY = -0.3f;
constexpr uint32_t StartHintColour = 0xE0A0FFA0u;

struct ShellTextsState {
    TextQueueState Queue; // the next frame's
    bool ControlsShown;   // F1 showed them: the world's texts are not drawn under them
    bool BoutPlayed;      // a bout of the players' (not the demo's) started in this run
};
// The state lives in the renderer's record: Renderer.Shell.

// F1, read at every tick wherever keys are read: shows or hides the controls.
void read_controls_key(InputStateRecord& input);
// Markers over the wrestlers people play, from a bout's set-up to a few
// seconds into it, and over the winner on the result screen.
constexpr int MarkerTicks = 300;
constexpr float MarkerHeight = 2.5f; // above the head's centre, world units
constexpr uint32_t MarkerColour = 0xF0FFFF60u; // bright over the sky, the ring and both figures

// The shell's texts for the next frame of world. network_player: the
// wrestler this side plays in a network game, -1 in a local one.
void queue_shell_texts(const World& world, bool paused, int network_player = -1);

} // namespace bb
