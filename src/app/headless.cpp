/*
 * Runs ticks back to back, each one a drawing tick, and drops every frame request because nothing
 * displays it.
 */
#include "app/headless.h"

#include "app/main_loop.h"
#include "game/world.h"

namespace bb {

void run_headless(World& world) {
    while (!loop_should_end(world)) {
        run_tick(world, 1);
        world.FramePending = 0;
    }
}

} // namespace bb
