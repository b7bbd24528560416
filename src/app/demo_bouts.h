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
    int32_t Levels[2]; // the computer level of each side (ComputerLevel)
};

// Plays bouts 0 to bouts - 1 on jobs threads, each thread in one world, the
// sides at the levels given.
DemoTally run_demo_bouts(int64_t bouts, int jobs, int32_t left = 0, int32_t right = 0);
// The 95% interval (Wilson's) of the share of wins out of decided bouts.
void win_share_interval(int64_t wins, int64_t decided, double& low, double& high);
// One JSON line: bouts run, wins per side, mean bout length, ticks per
// second, the levels and each side's share of the decided bouts with its 95%
// interval.
std::string demo_tally_json(const DemoTally& tally);

} // namespace bb
