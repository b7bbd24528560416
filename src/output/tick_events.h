// What a tick asks of the world outside the simulation.
#pragma once

namespace bb {

struct World;

// What a tick or a scene start asked of the platform: the sounds and the
// music cue played, the lighting page's choice applied, empty fracture cells
// logged, the cursor shown or hidden, and what the game pads mean now (the
// result screen, two players). The events are cleared once handed out.
void deliver_tick_events(World& world);

} // namespace bb
