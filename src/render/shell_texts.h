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

// Under the controls lines of a bout's start until a bout is played in the
// run: how a bout starts, which a newcomer cannot guess (text plane, by key set).
constexpr const char* StartHintText[2] = {
    "Hold DOWN: the bout begins\nwhen both wrestlers have\na hand down",
    "Hold S: the bout begins\nwhen both wrestlers have\na hand down"};
constexpr float StartHintX[2] = {0.2f, -0.8f}, StartHintY = 0.38f;
constexpr uint32_t StartHintColour = 0xC0FFFF80u;

struct ShellTextsState {
    TextQueueState Queue; // the next frame's
    bool ControlsShown;   // F1 showed them: the world's texts are not drawn under them
    bool BoutPlayed;      // a bout of the players' (not the demo's) started in this run
};
extern ShellTextsState ShellTexts;

// F1, read at every tick wherever keys are read: shows or hides the controls.
void read_controls_key(InputStateRecord& input);
// The shell's texts for the next frame of world.
void queue_shell_texts(const World& world, bool paused);

} // namespace bb
