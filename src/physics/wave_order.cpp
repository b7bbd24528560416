/*
 * Assigns each two-body item in a list to a wave and sorts the items by wave. An item's wave is
 * one more than the latest wave already on either of its movable bodies, so two items in the same
 * wave never share a movable body. Static bodies add no constraint.
 */
#include "physics/wave_order.h"

namespace bb {

int wave_order(const Body* const* bodies, int n, const Body* first_body, int16_t* order,
               int16_t* waves_out) {
    // The latest wave on each body, for the bodies of the list only.
    int16_t latest[MaxBodies];
    // Only the slots of bodies in the list are reset; other slots are never read.
    for (int i = 0; i < 2 * n; i++) latest[bodies[i] - first_body] = 0;
    int16_t wave[MaxWaveItems];
    int waves = 0;
    for (int i = 0; i < n; i++) {
        int w = 0;
        for (int k = 0; k < 2; k++) {
            const Body* b = bodies[2 * i + k];
            if (!b->Fixed && latest[b - first_body] > w) w = latest[b - first_body];
        }
        // For example, items (A,B), (B,C) and (D,E) get waves 1, 2 and 1.
        w++;
        for (int k = 0; k < 2; k++) {
            const Body* b = bodies[2 * i + k];
            if (!b->Fixed) latest[b - first_body] = static_cast<int16_t>(w);
        }
        wave[i] = static_cast<int16_t>(w);
        if (w > waves) waves = w;
    }
    // Counting sort by wave, list order within a wave.
    int16_t start[MaxWaveItems + 2];
    for (int w = 0; w <= waves + 1; w++) start[w] = 0;
    // The counts are shifted one slot up so that, after the prefix sum, start[w] is where wave w
    // begins.
    for (int i = 0; i < n; i++) start[wave[i] + 1]++;
    for (int w = 1; w <= waves + 1; w++) start[w] += start[w - 1];
    for (int i = 0; i < n; i++) {
        int at = start[wave[i]]++;
        // The sort is stable, so the example above gives order 0, 2, 1. waves_out may be null.
        order[at] = static_cast<int16_t>(i);
        if (waves_out) waves_out[at] = wave[i];
    }
    return waves;
}

} // namespace bb
