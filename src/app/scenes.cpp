/*
 * Resets the camera's motion, records the scene's name and starts the chosen scene in the world;
 * bouts and the demo start with both scores at zero.
 */
#include "app/scenes.h"

#include "game/arena.h"
#include "game/camera.h"
#include "game/menu.h"
#include "game/world.h"
#include "input/input.h"
#include "output/run_report.h"

namespace bb {

void start_named_scene(World& world, const std::string& name, bool two_players) {
    reset_camera_motion(world);
    SceneName = name;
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
        world.Bout.Wrestlers[0].ControlSource = 0;
    } else {
        // Any name not matched above, "" included, is recorded as "menu", so SceneName is always
        // one of the known scenes.
        SceneName = "menu";
        build_menu(world, InputState);
    }
}

} // namespace bb
