// Many computer-against-computer bouts, each in a world of its own, shared
// out among threads: the tally depends only on the bout numbers.
#pragma once

#include <cstdint>
#include <string>

namespace bb {

// A bout still undecided after this many ticks (ten minutes of play) counts
// as undecided.
constexpr int32_t DemoBoutTickLimit = 60000;

struct DemoTally {
    int64_t Bouts;
    int64_t Wins[2];
    int64_t Undecided;
    int64_t Ticks;  // all bouts' ticks
    double Seconds; // wall time of the whole run
    int Jobs;       // threads that played: fewer than asked when no more could start,
                    // 0 when none had the memory for a world (and nothing was played)
};

// Plays bouts 0 to bouts - 1 on jobs threads, each thread in one world.
DemoTally run_demo_bouts(int64_t bouts, int jobs);
// One JSON line: bouts run, wins per side, mean bout length, ticks per second.
std::string demo_tally_json(const DemoTally& tally);

} // namespace bb
