#pragma once

#include <string>

namespace bb {

// Builds the physics world and starts the scene a run asked for: "hidden",
// "bout" (two_players for a bout on one keyboard), "demo" (a bout with the
// computer on both sides) or "practice" (the hidden part's lone wrestler on
// the first key set). Anything else, "menu" or "", starts in the menu, as the
// game does, dropping a pending click of input. Returns the scene's name as a
// run's summary gives it: name, or "menu" for anything else.
struct InputStateRecord;
struct World;

std::string start_named_scene(World& world, InputStateRecord& input, const std::string& name,
                              bool two_players);

} // namespace bb
