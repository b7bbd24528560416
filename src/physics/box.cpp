/*
 * Makes box bodies in the next free world slot and launches thrown cubes built from them.
 */
#include "physics/box.h"

#include "physics/physics_world.h"

namespace bb {

Body* make_box(PhysicsWorld& world, float a, float b, float c, float px, float py, float pz,
               int texture_index, float texture_scale) {
    // NOTE: callers cope with null; a full world makes nothing rather than overrun.
    if (world.BodyCount >= MaxBodies) return nullptr;
    // The slot is counted only after a successful build, so a failure leaves BodyCount as it was.
    Body& body = world.Bodies[world.BodyCount];
    clear_body(body);
    Vec3 corners[8];
    for (int i = 0; i < 8; i++)
        corners[i] = Vec3{(i & 1) ? -a : a, (i & 2) ? b : -b, (i & 4) ? -c : c};
    if (!build_polyhedron(world, body, corners, 8, BoxFaceIndices, 30)) return nullptr;
    finish_body(body);
    body.Position = Vec3{px, py, pz};
    body.TextureIndex = texture_index;
    body.TextureScale = texture_scale;
    world.BodyCount++;
    return &body;
}

Body* throw_cube(PhysicsWorld& world, Vec3 from, Vec3 to, float flight, int texture) {
    Body* cube = make_box(world, 1.2f, -1.2f, 1.2f, from.x, from.y, from.z, texture, 0.125f);
    if (!cube) return nullptr; // a full world throws nothing
    scale_mass(*cube, 3);
    Vec3 d = vec3_sub(to, cube->Position);
    // For a constant acceleration Gravity, d.y = vT + Gravity T^2 / 2 holds when v = d.y / T -
    // Gravity T / 2, the y speed set here; x and z move d / T per tick.
    cube->Velocity = Vec3{d.x / flight, d.y / flight, d.z / flight};
    cube->Velocity.y -= Gravity * flight / 2.0f;
    cube->SoundId = 6;
    cube->SoundGain = 0.01f;
    cube->AngularVelocity = Vec3{0.1f, 0.1f, 0.1f};
    return cube;
}

} // namespace bb
