// An order of a list of constraints in which the processor can overlap
// their arithmetic. Each constraint reads and moves its two bodies only, so
// any order that keeps, for every movable body, the order of the constraints
// on it gives exactly the results of the list's own order. Constraints are
// taken in waves: a constraint's wave is one after the latest wave of an
// earlier constraint on one of its movable bodies; a wave's constraints
// share no movable body, and one wave follows the other.
#pragma once

#include "physics/body.h"

#include <cstdint>

namespace bb {

// The most constraints a list may hold: the contact groups of a tick, at most
// one a contact.
constexpr int MaxWaveItems = 2048;

// bodies[2i] and bodies[2i + 1] are the two bodies of constraint i (bodies of
// the array that starts at first_body). Writes the constraints' indices to
// order, wave after wave, each wave in list order; returns the number of
// waves. Static bodies are only read, so they tie nothing. With waves, also
// writes the wave (from 1) of each constraint of order, in the same places.
int wave_order(const Body* const* bodies, int n, const Body* first_body, int16_t* order,
               int16_t* waves = nullptr);

} // namespace bb
