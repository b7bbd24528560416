#include "game/world.h"

#include <cstddef>
#include <cstring>
#include <type_traits>

namespace bb {

static_assert(std::is_trivially_copyable_v<World>, "a world is copied by its bytes");

std::unique_ptr<World> new_world() {
    // make_unique value-initialises: every field starts at zero.
    auto world = std::make_unique<World>();
    reset_world(*world);
    return world;
}

void reset_world(World& world) {
    std::memset(static_cast<void*>(&world), 0, sizeof world);
    init_physics_world(world.Physics);
    clear_tick_events(world);
    world.MenuFade = 255;
    world.ShadowLength = 40.0f;
    world.CursorShown = 1;
    mat3_identity(world.View.Matrix);
}

void clear_tick_events(World& world) {
    world.Physics.SoundCount = 0;
    world.Physics.EmptyPieces = 0;
    world.Bout.MusicCue = -1;
    world.LightCountCue = 0;
    world.ShadowsCue = -1;
}

void draw_text(World& world, float x, float y, const char* text, uint32_t colour) {
    TextFrame frame = {world.View.Matrix, world.View.Position, world.Bout.TickCount};
    draw_text(world.Texts, frame, x, y, text, colour);
}

namespace {

const unsigned char* bytes_of(const void* p) {
    return static_cast<const unsigned char*>(p);
}

size_t span(const void* from, const void* to) {
    return static_cast<size_t>(bytes_of(to) - bytes_of(from));
}

// The parts of a world a snapshot holds, in order: the head of the world up
// to the text vertices, the text vertices in use, the head of the physics up
// to the bodies, each physics array as far as it is used, then (with_images)
// the planner's images in use. W is World or const World.
template <typename W, typename Visit>
void visit_parts(W& world, bool with_images, Visit&& visit) {
    auto& p = world.Physics;
    visit(&world, span(&world, world.Texts.Vertices));
    visit(world.Texts.Vertices, sizeof(TextVertex) * static_cast<size_t>(world.Texts.Count));
    visit(&p, span(&p, p.Bodies));
    visit(p.Bodies, sizeof(Body) * static_cast<size_t>(p.BodyCount));
    visit(p.Joints, sizeof(Joint) * static_cast<size_t>(p.JointCount));
    visit(p.JointLinkPool, sizeof(JointLink) * static_cast<size_t>(p.JointLinkCount));
    visit(p.Contacts, sizeof(Contact) * static_cast<size_t>(p.ContactCount));
    visit(p.Penetrations, sizeof(PenetrationImpulse) * static_cast<size_t>(p.PenetrationCount));
    visit(p.ContactCachePool, sizeof(ContactCacheEntry) * static_cast<size_t>(p.ContactCacheCount));
    visit(p.PoolVertex, sizeof(BodyVertex) * static_cast<size_t>(p.VertexTop));
    visit(p.PoolFaceRef, sizeof(BodyFaceRef) * static_cast<size_t>(p.FaceRefTop));
    visit(p.PoolFace, sizeof(BodyFace) * static_cast<size_t>(p.FaceTop));
    visit(p.PoolEdge, sizeof(BodyEdge) * static_cast<size_t>(p.FaceRefTop));
    if (!with_images) return;
    for (int k = 0; k < 2; k++)
        for (int i = 0; i < PlanImageCount; i++)
            visit(world.PlanImages[k][i], static_cast<size_t>(world.Planners[k].ImageBytes[i]));
}

// Where the parts start must follow the order above, the heads must come
// before everything a part copies by count, and nothing may follow the
// physics but the clipper's and the solver's working room.
static_assert(offsetof(World, Planners) < offsetof(World, Texts));
static_assert(offsetof(World, Texts) < offsetof(World, Physics));
static_assert(offsetof(World, Physics) < offsetof(World, PlanImages));
static_assert(offsetof(TextQueueState, Vertices) + sizeof(TextQueueState::Vertices) ==
              sizeof(TextQueueState));
static_assert(offsetof(PhysicsWorld, DrivenJoints) < offsetof(PhysicsWorld, Bodies));
static_assert(offsetof(PhysicsWorld, Bodies) < offsetof(PhysicsWorld, Joints));
static_assert(offsetof(PhysicsWorld, PoolEdge) < offsetof(PhysicsWorld, ClipScratch));

template <typename T> void rebase(T*& p, ptrdiff_t delta) {
    if (p)
        p = reinterpret_cast<T*>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(delta));
}

// Moves every pointer into a world's own storage by delta bytes: the copy of
// a world at another address points into itself, never into the original.
void rebase_world(World& world, ptrdiff_t delta) {
    for (Wrestler& w : world.Bout.Wrestlers) {
        for (Body*& b : w.FigureBodies) rebase(b, delta);
        for (Joint*& j : w.FigureJoints) rebase(j, delta);
    }
    PhysicsWorld& p = world.Physics;
    for (int i = 0; i < p.DrivenJointCount; i++) {
        rebase(p.DrivenJoints[i].Joint, delta);
        rebase(p.DrivenJoints[i].Drive, delta);
    }
    for (int i = 0; i < p.BodyCount; i++) {
        Body& b = p.Bodies[i];
        rebase(b.Vertices, delta);
        rebase(b.VerticesEnd, delta);
        rebase(b.FaceRefs, delta);
        rebase(b.FaceRefsEnd, delta);
        rebase(b.Faces, delta);
        rebase(b.FacesEnd, delta);
        rebase(b.Edges, delta);
        rebase(b.EdgesEnd, delta);
        rebase(b.ContactCache, delta);
        rebase(b.JointLinks, delta);
    }
    for (int i = 0; i < p.FaceRefTop; i++) rebase(p.PoolFaceRef[i].Vertex, delta);
    for (int i = 0; i < p.FaceTop; i++) rebase(p.PoolFace[i].Refs, delta);
    for (int i = 0; i < p.FaceRefTop; i++) {
        rebase(p.PoolEdge[i].FaceA, delta);
        rebase(p.PoolEdge[i].FaceB, delta);
    }
    for (int i = 0; i < p.JointCount; i++) {
        rebase(p.Joints[i].BodyA, delta);
        rebase(p.Joints[i].BodyB, delta);
    }
    for (int i = 0; i < p.JointLinkCount; i++) {
        rebase(p.JointLinkPool[i].Next, delta);
        rebase(p.JointLinkPool[i].Joint, delta);
        rebase(p.JointLinkPool[i].Other, delta);
    }
    for (int i = 0; i < p.ContactCount; i++) {
        rebase(p.Contacts[i].BodyA, delta);
        rebase(p.Contacts[i].BodyB, delta);
    }
    for (int i = 0; i < p.PenetrationCount; i++) {
        rebase(p.Penetrations[i].BodyA, delta);
        rebase(p.Penetrations[i].BodyB, delta);
    }
    for (int i = 0; i < p.ContactCacheCount; i++) {
        rebase(p.ContactCachePool[i].Other, delta);
        rebase(p.ContactCachePool[i].Next, delta);
    }
}

} // namespace

