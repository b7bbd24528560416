/*
 * Runs the hidden part's per-tick work. A click, when the shared cooldown allows, throws a cube
 * from just right of and ahead of the camera towards a point 50 units along the click ray. The
 * title is drawn, and for the first 1000 ticks the controls as well. More than 400 bodies send the
 * game back to the menu.
 */
#include "game/hidden_part.h"

#include "game/camera.h"
#include "game/input_state.h"
#include "game/menu.h"
#include "game/world.h"
#include "physics/box.h"

namespace bb {

void hidden_part_tick(World& world, InputStateRecord& input) {
    world.ClickCooldown -= 1;
    if (input.ClickX != -1) {
        if (click_may_throw(world)) {
            Vec3 r = click_ray(world, input);
            Vec3 target = vec3_add(world.View.Position, vec3_scale(r, 50.0f));
            // A little to the right of the camera and ahead of it.
            Vec3 from = vec3_add(world.View.Position,
                                 mat3_transpose_mul_vec(Vec3{5, 0, 4}, world.View.Matrix));
            throw_cube(world.Physics, from, target, 30, 2);
        }
        // The click is consumed even when the cooldown refuses it.
        input.ClickX = -1;
    }
    draw_text(world, -0.2f, 0.55f, "Hidden Part", 0xB08F8FFFu);
    if (world.Bout.TickCount < 1000)
        draw_text(world, 0.2f, 0.6f,
                  "Controls:\nLeft/Right = Move Camera\nMouse Click = Punish!!!\nEsc      = leave",
                  0xB0FFFFFFu);
    if (world.Physics.BodyCount > 400) build_menu(world, input);
}

} // namespace bb
