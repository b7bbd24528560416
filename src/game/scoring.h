// Bouts decided, points scored, and the win rule of a game.
#pragma once

namespace bb {

struct World;
struct BoutState;

// A game is won with at least 5 points and a lead of 2.
bool game_over(const BoutState& bout);

// The texts of the bout states, queued on drawing ticks.
void queue_result_texts(World& world);
void queue_waiting_texts(World& world);
void queue_score_text(World& world);
// In a one-player bout, the computer's level ("Opponent: Hard"), at the bottom left.
void queue_level_text(World& world);
// The score text: player 1's points, a colon, player 0's, two digits each.
void format_score(const BoutState& bout, char out[6]);

} // namespace bb
