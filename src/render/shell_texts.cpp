#include "render/shell_texts.h"

#include "game/controls.h"
#include "game/input_state.h"
#include "game/world.h"
#include "math/float_math.h"
#include "render/renderer.h"

#include <cstring>

namespace bb {

void read_controls_key(InputStateRecord& input) {
    if (!input.KeyPressed[ScanF1]) return;
    input.KeyPressed[ScanF1] = 0;
    Renderer.Shell.ControlsShown = !Renderer.Shell.ControlsShown;
}

// The text-plane point a text is drawn at to show over world point p (the
// inverse of the text's placement at depth 2 along (x, y, 1) + its unit
// direction); false behind the camera.
static bool text_point_over(const World& world, Vec3 p, float& x, float& y) {
    Vec3 c = mat3_mul_vec(world.View.Matrix, vec3_sub(p, world.View.Position));
    if (c.z < 0.5f) return false;
    float sx = c.x / c.z, sy = c.y / c.z;
    x = sx, y = sy;
    for (int i = 0; i < 8; i++) {
        float k = 2.0f / (1.0f + 1.0f / float_sqrt(x * x + y * y + 1.0f));
        x = sx * k, y = sy * k;
    }
    return true;
}

static void queue_marker(TextQueueState& q, const TextFrame& frame, const World& world,
                         const Wrestler& w, const char* text, uint32_t colour) {
    Vec3 head = w.FigureBodies[Head]->Position;
    float x, y;
    if (!text_point_over(world, vec3_add(head, Vec3{0.0f, MarkerHeight, 0.0f}), x, y)) return;
    float width = 0.025f * static_cast<float>(std::strlen(text));
    draw_text(q, frame, x - 0.5f * width, y + 0.019f, text, colour);
}

// The marker of wrestler k: who plays it, or none for the computer's.
static const char* player_marker(const World& world, int k, int network_player) {
    if (network_player >= 0) return k == network_player ? "You" : nullptr;
    if (world.TwoPlayers) return k == 0 ? "P1" : "P2";
    return k == 0 ? "You" : nullptr;
}

static const char* winner_marker(const World& world, int k, int network_player) {
    if (network_player >= 0) return k == network_player ? "You win" : "Winner";
    if (world.TwoPlayers) return k == 0 ? "P1 wins" : "P2 wins";
    return k == 0 ? "You win" : "Winner";
}

// Who plays which wrestler, and who won: the camera turns on the result
// screen, so an arrow alone may point at either.
static void queue_markers(TextQueueState& q, const TextFrame& frame, const World& world,
                          int network_player) {
    const BoutState& bout = world.Bout;
    if (world.DemoMode || bout.WrestlerCount < 2) return;
    bool early = bout.GameState == BoutWaiting ||
                 (bout.GameState == BoutRunning && bout.TickCount - bout.BoutStartTick < MarkerTicks);
    for (int k = 0; k < 2; k++) {
        const char* text = nullptr;
        if (bout.GameState == BoutDecided)
            text = bout.LastWinner == k ? winner_marker(world, k, network_player) : nullptr;
        else if (early)
            text = player_marker(world, k, network_player);
        if (text) queue_marker(q, frame, world, bout.Wrestlers[k], text, MarkerColour);
    }
}

void queue_shell_texts(const World& world, bool paused, int network_player) {
    TextQueueState& q = Renderer.Shell.Queue;
    clear_text_queue(q);
    const BoutState& bout = world.Bout;
    if (!world.DemoMode && (bout.GameState == BoutRunning || bout.GameState == BoutDecided))
        Renderer.Shell.BoutPlayed = true;
    TextFrame frame = {world.View.Matrix, world.View.Position, bout.TickCount};
    if (Renderer.Shell.ControlsShown) {
        draw_text(q, frame, ControlsTextX, ControlsTextY, "Controls (F1 hides them)", 0xE0FFFF80u);
        draw_text(q, frame, ControlsTextX, ControlsTextY - 0.06f, ControlsText, 0xE0FFFFFFu);
        return;
    }
    if (paused) draw_text(q, frame, PausedTextX, PausedTextY, PausedText, PausedTextColour);
    if (bout.GameState == BoutWaiting || bout.GameState == BoutRunning || bout.GameState == BoutDecided)
        queue_markers(q, frame, world, network_player);
    // Where the controls lines show: a bout's start, nothing scored yet.
    if (!Renderer.Shell.BoutPlayed && !world.DemoMode && bout.GameState == BoutWaiting &&
        bout.Score[0] == 0 && bout.Score[1] == 0)
        for (int k = 0; k < (world.TwoPlayers ? 2 : 1); k++)
            draw_text(q, frame, StartHintX[k], StartHintY, StartHintText[k], StartHintColour);
}

} // namespace bb
