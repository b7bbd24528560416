// What a recording or a network peer must agree on to reproduce the same worlds.
#pragma once

#include <cstdint>

namespace bb {

// The release, as the package and the manual page give it.
constexpr const char* GameVersion = BRAWLBOX_VERSION;

// NOTE: raise it with every change that can alter any result of a tick (a
// trace line, a world hash) from the same inputs: recordings and peers of
// another simulation version are refused, as they would drift apart silently.
constexpr int32_t SimulationVersion = 2;

} // namespace bb
