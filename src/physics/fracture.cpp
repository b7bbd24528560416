/*
 * Breaks a body into convex pieces. break_body turns the impact point into x's local frame, draws
 * seeds around it and passes them to split_body. split_body cuts one Voronoi cell per seed by
 * clipping x with the bisecting plane against every other seed. Each non-empty cell becomes a new
 * body in the next free slot, taking x's motion, texture, sound and the joint ends nearest its
 * seed; x is then removed.
 */
#include "physics/fracture.h"

#include "physics/clip.h"
#include "physics/physics_world.h"

#include <cmath>

namespace bb {

constexpr int SeedCount = 5;

// Draws up to five seeds inside x around local point p; returns how many.
static int scatter_seeds(RandomStreamState& random, const Body& x, Vec3 p, Vec3* seeds) {
    int accepted = 0;
    // Candidates lie in a cube of half-side 0.3 radius around p, and those outside x are dropped,
    // so fewer than five seeds, or none, may come back.
    float spread = 0.3f * x.Radius;
    for (int draw = 0; draw < MaxSeedDraws && accepted < SeedCount; draw++) {
        float r1 = random_next(random), r2 = random_next(random), r3 = random_next(random);
        Vec3 offset = {2.0f * r3 - 1.0f, 2.0f * r2 - 1.0f, 2.0f * r1 - 1.0f};
        Vec3 candidate = vec3_add(p, vec3_scale(offset, spread));
        if (point_inside(x, candidate)) seeds[accepted++] = candidate;
    }
    return accepted;
}

// Cuts the cell of seed k out of x, the last clip into the piece's own slot.
static void cut_cell(PhysicsWorld& world, Body& x, const Vec3* seeds, int seed_count, int k,
                     Body& piece) {
    Body* source = &x;
    int clips = seed_count - 1;
    int done = 0, scratch = 0;
    // The zero normal with d = -1 makes the test 0 > -1, which holds for every vertex.
    if (clips == 0) {
        // A lone seed's cell is the whole body: one clip that keeps everything.
        clip_polyhedron(piece, x, Vec3{0, 0, 0}, -1.0f);
        return;
    }
    for (int i = 0; i < seed_count; i++) {
        if (i == k) continue;
        // n points from seed i to seed k, and d puts the plane through their midpoint, so the kept
        // side n . x > d is the half nearer seed k; for example, seeds (2,0,0) as k and (0,0,0)
        // give n = (2,0,0) and d = 2, keeping x > 1.
        Vec3 n = vec3_sub(seeds[k], seeds[i]);
        float d = vec3_dot(n, vec3_scale(vec3_add(seeds[k], seeds[i]), 0.5f));
        // Clips before the last alternate between the two scratch bodies, so a clip never writes
        // the body it reads.
        Body& destination = ++done == clips ? piece : world.ClipScratch[scratch];
        clip_polyhedron(destination, *source, n, d);
        // One empty cut means an empty cell, so the piece is cleared and split_body sees no faces.
        if (destination.Faces == destination.FacesEnd) {
            piece.VerticesEnd = piece.Vertices;
            piece.FaceRefsEnd = piece.FaceRefs;
            piece.FacesEnd = piece.Faces;
            return;
        }
        source = &destination;
        scratch ^= 1;
    }
}

void break_body(PhysicsWorld& world, Body& x, Vec3 m) {
    if (x.Removed) return;
    Vec3 p = mat3_mul_vec(x.Orientation, vec3_sub(m, x.Position));
    queue_sound(world, 1, float_pow_minus_quarter(x.Volume / 140.0f), 0.25f, 0);
    if (world.BrokenItemId == 0) world.BrokenItemId = x.ItemId;

    Vec3 seeds[SeedCount];
    int seed_count = scatter_seeds(world.Random, x, p, seeds);
    split_body(world, x, seeds, seed_count);
}

void split_body(PhysicsWorld& world, Body& x, const Vec3* seeds, int seed_count) {
    for (int k = 0; k < seed_count; k++) {
        if (world.BodyCount >= MaxBodies) break;
        Body& piece = world.Bodies[world.BodyCount];
        clear_body(piece);
        allocate_polyhedron(world, piece, PieceVertices, PieceFaceRefs, PieceFaces);
        cut_cell(world, x, seeds, seed_count, k, piece);
        // The empty piece's slot is not counted, so the next seed reuses it.
        if (piece.Faces == piece.FacesEnd) {
            trim_polyhedron(world, piece);
            world.EmptyPieces++;
            continue;
        }
        piece.TextureIndex = x.TextureIndex;
        piece.TextureScale = x.TextureScale;
        finish_body(piece);
        recentre_body(piece, -1);
        Vec3 c = piece.Centroid;
        // The centroid, in x's frame, is moved one percent farther from x's origin before going to
        // world coordinates, which spreads the pieces slightly apart.
        piece.Position =
            vec3_add(x.Position, mat3_transpose_mul_vec(vec3_scale(c, 1.01f), x.Orientation));
        finish_body(piece);
        scale_mass(piece, x.Density);
        piece.Velocity = x.Velocity;
        piece.AngularVelocity = x.AngularVelocity;
        piece.Orientation = x.Orientation;
        piece.ContactCache = nullptr;
        // Shifting the texture offset by the same centroid keeps the texture where it lay on x.
        piece.TextureOffset = vec3_add(x.TextureOffset, c);
        piece.SoundId = x.SoundId;
        piece.SoundGain = x.SoundGain;
        if (world.HasStepped) piece.BreakThreshold = x.BreakThreshold * 3.0f;
        trim_polyhedron(world, piece);
        for (int j = 0; j < world.JointCount; j++) {
            Joint& joint = world.Joints[j];
            for (int end = 0; end < 2; end++) {
                Body*& body = end == 0 ? joint.BodyA : joint.BodyB;
                Vec3& anchor = end == 0 ? joint.AnchorA : joint.AnchorB;
                if (body != &x) continue;
                // Each joint end still on x goes to the piece whose seed is nearest its anchor,
                // the lower seed on a tie, with the anchor shifted by that piece's centroid; once
                // moved, it no longer names x.
                int nearest = 0;
                float best = vec3_length_squared(vec3_sub(anchor, seeds[0]));
                for (int s = 1; s < seed_count; s++) {
                    float d2 = vec3_length_squared(vec3_sub(anchor, seeds[s]));
                    if (d2 < best) {
                        best = d2;
                        nearest = s;
                    }
                }
                if (nearest == k) {
                    body = &piece;
                    anchor = vec3_sub(anchor, c);
                }
            }
        }
        world.BodyCount++;
    }
    // x is removed even when slots ran out or no seed was drawn.
    x.Removed = 1;
}

} // namespace bb
