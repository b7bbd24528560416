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

struct ShellTextsState {
    TextQueueState Queue; // the next frame's
    bool ControlsShown;   // F1 showed them: the world's texts are not drawn under them
};
extern ShellTextsState ShellTexts;

// F1, read at every tick wherever keys are read: shows or hides the controls.
void read_controls_key(InputStateRecord& input);
// The shell's texts for the next frame of world.
void queue_shell_texts(const World& world, bool paused);

} // namespace bb
