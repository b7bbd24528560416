/*
 * Decides when a game is over and queues, through draw_text, the texts of each bout state: result
 * banners, control help, the score and the computer's level.
 */
#include "game/scoring.h"

#include "game/world.h"

namespace bb {

bool game_over(const BoutState& bout) {
    const int32_t* score = bout.Score;
    int lead = score[0] - score[1];
    // Both the 5-point mark and a 2-point lead must hold: 5:4 plays on, 6:4 ends, and 4:2 plays
    // on.
    return (score[0] >= 5 || score[1] >= 5) && (lead >= 2 || lead <= -2);
}

static const uint32_t PlayerColour[2] = {0xE08080FFu, 0xC0FFFFFFu};

void queue_result_texts(World& world) {
    const BoutState& bout = world.Bout;
    bool over = game_over(bout);
    if (over) {
        // A game that is over can't be tied, since the lead is at least 2; the higher score picks
        // the arrow and the colour.
        int winner = bout.Score[1] > bout.Score[0] ? 1 : 0;
        draw_text(world, -0.1f, 0.42f, winner == 0 ? " Game \n  ->  " : " Game \n  <-  ",
                  PlayerColour[winner]);
        draw_text(world, -0.1f, 0.1f, "           \n Game Over \n           ", 0xC0FFFF00u);
    }
    // LastWinner indexes PlayerColour directly, so it must be 0 or 1 here.
    draw_text(world, -0.2f, 0.5f, bout.LastWinner == 0 ? "Winner\n  ->  " : "Winner\n  <-  ",
              PlayerColour[bout.LastWinner]);
    draw_text(world, -0.5f, 0.6f, over ? "Space to main menu" : "Space to continue", 0xC0C0C0C0u);
}

void queue_waiting_texts(World& world) {
    draw_text(world, 0.2f, 0.6f,
              "Controls:\n DOWN      - start match\n UP        - walk forward\n"
              " BACKSPACE - Push\n ENTER     - Push 1 hand",
              0xB0FFFFFFu);
    if (world.TwoPlayers)
        draw_text(world, -0.8f, 0.6f,
                  "Controls:\n S         - start match\n W         - walk forward\n"
                  " SHIFT     - Push\n CTRL      - Push 1 hand",
                  0xB0FFFFFFu);
}

void format_score(const BoutState& bout, char out[6]) {
    // NOTE: two characters a score, exact up to 99; above, a score shows as 99.
    const int32_t* score = bout.Score;
    // Scores are clamped to 0..99 so each fits two digits: 7 shows as "07" and 123 as "99"; player
    // 1's score comes first.
    int s1 = score[1] < 0 ? 0 : score[1] > 99 ? 99 : score[1];
    int s0 = score[0] < 0 ? 0 : score[0] > 99 ? 99 : score[0];
    out[0] = static_cast<char>('0' + s1 / 10);
    out[1] = static_cast<char>('0' + s1 % 10);
    out[2] = ':';
    out[3] = static_cast<char>('0' + s0 / 10);
    out[4] = static_cast<char>('0' + s0 % 10);
    out[5] = '\0';
}

void queue_score_text(World& world) {
    char text[6];
    format_score(world.Bout, text);
    draw_text(world, 0.04f, 0.5f, text, 0xC0C0C0C0u);
}

} // namespace bb

namespace bb {

void queue_level_text(World& world) {
    const BoutState& bout = world.Bout;
    // Only a one-player, non-demo bout against a second wrestler with control source 2 shows the
    // level.
    if (world.TwoPlayers || world.DemoMode || bout.WrestlerCount != 2 ||
        bout.Wrestlers[1].ControlSource != 2)
        return;
    static const char* const Texts[LevelCount] = {"Opponent: Classic", "Opponent: Easy",
                                                  "Opponent: Hard"};
    int32_t level = bout.Wrestlers[1].Level;
    // An out-of-range level shows the Classic text rather than reading past Texts.
    draw_text(world, -0.85f, -0.5f, Texts[level >= 0 && level < LevelCount ? level : 0],
              0xB0C0C0C0u);
}

} // namespace bb
