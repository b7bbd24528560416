/*
 * Plays many numbered computer-against-computer bouts across threads, then turns the totals into
 * one JSON record. Workers take bout numbers from a shared atomic counter, and each worker plays
 * in a world of its own. A bout's result goes into the slot for its number, so the totals do not
 * depend on which thread played which bout. The Wilson interval gives each side's share of the
 * decided bouts a 95% range, and the JSON writer uses it.
 */
#include "app/demo_bouts.h"

#include "game/game_flow.h"
#include "game/world.h"
#include "output/json_record.h"
#include "wrestler/control.h"

#include <algorithm>
#include <cmath>

#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace bb {

DemoTally run_demo_bouts(int64_t bouts, int jobs, int32_t left, int32_t right) {
    if (jobs < 1) jobs = 1;
    // There is one slot per bout. Only the worker that drew a number from next writes that slot,
    // so no lock is needed.
    std::vector<DemoBoutResult> results(static_cast<size_t>(bouts));
    std::atomic<int64_t> next{0};
    std::atomic<int> playing{0};
    auto worker = [&]() {
        std::unique_ptr<World> world;
        try {
            world = new_world();
        } catch (const std::bad_alloc&) {
            return; // the workers that have a world share the bouts
        }
        playing++;
        // Each atomic increment hands out a distinct number, so each bout from 0 to bouts - 1 is
        // played once. A worker stops at the first number at or past bouts.
        for (int64_t n = next++; n < bouts; n = next++)
            results[static_cast<size_t>(n)] =
                play_demo_bout(*world, static_cast<int32_t>(n), DemoBoutTickLimit, left, right);
    };
    auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> threads;
    for (int j = 1; j < jobs; j++) {
        try {
            threads.emplace_back(worker);
        } catch (const std::system_error&) {
            break; // a process or memory limit: the threads there are share the bouts
        }
    }
    // The calling thread works too: with jobs 4, three threads are started, and with jobs 1, none.
    worker();
    for (std::thread& t : threads) t.join();
    // Jobs is the number of workers that got a world, not the number of threads started.
    DemoTally tally = {bouts, {0, 0}, 0, 0, 0.0, playing.load(), {left, right}};
    // With no worker playing, Seconds stays 0 and the result slots are not read.
    if (tally.Jobs == 0) return tally;
    tally.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const DemoBoutResult& r : results) {
        // Any Winner other than 0 or 1 counts as undecided.
        if (r.Winner == 0 || r.Winner == 1)
            tally.Wins[r.Winner]++;
        else
            tally.Undecided++;
        tally.Ticks += r.Ticks;
    }
    return tally;
}

void win_share_interval(int64_t wins, int64_t decided, double& low, double& high) {
    low = 0.0;
    high = 1.0;
    // With no decided bouts, the range is all of [0, 1].
    if (decided <= 0) return;
    // This is the two-sided 95% quantile of the normal distribution.
    const double z = 1.959963984540054;
    double n = static_cast<double>(decided), p = static_cast<double>(wins) / n;
    double scale = 1.0 + z * z / n;
    double centre = (p + z * z / (2.0 * n)) / scale;
    // Take wins 5 of 10 decided: p 0.5, scale 1.384, centre 0.5, half 0.263, so the range is about
    // [0.237, 0.763].
    double half = z * std::sqrt(p * (1.0 - p) / n + z * z / (4.0 * n * n)) / scale;
    // The clamps keep the bounds within [0, 1].
    low = std::max(0.0, centre - half);
    high = std::min(1.0, centre + half);
}

std::string demo_tally_json(const DemoTally& t) {
    JsonRecord r;
    json_begin_object(r);
    json_int(r, "bouts", t.Bouts);
    json_int(r, "jobs", t.Jobs);
    json_begin_array(r, "wins");
    json_int(r, nullptr, t.Wins[0]);
    json_int(r, nullptr, t.Wins[1]);
    json_end_array(r);
    json_int(r, "undecided", t.Undecided);
    // Zero bouts gives a mean of 0 rather than a division by zero.
    json_float(r, "mean_bout_ticks", t.Bouts ? static_cast<double>(t.Ticks) / t.Bouts : 0.0);
    json_int(r, "ticks", t.Ticks);
    json_float(r, "seconds", t.Seconds);
    json_float(r, "ticks_per_second", t.Seconds > 0 ? t.Ticks / t.Seconds : 0.0);
    json_begin_array(r, "levels");
    for (int32_t level : t.Levels) json_string(r, nullptr, computer_level_name(level));
    json_end_array(r);
    int64_t decided = t.Wins[0] + t.Wins[1];
    json_begin_array(r, "win_share");
    for (int64_t wins : t.Wins)
        json_float(r, nullptr, decided ? static_cast<double>(wins) / decided : 0.0);
    json_end_array(r);
    json_begin_array(r, "win_share_95");
    for (int64_t wins : t.Wins) {
        double low, high;
        win_share_interval(wins, decided, low, high);
        json_begin_array(r, nullptr);
        json_float(r, nullptr, low);
        json_float(r, nullptr, high);
        json_end_array(r);
    }
    json_end_array(r);
    json_end_object(r);
    return r.Text;
}

} // namespace bb
