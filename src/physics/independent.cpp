/*
 * Finds a split of a constraint list into two runs that touch no movable body in common, from the
 * span of constraints that use each movable body. A difference array marks the splits each span
 * forbids, and a running sum over it finds the free splits, keeping the one nearest the middle.
 */
#include "physics/independent.h"

#include <cstdint>

namespace bb {

int independent_split(const Body* const* bodies, int n, const Body* first_body) {
    // With n at most 256, last + 1 stays inside blocked.
    if (n < 2 || n > 256) return 0;
    int16_t first[MaxBodies], last[MaxBodies];
    for (int i = 0; i < 2 * n; i++) {
        int id = static_cast<int>(bodies[i] - first_body);
        first[id] = -1;
    }
    for (int i = 0; i < 2 * n; i++) {
        if (bodies[i]->Fixed) continue;
        int id = static_cast<int>(bodies[i] - first_body);
        if (first[id] < 0) first[id] = static_cast<int16_t>(i / 2);
        last[id] = static_cast<int16_t>(i / 2);
    }
    // A body used from constraint f to constraint l forbids the splits f + 1 .. l.
    int16_t blocked[257] = {};
    for (int i = 0; i < 2 * n; i++) {
        if (bodies[i]->Fixed) continue;
        int id = static_cast<int>(bodies[i] - first_body);
        if (first[id] < 0) continue;
        if (first[id] < last[id]) {
            blocked[first[id] + 1]++;
            blocked[last[id] + 1]--;
        }
        first[id] = -1; // counted once
    }
    int best = 0, depth = 0;
    for (int h = 1; h < n; h++) {
        depth += blocked[h];
        if (depth != 0) continue;
        // |2h - n| is twice the distance from the middle; on a tie the earlier split is kept.
        int off = 2 * h - n, best_off = 2 * best - n;
        if (best == 0 || (off < 0 ? -off : off) < (best_off < 0 ? -best_off : best_off)) best = h;
    }
    return best;
}

} // namespace bb
