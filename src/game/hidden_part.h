#pragma once

namespace bb {

// The hidden sandbox: clicks throw cubes along the click ray at the lone
// wrestler; too much debris returns to the menu.
struct World;
struct InputStateRecord;

void hidden_part_tick(World& world, InputStateRecord& input);

} // namespace bb
