/*
 * Runs one tick of a world: the debris cap, collision and solving, then the integration of every
 * body. integrate_body turns each awake body's orientation by its spin, keeps the orientation rows
 * orthonormal, moves the body by its velocity and adds gravity. Jointless bodies that stay slow
 * fall asleep.
 */
#include "physics/physics_step.h"

#include "physics/physics_world.h"
#include "physics/solver.h"

namespace bb {

void physics_step(PhysicsWorld& world) {
    // At most one body is removed per tick. Equal masses keep the first found, because the
    // comparison is strict.
    limit_debris(world);
    collide_and_solve(world);
    // Pieces made by breaks in this tick are integrated too.
    for (int i = 0; i < world.BodyCount; i++) integrate_body(world.Bodies[i]);
    world.HasStepped = 1;
}

void limit_debris(PhysicsWorld& world) {
    int loose = 0;
    Body* lightest = nullptr;
    for (int i = 0; i < world.BodyCount; i++) {
        Body& b = world.Bodies[i];
        if (b.Removed || b.Fixed || b.JointLinks) continue;
        loose++;
        if (!lightest || b.Mass < lightest->Mass) lightest = &b;
    }
    if (loose > MaxLooseBodies) lightest->Removed = 1;
}

void integrate_body(Body& b) {
    if (b.Removed || b.Fixed) return;
    if (!b.Asleep) {
        Mat3& o = b.Orientation;
        AxisTurn turn = axis_turn(b.AngularVelocity);
        Vec3 rows[3];
        for (int r = 0; r < 3; r++) {
            rows[r] = mat3_row(o, r);
            vec3_rotate_axis(rows[r], turn.Axis, turn.Cos, turn.Sin);
        }
        // Rows 0 and 1 are normalised, and row 2 and then row 1 are rebuilt by cross products.
        vec3_normalize(rows[0]);
        vec3_normalize(rows[1]);
        rows[2] = vec3_cross(rows[0], rows[1]);
        rows[1] = vec3_cross(rows[2], rows[0]);
        o = Mat3{{rows[0].x, rows[0].y, rows[0].z, rows[1].x, rows[1].y, rows[1].z, rows[2].x,
                  rows[2].y, rows[2].z}};
        // Velocity is per tick, so it is added as is.
        vec3_add_to(b.Position, b.Velocity);
        if (!b.JointLinks) {
            float motion = vec3_length_squared(b.Velocity) + vec3_length_squared(b.AngularVelocity);
            // Below 1/RestSpeedFactor (about 9e-6) the tick counts as rest; the 31st such tick
            // puts the body to sleep.
            if (motion * RestSpeedFactor < 1.0f) {
                if (++b.RestTicks > RestTicksToSleep) b.Asleep = 1;
            } else {
                b.RestTicks = 0;
            }
        }
        // Gravity is added after the move, so it shows in the next tick's motion.
        if (!b.Asleep) b.Velocity.y += Gravity;
    }
    // The impact peak fades by 6% a tick even while the body sleeps.
    b.ImpactPeak *= 0.94f;
}

} // namespace bb
