/*
 * Builds and runs the menu scene, whose options are signs hung on chains from a static beam over
 * the arena; breaking a sign chooses its item. build_menu rebuilds the arena and posts, adds the
 * columns for MenuPage, then relinks the joints. menu_tick watches physics.BrokenItemId and fades
 * the scene, then calls make_choice, which starts a bout or the hidden part, quits, or rebuilds
 * the menu on another page. Clicks throw cubes at the signs, limited by the ClickCooldown that
 * click_may_throw also applies in the hidden part.
 */
#include "game/menu.h"

#include "game/arena.h"
#include "game/camera.h"
#include "game/input_state.h"
#include "game/world.h"
#include "physics/box.h"

#include <cmath>

namespace bb {

const char* const MenuTitle = "Brawlbox";
const char* const MenuMotto = "\"Tested on party animals\"";
const char* const MenuCredit = "Brawlbox developers\nhttps://brawlbox.example/";
const char* const DocumentationText =
    "WARNING: The characters in the game were performed by\n"
    "trained professionals!!! Do not try this at home!!!\n"
    " \n"
    "Sumo rules:\n"
    "If you cheat in the game, you and your computer will be\n"
    "thrown out from the party. (and cubes will be thrown at them)\n"
    "The bout starts when both players touch the ground, and ends when a\n"
    "player falls to the ground or steps outside the circle. \n"
    "A cube of the winner's color is thrown in.\n"
    "Then players stand up and bend for greeting.(may be difficult)\n"
    "To win a game you need to have two more points than your enemy,\n"
    " and at least 5. Cubes in corner count score.\n"
    "A new arena is built for every bout.\n"
    " \n"
    "The texts on the screen are straight and still.\n"
    "Can you find the hidden part?\n"
    "homepage: https://brawlbox.example/\n";

namespace {

// The growing end of one chain: each new link or sign is jointed to Last at Anchor, then becomes
// Last.
struct Chain {
    Body* Last;  // the body the next link hangs from
    Vec3 Anchor; // the point on it, local
};

void add_chain_joint(PhysicsWorld& physics, Chain& chain, Body* next, Vec3 next_anchor,
                     Vec3 axis_a, float cone) {
    // Once MaxJoints is reached, later joints are not added.
    if (physics.JointCount >= MaxJoints) return;
    Joint& j = physics.Joints[physics.JointCount++];
    j = Joint{};
    j.BodyA = chain.Last;
    j.BodyB = next;
    j.AnchorA = chain.Anchor;
    j.AnchorB = next_anchor;
    j.AxisA = axis_a;
    j.AxisB = Vec3{0, 1, 0};
    j.RefA = j.RefB = Vec3{1, 0, 0};
    j.LockTwist = 0;
    j.ConeLimit = cone;
    j.TwistLimit = 1.21f;
}

// A column of signs hanging on two chains from the beam.
void build_column(World& world, Body* beam, int column, int rows) {
    PhysicsWorld& physics = world.Physics;
    int page = world.MenuPage;
    Vec3 offset = {0, 0, -20.0f * column};
    // Page 0 uses textures 4 and 6 for its columns, page 1 uses 5, and page 3 reuses 6 with its
    // labels shifted by label_offset.
    int texture = page == 3 ? 4 + 2 * column : page + 4 + 2 * column;
    // Item ids: column 0's rows are 1 to 4, column 1's single row is 17; make_choice maps these.
    int first_item = 1 + 16 * column;
    int label_offset = page == 3 ? 2 : 0;
    // Column 0 has 3 links per sign and signs of half-height 1.8; column 1 has 5 links and a sign
    // of 4.5.
    int links = column == 0 ? 3 : 5;
    float h = column == 0 ? 1.8f : 4.5f;
    // The two chains start at beam-local z of +7 and -7, shifted by the column's offset, so both
    // columns hang from one beam 20 apart.
    Chain chains[2] = {{beam, Vec3{-5, 0, 7.0f + offset.z}}, {beam, Vec3{-5, 0, -7.0f + offset.z}}};
    float y = 40.0f;
    for (int row = 0; row < rows; row++) {
        for (int level = 0; level < links; level++) {
            for (int k = 0; k < 2; k++) {
                float z = k == 0 ? 7.0f : -7.0f;
                Body* link = make_box(physics, 0.5f, -0.9f, 0.5f, -85, y + 0.9f, z + offset.z, 0, 0.125f);
                // Running out of bodies ends the column where it stands.
                if (!link) return;
                // Inertia and inverse inertia are scaled by reciprocal factors, so they stay
                // consistent.
                link->Inertia *= 3.0f;
                link->InverseInertia *= 1.0f / 3.0f;
                bool first = row == 0 && level == 0;
                add_chain_joint(physics, chains[k], link, Vec3{0, -0.9f, 0},
                                first ? Vec3{0, -1, 0} : Vec3{0, 1, 0}, 0.81f);
                chains[k] = Chain{link, Vec3{0, 0.9f, 0}};
            }
            y += 1.8f;
        }
        Body* sign = make_box(physics, 0.6f, -h, 9, -85, y + h, offset.z, texture, -0.0555556f);
        if (!sign) return;
        sign->ItemId = first_item + row;
        // Each row shifts the texture by 2.953125, and page 3's label_offset of 2 skips two rows'
        // worth.
        sign->TextureOffset = Vec3{-0.6f, h + 2.953125f * (row + label_offset), -9};
        // Signs weigh 0.03 times as much; the inverses are scaled by 33.333336, about 1/0.03, to
        // match.
        sign->Mass *= 0.03f;
        sign->Density *= 0.03f;
        sign->Inertia *= 0.03f;
        sign->InverseMass *= 33.333336f;
        sign->InverseInertia *= 33.333336f;
        sign->SoundId = 2;
        sign->SoundGain = 3.0f;
        float r1 = random_next(physics.Random);
        float r2 = random_next(physics.Random);
        // A small random push sets each sign swinging; both draws advance physics.Random.
        sign->Velocity = Vec3{(r2 + 1.0f) * -0.04f, r1 * 0.26f, 0};
        // y passes the sign's full height, so the next row's links start above it.
        y += 2.0f * h;
        sign->BreakThreshold = 15;
        for (int k = 0; k < 2; k++) {
            float z = k == 0 ? 7.0f : -7.0f;
            // Both chains attach at the sign's bottom at their own z and continue from its top at
            // the same z.
            add_chain_joint(physics, chains[k], sign, Vec3{0, -h, z}, Vec3{0, 1, 0}, 0.80999994f);
            chains[k] = Chain{sign, Vec3{0, h, z}};
        }
    }
}

void make_choice(World& world, InputStateRecord& input, int item) {
    switch (world.MenuPage) {
    case 0:
        switch (item) {
        case 1:
        case 2:
            // Items 1 and 2 choose one or two players and reset the score before the first bout.
            world.TwoPlayers = item == 2 ? 1 : 0;
            world.Bout.Score[0] = world.Bout.Score[1] = 0;
            start_bout(world);
            break;
        case 3:
            world.MenuPage = 1;
            build_menu(world, input);
            break;
        case 4:
            world.QuitRequested = 1;
            break;
        case 6:
            start_hidden_part(world);
            break;
        case 17:
            world.MenuPage = 3;
            build_menu(world, input);
            break;
        default:
            break;
        }
        break;
    // A break on any other page returns to page 0.
    default:
        world.MenuPage = 0;
        build_menu(world, input);
        break;
    }
    // Clears the fade's darkening at once, whatever was chosen.
    world.SceneColour = 0;
}

} // namespace

void build_menu(World& world, InputStateRecord& input) {
    PhysicsWorld& physics = world.Physics;
    // TickCount restarts for the new scene, and the pending click is dropped so it cannot throw in
    // the rebuilt menu.
    world.Bout.TickCount = 0;
    world.CursorShown = 1;
    input.ClickX = -1;
    world.Bout.GameState = Menu;
    build_arena(world, 0);
    world.ShadowLength = 80.0f;
    // Cleared after the arena is rebuilt, so only a sign broken in this menu counts.
    physics.BrokenItemId = 0;
    for (int i = -4; i <= 4; i++)
        make_static(*make_box(physics, 1, -25, 1, -80, 15, 7.0f * i, 1, 0.125f));
    Body* beam = make_box(physics, 4, -1.5f, 30, -80, 40, 0, 1, 0.125f);
    make_static(*beam);
    // Page 0 has both columns, page 1 only the four-sign column, page 3 only the single sign.
    switch (world.MenuPage) {
    case 0:
        build_column(world, beam, 0, 4);
        build_column(world, beam, 1, 1);
        break;
    case 1:
        build_column(world, beam, 0, 4);
        break;
    case 3:
        build_column(world, beam, 1, 1);
        break;
    default:
        break;
    }
    // Joints were appended straight into the array, so the links are rebuilt once all exist.
    rebuild_joint_links(physics);
}

bool click_may_throw(World& world) {
    // One throw per 60 ticks; a refused click does not restart the wait.
    if (world.ClickCooldown > 0) return false;
    world.ClickCooldown = 60;
    return true;
}

void menu_tick(World& world, InputStateRecord& input, uint8_t draw) {
    const PhysicsWorld& physics = world.Physics;
    // Too much debris rebuilds the menu on the page shown.
    if (physics.BodyCount > 200) build_menu(world, input);

    if (physics.BrokenItemId == 0) {
        world.MenuFade = 255;
    } else {
        // On page 1 the broken sign sets lighting cues: item 1 gives ShadowsCue 0 with 2 lights,
        // and items 2, 3 and 4 give ShadowsCue 1 with 2, 4 and 12 lights.
        if (world.MenuPage == 1) {
            world.ShadowsCue = 1;
            switch (physics.BrokenItemId) {
            case 1:
                world.ShadowsCue = 0;
                world.LightCountCue = 2;
                break;
            case 2:
                world.LightCountCue = 2;
                break;
            case 3:
                world.LightCountCue = 4;
                break;
            case 4:
                world.LightCountCue = 12;
                break;
            default:
                break;
            }
        }
        // Fading by 2 a tick from 255 takes 128 ticks; brightness is sqrt(256*fade) in each of
        // three colour bytes, so fade 64 gives 128.
        world.MenuFade -= 2;
        if (world.MenuFade > 0) {
            uint32_t b = static_cast<uint32_t>(std::sqrt(256.0 * world.MenuFade));
            world.SceneColour = b * 0x010101u;
        } else {
            make_choice(world, input, physics.BrokenItemId);
        }
    }

    world.ClickCooldown -= 1;
    if (input.ClickX != -1) {
        if (click_may_throw(world)) {
            Vec3 r = click_ray(world, input);
            Vec3 eye = world.View.Position;
            // k stretches the ray to the plane x = -84, so the target is where the click ray meets
            // it; cubes fly there from (-120, 10, 0).
            float k = (eye.x + 84.0f) / r.x;
            Vec3 target = vec3_sub(eye, vec3_scale(r, k));
            throw_cube(world.Physics, Vec3{-120, 10, 0}, target, 30, 2);
        }
        input.ClickX = -1;
    }

    // In the menu, Escape quits rather than going anywhere.
    if (input.EscapeRequested) world.QuitRequested = 1;

    if (!draw) return;
    if (world.MenuPage == 3) {
        draw_text(world, -0.85f, 0.4f, DocumentationText, 0xC0FFFFFFu);
        uint32_t c = world.SceneColour;
        // On the documentation page the scene dims: the second byte to three quarters, the first
        // and third to half.
        world.SceneColour = (((c & 0xFF00u) * 3 / 4) & 0xFF00u) | ((c / 2) & 0x7F007Fu);
    }
    draw_text(world, -0.2f, 0.6f, MenuTitle, 0xC08080FFu);
    draw_text(world, 0.27f, -0.5f, MenuMotto, 0xC0FFFFFFu);
    draw_text(world, -0.85f, -0.5f, MenuCredit, 0xC0FFFFFFu);
}

} // namespace bb
