// Everything the physics of one world reads and writes in a tick: bodies and
// their geometry, joints, contacts and their cache, the random stream, and
// the sounds the tick asks for. Worlds share nothing, so several can step on
// several threads, and one can be saved and restored exactly.
#pragma once

#include "math/random_stream.h"
#include "physics/body.h"
#include "physics/collide.h"
#include "physics/joint.h"
#include "physics/solver_body.h"

#include <cstdint>

namespace bb {

// Change of every awake body's Velocity.y per tick (98 units/s^2 at 100 ticks/s).
constexpr float Gravity = -0.0098f;

// A sound a tick asks for; the audio side plays it after the tick.
struct SoundEvent {
    int32_t Effect;  // 0..6
    float Frequency; // factor on the effect's own rate
    float Volume;    // linear; 1 is full level
    int32_t VoiceId; // 0, or a voice whose previous sound this one cuts
};
// Far more than a tick asks for: the mixer plays at most 120 of an effect at once.
constexpr int MaxSoundEvents = 1024;

// A joint the solver drives towards a wanted pose in each of its passes.
struct DrivenJoint {
    bb::Joint* Joint;
    const JointDrive* Drive;
    Vec3 Turn;    // the pose part of the drive, made once a tick before the passes
    float Factor; // its torque per unit of turn, made then too
};
constexpr int MaxDrivenJoints = 64;

// Room of the geometry pool, in entries. Boxes take 8, 24, 6 and 24; a
// fracture piece asks for a piece's room and gives back what it does not use.
constexpr int PoolVertices = 32768, PoolFaceRefs = 131072, PoolFaces = 32768;

struct PhysicsWorld {
    // The small state comes first; a world's snapshot copies it whole. The
    // arrays from Bodies on are copied as far as they are used.
    int32_t BodyCount;
    int32_t JointCount;
    int32_t JointLinkCount;
    int32_t ContactCount;
    int32_t PenetrationCount;
    int32_t ContactCacheCount;
    int32_t DroppedContacts; // contacts and penetration impulses that did not fit this tick
    int32_t VertexTop, FaceRefTop,
        FaceTop;     // used part of the geometry pool (edges follow face refs)
    int32_t Tick;    // stamped into the bodies' touch ticks
    Vec3 RingCentre; // overlaps centred further than RingOutside from it are outside
    float RingOutside;
    int32_t BrokenItemId; // the ItemId of the first broken body that had one
    uint8_t HasStepped;   // 0 until the first step of the world ends
    int32_t EmptyPieces;  // fracture cells that came out empty, this tick
    RandomStreamState Random;
    SoundEvent Sounds[MaxSoundEvents]; // this tick's, in order
    int32_t SoundCount;
    int32_t DrivenJointCount;
    DrivenJoint DrivenJoints[MaxDrivenJoints];

    Body Bodies[MaxBodies];
    Joint Joints[MaxJoints];
    JointLink JointLinkPool[MaxJointLinks];
    Contact Contacts[MaxContacts];
    PenetrationImpulse Penetrations[MaxPenetrations];
    ContactCacheEntry ContactCachePool[MaxContactCacheEntries];
    BodyVertex PoolVertex[PoolVertices];
    BodyFaceRef PoolFaceRef[PoolFaceRefs];
    BodyFace PoolFace[PoolFaces];
    BodyEdge PoolEdge[PoolFaceRefs];

    // Working room of the clipper: never saved, never read across ticks.
    Body ClipScratch[2];
    BodyVertex ScratchVertex[2][ScratchVertices];
    BodyFaceRef ScratchFaceRef[2][ScratchFaceRefs];
    BodyFace ScratchFace[2][ScratchFaces];
    BodyEdge ScratchEdge[2][ScratchFaceRefs];

    // Working room of the solver: never saved, made again every tick before
    // its passes.
    SolverBody SolverBodies[MaxBodies];     // the bodies' motion during the passes
    SolverJoint SolverJointRows[MaxJoints]; // in wave order (wave_order.h)
    ContactChunk SolverChunks[MaxContacts]; // in wave order
    ContactStep SolverSteps[MaxContacts];
    int32_t SolverChunkCount;
    int16_t SolverLiveChunks[MaxContacts]; // the chunks with passes left, in order
    int32_t SolverLiveChunkCount;
    SolverDrive SolverDrives[MaxDrivenJoints]; // in wave order
    int16_t SolverJoints[MaxJoints]; // the joints whose bodies are both in the world, in order
    int32_t SolverJointCount;
};

// Empty world: no bodies, the random stream as a program starts it, the
// clipper's room in place. The world must be zeroed (value-initialised) first.
void init_physics_world(PhysicsWorld& world);
// No bodies, joints or contacts; the geometry pool starts over.
void clear_physics_world(PhysicsWorld& world);
// Asks for a sound after the tick; beyond the room of a tick it is dropped.
void queue_sound(PhysicsWorld& world, int effect, float frequency, float volume, int voice_id);

} // namespace bb
