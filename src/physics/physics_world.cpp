/*
 * Sets up and resets a world's physics state and queues the sounds a tick asks for.
 * init_physics_world gives each of the two clipper scratch bodies empty geometry ranges inside the
 * world's scratch arrays. clear_physics_world resets counts and pool tops.
 */
#include "physics/physics_world.h"

#include <cstring>

namespace bb {

void init_physics_world(PhysicsWorld& world) {
    world.Random = initial_random_stream();
    world.RingCentre = Vec3{0.0f, 5.0f, 0.0f};
    world.RingOutside = 28.0f;
    for (int i = 0; i < 2; i++) {
        Body& holder = world.ClipScratch[i];
        clear_body(holder);
        // Begin equals end: the scratch geometry starts empty, with its room given by the
        // capacities below.
        holder.Vertices = holder.VerticesEnd = world.ScratchVertex[i];
        holder.FaceRefs = holder.FaceRefsEnd = world.ScratchFaceRef[i];
        holder.Faces = holder.FacesEnd = world.ScratchFace[i];
        holder.Edges = holder.EdgesEnd = world.ScratchEdge[i];
        holder.VertexCapacity = ScratchVertices;
        holder.FaceRefCapacity = ScratchFaceRefs;
        holder.FaceCapacity = ScratchFaces;
    }
}

void clear_physics_world(PhysicsWorld& world) {
    // Only the joints are zeroed; bodies, contacts and the pools are emptied by resetting their
    // counts, and the random stream and sounds are left unchanged.
    std::memset(world.Joints, 0, sizeof world.Joints);
    world.JointCount = 0;
    world.JointLinkCount = 0;
    world.BodyCount = 0;
    world.ContactCount = 0;
    world.PenetrationCount = 0;
    world.ContactCacheCount = 0;
    world.VertexTop = world.FaceRefTop = world.FaceTop = 0;
    world.DrivenJointCount = 0;
}

void queue_sound(PhysicsWorld& world, int effect, float frequency, float volume, int voice_id) {
    // A full queue drops the new sound without reporting it.
    if (world.SoundCount >= MaxSoundEvents) return;
    world.Sounds[world.SoundCount++] = SoundEvent{effect, frequency, volume, voice_id};
}
} // namespace bb
