#include "physics/collide.h"

#include "physics/clip.h"
#include "physics/mass_properties.h"
#include "physics/physics_world.h"

namespace bb {

using namespace wide;

const float PenetrationStiffness = -0.05f * Gravity;

bool heap_push(PlaneHeap& heap, float key, int face) {
    if (heap.Count >= MaxHeapPlanes) return false;
    int i = heap.Count++;
    heap.Entries[i] = PlaneHeap::Entry{key, face};
    while (i > 0) {
        int parent = (i - 1) / 2;
        if (!(heap.Entries[parent].Key > heap.Entries[i].Key)) break;
        PlaneHeap::Entry t = heap.Entries[parent];
        heap.Entries[parent] = heap.Entries[i];
        heap.Entries[i] = t;
        i = parent;
    }
    return true;
}

int heap_pop(PlaneHeap& heap) {
    int result = heap.Entries[0].Face;
    if (heap.Count <= 1) {
        heap.Count = 0;
        return result;
    }
    heap.Entries[0] = heap.Entries[--heap.Count];
    int i = 0;
    for (;;) {
        int child = 2 * i + 1;
        if (child >= heap.Count) break;
        if (child + 1 < heap.Count && heap.Entries[child].Key > heap.Entries[child + 1].Key)
            child++;
        if (!(heap.Entries[child].Key < heap.Entries[i].Key)) break;
        PlaneHeap::Entry t = heap.Entries[child];
        heap.Entries[child] = heap.Entries[i];
        heap.Entries[i] = t;
        i = child;
    }
    return result;
}

// Bounding spheres of a list of bodies, a float array each, for testing one
// body against four at once: each lane computes (r_i + r_j)^2 >
// (dx^2 + dy^2) + dz^2, dx = x_i - x_j, in that order.
namespace {
struct SphereList {
    alignas(16) float X[MaxBodies + 4];
    alignas(16) float Y[MaxBodies + 4];
    alignas(16) float Z[MaxBodies + 4];
    alignas(16) float R[MaxBodies + 4];
    int16_t Index[MaxBodies + 4];
    int Count;
    void add(const Body& b, int index) {
        X[Count] = b.Position.x;
        Y[Count] = b.Position.y;
        Z[Count] = b.Position.z;
        R[Count] = b.Radius;
        Index[Count++] = static_cast<int16_t>(index);
    }
    // Fills the last row; those lanes are never read.
    void pad() {
        for (int k = Count; k < Count + 4; k++) X[k] = Y[k] = Z[k] = R[k] = 0.0f;
    }
};

// Bit k set when the body's sphere meets that of list entry from + k.
int spheres_meet_four(const Body& body, const SphereList& list, int from) {
    F4 dx = splat(body.Position.x) - load(list.X + from);
    F4 dy = splat(body.Position.y) - load(list.Y + from);
    F4 dz = splat(body.Position.z) - load(list.Z + from);
    F4 reach = splat(body.Radius) + load(list.R + from);
    F4 d2 = (dx * dx + dy * dy) + dz * dz;
    return sign_mask(cmp_gt(reach * reach, d2));
}
} // namespace

void detect_collisions(PhysicsWorld& world) {
    // The bodies still in the world, and those of them impulses can move, in
    // array order. A still body is tested only against movable ones: pairs of
    // two static bodies never meet. Removal, fixing and positions do not
    // change while the pairs are tested; waking does, so it is read as the
    // pair comes up.
    SphereList present, movable;
    present.Count = movable.Count = 0;
    for (int i = 0; i < world.BodyCount; i++) {
        const Body& b = world.Bodies[i];
        if (b.Removed) continue;
        present.add(b, i);
        if (!b.Fixed) movable.add(b, i);
    }
    present.pad();
    movable.pad();
    for (int p = 1; p < present.Count; p++) {
        int i = present.Index[p];
        Body& bi = world.Bodies[i];
        if (!bi.Fixed && !bi.Asleep) {
            for (int q = 0; q < p; q += 4) {
                int meet = spheres_meet_four(bi, present, q);
                for (int k = 0; k < 4 && q + k < p; k++)
                    if (meet >> k & 1) collide_pair(world, bi, world.Bodies[present.Index[q + k]]);
            }
        } else {
            for (int q = 0; q < movable.Count && movable.Index[q] < i; q += 4) {
                int meet = spheres_meet_four(bi, movable, q);
                for (int k = 0; k < 4 && q + k < movable.Count && movable.Index[q + k] < i; k++) {
                    Body& bj = world.Bodies[movable.Index[q + k]];
                    if (!bj.Asleep && (meet >> k & 1)) collide_pair(world, bi, bj);
                }
            }
        }
    }
}

// R = A B^T, which takes B's local directions to A's, held by columns: lane
// i of column j is R[i][j] = (A[i][0] B[j][0] + A[i][1] B[j][1]) + A[i][2] B[j][2].
namespace {
struct Turn {
    F4 Column[3];
};

// The rows of a matrix, a row to a register; the fourth lane is not used.
void mat3_rows(const Mat3& m, F4* rows) {
    rows[0] = loadu(&m.m[0]);
    rows[1] = loadu(&m.m[3]);
    rows[2] = shuffle<1, 2, 3, 0>(loadu(&m.m[5]));
}

Turn relative_turn(const Mat3& a, const Mat3& b) {
    F4 ar[4], br[3];
    mat3_rows(a, ar);
    ar[3] = zero();
    transpose(ar[0], ar[1], ar[2], ar[3]); // A's columns
    mat3_rows(b, br);
    Turn t;
    for (int j = 0; j < 3; j++) {
        F4 row = br[j];
        t.Column[j] = (ar[0] * broadcast<0>(row) + ar[1] * broadcast<1>(row)) +
                      ar[2] * broadcast<2>(row);
    }
    return t;
}

// mat3_mul_vec(R, v): lane i is (R[i][0] v.x + R[i][1] v.y) + R[i][2] v.z.
Vec3 turn_vec(const Turn& t, Vec3 v) {
    F4 r = (t.Column[0] * splat(v.x) + t.Column[1] * splat(v.y)) + t.Column[2] * splat(v.z);
    alignas(16) float out[4];
    store(out, r);
    return Vec3{out[0], out[1], out[2]};
}
} // namespace

// A's bounding sphere (centre c in B's frame) wholly outside a face plane of
// B, by a margin far beyond the float error of the clip's own test: then the
// cut by that face leaves nothing, whatever the cuts before it left, and the
// pair gives no contact, impulse or stamp; only the clip's scratch would
// differ. The margin is a thousandth of the sizes involved. Writes each
// face's plane key into keys, up to the four-face block of the one that
// parts them, and when none does, the first of the smallest key into first
// and whether none is a NaN into ordered.
//
// The keys and the first squared test are made four faces at a time: a face
// record starts with its Normal and Offset, read as one row. Each lane does
// the float arithmetic of the scalar test in its order; faces that pass it
// are tested on one by one, in order.
static bool sphere_outside_a_face(const Body& a, const Body& b, Vec3 c, float* keys, int& first,
                                  bool& ordered) {
    float reach = a.Radius;
    float size = vec3_length_squared(c);
    int faces = face_count(b);
    F4 cx = splat(c.x), cy = splat(c.y), cz = splat(c.z);
    F4 reach4 = splat(reach), widen = splat(1.001f);
    F4 size4 = splat(size);
    int nan = 0;
    F4 low = zero();
    for (int from = 0; from < faces; from += 4) {
        const BodyFace* f = b.Faces + from;
        int count = faces - from < 4 ? faces - from : 4;
        F4 r0 = loadu(&f[0].Normal.x);
        F4 r1 = count > 1 ? loadu(&f[1].Normal.x) : r0;
        F4 r2 = count > 2 ? loadu(&f[2].Normal.x) : r0;
        F4 r3 = count > 3 ? loadu(&f[3].Normal.x) : r0;
        transpose(r0, r1, r2, r3);
        // vec3_dot(Normal, c) - Offset
        F4 key = ((r0 * cx + r1 * cy) + r2 * cz) - r3;
        storeu(keys + from, key);
        // Lanes past the last face repeat the block's first key.
        low = from == 0 ? key : min(low, key);
        int lanes = (1 << count) - 1;
        nan |= sign_mask(cmp_unordered(key, key)) & lanes;
        // key < 0 and key^2 > |n|^2 reach^2 1.001
        F4 n2 = (r0 * r0 + r1 * r1) + r2 * r2;
        F4 needed4 = ((n2 * reach4) * reach4) * widen;
        int near = sign_mask(cmp_lt(key, zero()) & cmp_gt(key * key, needed4)) & lanes;
        if (near) {
            // The margin and the clearance, as the scalar test makes them:
            // -key - 1e-3 ((sqrt(n2 size) + sqrt(n2) reach) + |offset|).
            F4 offset = select(cmp_lt(r3, zero()), negate(r3), r3);
            F4 margin = splat(1e-3f) * ((sqrt(n2 * size4) + sqrt(n2) * reach4) + offset);
            F4 clear = negate(key) - margin;
            F4 parts = cmp_gt(clear, zero()) & cmp_gt(clear * clear, needed4);
            if (sign_mask(parts) & near) return true;
        }
    }
    ordered = nan == 0;
    first = 0;
    if (!ordered || faces == 0) return false;
    // Without NaNs the first of the smallest key, as a scan with < finds it,
    // is the first key equal to the least (signed zeros compare equal).
    low = min_of_lanes(low);
    for (int from = 0; from < faces; from += 4) {
        int count = faces - from < 4 ? faces - from : 4;
        int equal = sign_mask(cmp_eq(loadu(keys + from), low)) & ((1 << count) - 1);
        if (equal) {
            first = from + __builtin_ctz(equal);
            break;
        }
    }
    return false;
}

// No vertex strictly inside the plane, as clip_polyhedron tests them.
static bool keeps_nothing(const Body& b, Vec3 n, float d) {
    for (const BodyVertex* v = b.Vertices; v < b.VerticesEnd; v += 4) {
        int count = b.VerticesEnd - v < 4 ? static_cast<int>(b.VerticesEnd - v) : 4;
        if (inside_of_four(v, count, n, d)) return false;
    }
    return true;
}

// Every vertex strictly inside the plane, as clip_polyhedron tests them.
static bool keeps_everything(const Body& b, Vec3 n, float d) {
    for (const BodyVertex* v = b.Vertices; v < b.VerticesEnd; v += 4) {
        int count = b.VerticesEnd - v < 4 ? static_cast<int>(b.VerticesEnd - v) : 4;
        if (inside_of_four(v, count, n, d) != (1 << count) - 1) return false;
    }
    return true;
}

static void stamp_ground(const PhysicsWorld& world, Body& touched, Vec3 centre) {
    touched.LastGroundTick = world.Tick;
    Vec3 off = vec3_sub(centre, world.RingCentre);
    float limit = world.RingOutside;
    if (vec3_length_squared(off) > limit * limit) touched.LastOutsideTick = world.Tick;
}

void collide_pair(PhysicsWorld& world, Body& a, Body& b) {
    for (JointLink* l = a.JointLinks; l; l = l->Next)
        if (l->Other == &b) return;

    // NOTE: a shape of more faces than the heap holds cannot be tested exactly.
    int faces = face_count(b);
    if (faces > MaxHeapPlanes) return;
    Vec3 c = mat3_mul_vec(b.Orientation, vec3_sub(a.Position, b.Position));
    float keys[MaxHeapPlanes];
    // The heap's first plane is the first pushed of the smallest key (a key
    // moves up only past a strictly greater one). Most pairs whose spheres
    // meet are parted by it: its cut of A, the first one made, keeps nothing.
    // (A NaN key would stay where it was pushed: such pairs take the heap.)
    int first;
    bool ordered;
    if (sphere_outside_a_face(a, b, c, keys, first, ordered)) return;
    Turn r = relative_turn(a.Orientation, b.Orientation);
    if (faces > 0 && ordered && keeps_nothing(a, turn_vec(r, b.Faces[first].Normal), -keys[first]))
        return;
    // With no NaN and no two keys equal the heap gives the planes in the
    // order of their keys: a few are sorted instead.
    constexpr int MaxSortedPlanes = 16;
    int sorted[MaxSortedPlanes];
    bool use_sorted = ordered && faces <= MaxSortedPlanes;
    PlaneHeap heap;
    heap.Count = 0;
    if (use_sorted) {
        for (int f = 0; f < faces; f++) {
            int at = f;
            for (; at > 0 && keys[f] < keys[sorted[at - 1]]; at--) sorted[at] = sorted[at - 1];
            sorted[at] = f;
        }
        for (int i = 1; i < faces && use_sorted; i++)
            use_sorted = !(keys[sorted[i]] == keys[sorted[i - 1]]);
    }
    if (!use_sorted)
        for (int f = 0; f < faces; f++) heap_push(heap, keys[f], f);

    Body* source = &a;
    int next = 0;
    for (int taken = 0;; taken++) {
        int face;
        if (use_sorted) {
            if (taken == faces) break;
            face = sorted[taken];
        } else {
            if (heap.Count == 0) break;
            face = heap_pop(heap);
        }
        float key = keys[face];
        Vec3 normal = turn_vec(r, b.Faces[face].Normal);
        // A plane that cuts nothing off a clip's result would copy it
        // unchanged: a clip lays out its vertices in the order its faces
        // first reach them, and a copy made in that order is the same list.
        // (Body A's own list may be in another order, so its cut is made.)
        if (source != &a && keeps_everything(*source, normal, -key)) continue;
        Body& destination = world.ClipScratch[next];
        // Only the overlap's normal is wanted of its faces' planes: made once, at the end.
        clip_polyhedron(destination, *source, normal, -key, false);
        if (destination.Faces == destination.FacesEnd) return;
        source = &destination;
        next ^= 1;
    }
    const Body& overlap = *source;
    MassProperties mp = mass_properties_of(overlap);

    Vec3 q = mat3_transpose_mul_vec(mp.FaceAreaSum, a.Orientation);
    if (vec3_length_squared(q) < 1e-20f) return;
    vec3_normalize(q);

    const ContactCacheEntry* cache = nullptr;
    for (const ContactCacheEntry* e = a.ContactCache; e; e = e->Next)
        if (e->Other == &b) {
            cache = e;
            break;
        }
    int cached = cache ? cache->Count : 0;
    int used = 0;
    int passes =
        a.ContactIterations > b.ContactIterations ? a.ContactIterations : b.ContactIterations;
    Vec3 normal = vec3_negate(q);
    // body_to_world with x, y and z a lane each: Position + ((row0 x + row1 y) + row2 z).
    F4 rows[3];
    mat3_rows(a.Orientation, rows);
    F4 origin(a.Position.x, a.Position.y, a.Position.z, 0.0f);
    for (const BodyVertex* v = overlap.Vertices; v != overlap.VerticesEnd; v++) {
        if (!v->OnCut) continue;
        if (world.ContactCount >= MaxContacts) {
            world.DroppedContacts++;
            continue;
        }
        Contact& ct = world.Contacts[world.ContactCount++];
        F4 point = origin + ((rows[0] * splat(v->Position.x) + rows[1] * splat(v->Position.y)) +
                             rows[2] * splat(v->Position.z));
        alignas(16) float lanes[4];
        store(lanes, point);
        ct.Point = Vec3{lanes[0], lanes[1], lanes[2]};
        ct.Normal = normal;
        ct.BodyA = &a;
        ct.BodyB = &b;
        ct.PassesLeft = passes;
        if (used < cached) {
            ct.Impulse = cache->Impulses[used++];
            ct.WarmStarted = 1;
        } else {
            ct.Impulse = Vec3{0, 0, 0};
            ct.WarmStarted = 0;
        }
    }

    if (!(mp.Volume > 1e-9f)) return;
    Vec3 g = body_to_world(a, mp.Centroid);
    float s = mp.Volume / (a.InverseMass + b.InverseMass) * PenetrationStiffness;
    if (world.PenetrationCount < MaxPenetrations)
        world.Penetrations[world.PenetrationCount++] =
            PenetrationImpulse{g, vec3_scale(q, s), &a, &b};
    else
        world.DroppedContacts++;
    if (!b.JointLinks) stamp_ground(world, a, g);
    if (!a.JointLinks) stamp_ground(world, b, g);
    a.LastContactTick = world.Tick;
    b.LastContactTick = world.Tick;
    if (!b.Fixed) a.RestTicks = 0;
    if (!a.Fixed) b.RestTicks = 0;
    a.Asleep = 0;
    b.Asleep = 0;
}

} // namespace bb
