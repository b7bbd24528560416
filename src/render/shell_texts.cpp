#include "render/shell_texts.h"

#include "game/controls.h"
#include "game/input_state.h"
#include "game/world.h"

namespace bb {

ShellTextsState ShellTexts;

void read_controls_key(InputStateRecord& input) {
    if (!input.KeyPressed[ScanF1]) return;
    input.KeyPressed[ScanF1] = 0;
    ShellTexts.ControlsShown = !ShellTexts.ControlsShown;
}

void queue_shell_texts(const World& world, bool paused) {
    TextQueueState& q = ShellTexts.Queue;
    clear_text_queue(q);
    const BoutState& bout = world.Bout;
    if (!world.DemoMode && (bout.GameState == BoutRunning || bout.GameState == BoutDecided))
        ShellTexts.BoutPlayed = true;
    TextFrame frame = {world.View.Matrix, world.View.Position, bout.TickCount};
    if (ShellTexts.ControlsShown) {
        draw_text(q, frame, ControlsTextX, ControlsTextY, "Controls (F1 hides them)", 0xE0FFFF80u);
        draw_text(q, frame, ControlsTextX, ControlsTextY - 0.06f, ControlsText, 0xE0FFFFFFu);
        return;
    }
    if (paused) draw_text(q, frame, PausedTextX, PausedTextY, PausedText, PausedTextColour);
    // Where the controls lines show: a bout's start, nothing scored yet.
    if (!ShellTexts.BoutPlayed && !world.DemoMode && bout.GameState == BoutWaiting &&
        bout.Score[0] == 0 && bout.Score[1] == 0)
        for (int k = 0; k < (world.TwoPlayers ? 2 : 1); k++)
            draw_text(q, frame, StartHintX[k], StartHintY, StartHintText[k], StartHintColour);
}

} // namespace bb