namespace {

size_t image_bytes(const World& world, bool with_images) {
    size_t total = 0;
    visit_parts(world, with_images, [&](const void*, size_t n) { total += n; });
    return total;
}

void write_image(const World& world, bool with_images, unsigned char* out) {
    visit_parts(world, with_images, [&](const void* from, size_t n) {
        std::memcpy(out, from, n);
        out += n;
    });
}

void read_image(World& world, bool with_images, const unsigned char* in, uint64_t source) {
    // The heads come first and carry the counts the later parts are read by.
    visit_parts(world, with_images, [&](void* to, size_t n) {
        std::memcpy(to, in, n);
        in += n;
    });
    ptrdiff_t delta = static_cast<ptrdiff_t>(reinterpret_cast<uintptr_t>(&world) - source);
    if (delta != 0) rebase_world(world, delta);
}

} // namespace

size_t world_image_bytes(const World& world) {
    return image_bytes(world, false);
}

void write_world_image(const World& world, unsigned char* out) {
    write_image(world, false, out);
}

void read_world_image(World& world, const unsigned char* in, uint64_t source) {
    read_image(world, false, in, source);
}

void save_world(const World& world, WorldSnapshot& snapshot) {
    snapshot.Bytes.resize(image_bytes(world, true));
    write_image(world, true, snapshot.Bytes.data());
    snapshot.Source = &world;
}

void restore_world(World& world, const WorldSnapshot& snapshot) {
    if (snapshot.Bytes.empty()) return;
    read_image(world, true, snapshot.Bytes.data(), reinterpret_cast<uintptr_t>(snapshot.Source));
}

void copy_world(World& to, const World& from) {
    if (&to == &from) return;
    // The heads are copied first, so the counts that size the later parts
    // are the source's on both sides.
    const unsigned char* base = bytes_of(&from);
    visit_parts(to, true, [&](void* part, size_t n) {
        size_t offset = span(&to, part);
        std::memcpy(part, base + offset, n);
    });
    rebase_world(to, reinterpret_cast<const unsigned char*>(&to) - base);
}

namespace {

struct Hasher {
    uint64_t Value = 14695981039346656037ull;
    void add(const void* p, size_t n) {
        const unsigned char* b = bytes_of(p);
        for (size_t i = 0; i < n; i++) {
            Value ^= b[i];
            Value *= 1099511628211ull;
        }
    }
    template <typename T> void add(const T& v) {
        add(&v, sizeof v);
    }
};

} // namespace

uint64_t world_hash(const World& world) {
    Hasher h;
    const PhysicsWorld& p = world.Physics;
    h.add(p.BodyCount);
    for (int i = 0; i < p.BodyCount; i++) {
        const Body& b = p.Bodies[i];
        h.add(b.Position);
        h.add(b.Orientation);
        h.add(b.Velocity);
        h.add(b.AngularVelocity);
        h.add(b.Removed);
        h.add(b.Asleep);
        h.add(b.LastContactTick);
        h.add(b.LastGroundTick);
        h.add(b.LastOutsideTick);
    }
    h.add(p.Random);
    const BoutState& bout = world.Bout;
    h.add(bout.GameState);
    h.add(bout.TickCount);
    h.add(bout.Score);
    h.add(bout.LastWinner);
    h.add(bout.BoutStartTick);
    h.add(bout.ResultTicks);
    for (int k = 0; k < bout.WrestlerCount; k++) {
        const Wrestler& w = bout.Wrestlers[k];
        h.add(w.Phase);
        h.add(w.PhaseTicks);
        h.add(w.Gait);
        h.add(w.GaitTicks);
        h.add(w.ArmAction);
        h.add(w.Crouch);
        h.add(w.WalkDrive);
        h.add(w.Drives);
        h.add(w.Urge);
        h.add(w.Level);
        h.add(w.LevelCommand);
        h.add(w.LevelTicks);
    }
    // The plan images stand in by the hash of the world each was taken from;
    // where they lie in memory is no part of the state.
    for (const PlannerState& s : world.Planners) {
        h.add(s.Stage);
        h.add(s.Candidate);
        h.add(s.Played);
        h.add(s.Best);
        h.add(s.BestScore);
        h.add(s.Plan);
        h.add(s.PlanTick);
        h.add(s.ImageBytes);
        h.add(s.ImageHash);
    }
    h.add(world.View.State);
    return h.Value;
}

} // namespace bb
