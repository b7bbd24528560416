/*
 * Starts a scene by name after resetting camera motion, and returns the name a run's summary
 * reports.
 */
#include "game/scenes.h"

#include "game/arena.h"
#include "game/camera.h"
#include "game/input_state.h"
#include "game/menu.h"
#include "game/world.h"

namespace bb {

std::string start_named_scene(World& world, InputStateRecord& input, const std::string& name,
                              bool two_players) {
    reset_camera_motion(world);
    // Only bout and demo set TwoPlayers from two_players, and both start the score at 0:0.
    if (name == "bout" || name == "demo") {
        world.TwoPlayers = two_players ? 1 : 0;
        world.Bout.Score[0] = world.Bout.Score[1] = 0;
        // The demo: the computer wrestles both sides, bout after bout.
        if (name == "demo")
            start_demo_bout(world, 0);
        else
            start_bout(world);
    } else if (name == "hidden") {
        start_hidden_part(world);
    } else if (name == "practice") {
        start_hidden_part(world);
        // Practice is the hidden part with wrestler 0's control source set to 0.
        world.Bout.Wrestlers[0].ControlSource = 0;
    } else {
        build_menu(world, input);
        return "menu";
    }
    return name;
}

} // namespace bb
