#include "physics/body.h"

#include "math/lanes.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include "physics/physics_world.h"
#include "physics/world.h"

#include <cstdio>
#include <cstring>

namespace bb {

void clear_body(Body& body) {
    std::memset(&body, 0, sizeof body);
}

void init_physics_world(PhysicsWorld& world) {
    world.Random = initial_random_stream();
    world.RingCentre = Vec3{0.0f, 5.0f, 0.0f};
    world.RingOutside = 28.0f;
    for (int i = 0; i < 2; i++) {
        Body& holder = world.ClipScratch[i];
        clear_body(holder);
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
    if (world.SoundCount >= MaxSoundEvents) return;
    world.Sounds[world.SoundCount++] = SoundEvent{effect, frequency, volume, voice_id};
}

void allocate_polyhedron(PhysicsWorld& world, Body& body, int vertices, int face_refs, int faces) {
    // A full pool gives what room is left; writers check the capacity, and
    // a shape that does not fit comes out empty.
    int v = vertices < PoolVertices - world.VertexTop ? vertices : PoolVertices - world.VertexTop;
    int r =
        face_refs < PoolFaceRefs - world.FaceRefTop ? face_refs : PoolFaceRefs - world.FaceRefTop;
    int f = faces < PoolFaces - world.FaceTop ? faces : PoolFaces - world.FaceTop;
    body.Vertices = body.VerticesEnd = world.PoolVertex + world.VertexTop;
    body.FaceRefs = body.FaceRefsEnd = world.PoolFaceRef + world.FaceRefTop;
    body.Faces = body.FacesEnd = world.PoolFace + world.FaceTop;
    body.Edges = body.EdgesEnd = world.PoolEdge + world.FaceRefTop;
    body.VertexCapacity = v;
    body.FaceRefCapacity = r;
    body.FaceCapacity = f;
    world.VertexTop += v;
    world.FaceRefTop += r;
    world.FaceTop += f;
}

void trim_polyhedron(PhysicsWorld& world, Body& body) {
    // Only the pool's last shape can give room back.
    if (body.Vertices + body.VertexCapacity != world.PoolVertex + world.VertexTop ||
        body.FaceRefs + body.FaceRefCapacity != world.PoolFaceRef + world.FaceRefTop ||
        body.Faces + body.FaceCapacity != world.PoolFace + world.FaceTop)
        return;
    body.VertexCapacity = vertex_count(body);
    body.FaceRefCapacity = face_ref_count(body);
    body.FaceCapacity = face_count(body);
    world.VertexTop = static_cast<int32_t>(body.Vertices - world.PoolVertex) + body.VertexCapacity;
    world.FaceRefTop =
        static_cast<int32_t>(body.FaceRefs - world.PoolFaceRef) + body.FaceRefCapacity;
    world.FaceTop = static_cast<int32_t>(body.Faces - world.PoolFace) + body.FaceCapacity;
}

bool build_polyhedron(PhysicsWorld& world, Body& body, const Vec3* points, int point_count,
                      const int* indices, int index_count) {
    int faces = 0;
    for (int i = 0; i < index_count; i++) {
        if (indices[i] < 0)
            faces++;
        else if (indices[i] >= point_count) {
            allocate_polyhedron(world, body, 0, 0, 0);
            return false;
        }
    }
    allocate_polyhedron(world, body, point_count, index_count, faces);
    if (body.VertexCapacity < point_count || body.FaceRefCapacity < index_count ||
        body.FaceCapacity < faces) {
        trim_polyhedron(world, body);
        return false;
    }
    for (int i = 0; i < point_count; i++) body.Vertices[i] = BodyVertex{points[i], 0, 0, -1};
    body.VerticesEnd = body.Vertices + point_count;

    BodyFaceRef* ref = body.FaceRefs;
    BodyFaceRef* face_start = ref;
    BodyFace* face = body.Faces;
    for (int i = 0; i < index_count; i++) {
        int index = indices[i];
        if (index >= 0) {
            *ref++ = BodyFaceRef{&body.Vertices[index], index};
            continue;
        }
        *face = BodyFace{};
        face->Refs = face_start;
        face->Count = static_cast<int32_t>(ref - face_start);
        face->Weight = 1.0f;
        face->Tag = 1;
        compute_face_plane(*face);
        face++;
        face_start = ref;
    }
    // Corners after the last closing entry belong to no face.
    body.FaceRefsEnd = face_start;
    body.FacesEnd = face;
    return true;
}

// n += (v_i - v0) x (v_(i-1) - v0) over the fan, with x, y and z a lane each
// (the fourth lane zero): every lane does the float arithmetic of vec3_sub,
// vec3_cross and vec3_add_to in their order. Each difference serves as the
// next one's b.
static inline __m128 face_normal_lanes(const BodyFace& face) {
    if (face.Count < 3) return _mm_setzero_ps();
    // The fourth float of a vertex is its flags: cleared, so that lane stays zero.
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    const BodyFaceRef* refs = face.Refs;
    __m128 v0 = _mm_and_ps(_mm_loadu_ps(&refs[0].Vertex->Position.x), xyz);
    __m128 b = _mm_sub_ps(_mm_and_ps(_mm_loadu_ps(&refs[1].Vertex->Position.x), xyz), v0);
    __m128 n = _mm_setzero_ps();
    for (int i = 2; i < face.Count; i++) {
        __m128 a = _mm_sub_ps(_mm_and_ps(_mm_loadu_ps(&refs[i].Vertex->Position.x), xyz), v0);
        __m128 a_yzx = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 2, 1));
        __m128 a_zxy = _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 1, 0, 2));
        __m128 b_yzx = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 0, 2, 1));
        __m128 b_zxy = _mm_shuffle_ps(b, b, _MM_SHUFFLE(3, 1, 0, 2));
        n = _mm_add_ps(n, _mm_sub_ps(_mm_mul_ps(a_yzx, b_zxy), _mm_mul_ps(a_zxy, b_yzx)));
        b = a;
    }
    return n;
}

Vec3 face_normal(const BodyFace& face) {
    alignas(16) float out[4];
    _mm_store_ps(out, face_normal_lanes(face));
    return Vec3{out[0], out[1], out[2]};
}

void compute_face_plane(BodyFace& face) {
    Vec3 n = face_normal(face);
    face.Normal = n;
    face.Offset = face.Count > 0 ? vec3_dot(n, face.Refs[0].Vertex->Position) : 0.0f;
    face.PlanePending = 0;
}

void build_edges(Body& body) {
    BodyEdge* edge = body.Edges;
    for (BodyFace* f = body.Faces; f != body.FacesEnd; f++) {
        for (int i = 0; i < f->Count; i++) {
            int cur = f->Refs[i].Index, prev = f->Refs[i == 0 ? f->Count - 1 : i - 1].Index;
            if (cur > prev) *edge++ = BodyEdge{cur, prev, f, nullptr};
        }
    }
    body.EdgesEnd = edge;
    for (BodyFace* f = body.Faces; f != body.FacesEnd; f++) {
        for (int i = 0; i < f->Count; i++) {
            int cur = f->Refs[i].Index, prev = f->Refs[i == 0 ? f->Count - 1 : i - 1].Index;
            if (cur >= prev) continue;
            // An open or inconsistently wound surface leaves FaceB null.
            for (BodyEdge* e = body.Edges; e != body.EdgesEnd; e++) {
                if (e->V0 == prev && e->V1 == cur) {
                    e->FaceB = f;
                    break;
                }
            }
        }
    }
}

// Six times the signed volumes of the three tetrahedra that cut the prism
// between triangle (a, b, c) and its projection onto z = 0, summed, and the
// sum of their volume-weighted centres. T is float or Lanes4: a triangle to
// a lane.
template <class T>
__attribute__((always_inline)) static inline void prism_terms(V3<T> a, V3<T> b, V3<T> c, T& volume,
                                                              V3<T>& moment) {
    T zero = T{};
    V3<T> pa = {a.x, a.y, zero}, pb = {b.x, b.y, zero}, pc = {c.x, c.y, zero};
    T t1 = v3_dot(v3_sub(pa, b), v3_cross(v3_sub(pc, b), v3_sub(pb, b)));
    T t2 = v3_dot(v3_sub(pa, b), v3_cross(v3_sub(a, b), v3_sub(pc, b)));
    T t3 = v3_dot(v3_sub(pc, b), v3_cross(v3_sub(a, b), v3_sub(c, b)));
    V3<T> c1 = v3_scale(v3_add(v3_add(v3_add(pa, pb), pc), b), 0.25f);
    V3<T> c2 = v3_scale(v3_add(v3_add(v3_add(a, b), pa), pc), 0.25f);
    V3<T> c3 = v3_scale(v3_add(v3_add(v3_add(a, b), c), pc), 0.25f);
    volume = t1 + t2 + t3;
    moment = v3_add(v3_add(v3_scale(c1, t1), v3_scale(c2, t2)), v3_scale(c3, t3));
}

namespace {
// Fan triangles gathered four at a time; their terms are summed in the order
// the triangles came, as one at a time.
struct PrismSum {
    const BodyVertex* Corners[3][4]; // a, b and c of up to four triangles
    int Count = 0;
    // The moment's x, y and z and the volume, a lane each, summed triangle
    // after triangle.
    __m128 Sum = _mm_setzero_ps();

    void add(const BodyVertex* a, const BodyVertex* b, const BodyVertex* c) {
        Corners[0][Count] = a;
        Corners[1][Count] = b;
        Corners[2][Count] = c;
        if (++Count == 4) flush();
    }
    // x, y and z of four vertices, a lane each (the fourth row is the flags).
    static void gather(const BodyVertex* const* v, Lanes4* out) {
        __m128 r0 = _mm_loadu_ps(&v[0]->Position.x), r1 = _mm_loadu_ps(&v[1]->Position.x),
               r2 = _mm_loadu_ps(&v[2]->Position.x), r3 = _mm_loadu_ps(&v[3]->Position.x);
        _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
        out[0] = r0, out[1] = r1, out[2] = r2;
    }
    [[gnu::always_inline]] void flush() {
        if (Count == 0) return;
        // Empty lanes repeat the first triangle; their terms are not summed.
        for (int l = Count; l < 4; l++)
            for (int k = 0; k < 3; k++) Corners[k][l] = Corners[k][0];
        Lanes4 a[3], b[3], c[3];
        gather(Corners[0], a);
        gather(Corners[1], b);
        gather(Corners[2], c);
        Lanes4 volume;
        V3<Lanes4> moment;
        prism_terms(V3<Lanes4>{a[0], a[1], a[2]}, V3<Lanes4>{b[0], b[1], b[2]},
                    V3<Lanes4>{c[0], c[1], c[2]}, volume, moment);
        __m128 t[4] = {moment.x, moment.y, moment.z, volume};
        _MM_TRANSPOSE4_PS(t[0], t[1], t[2], t[3]); // a triangle a row
        for (int l = 0; l < Count; l++) Sum = _mm_add_ps(Sum, t[l]);
        Count = 0;
    }
};
} // namespace

MassProperties mass_properties_of(const Body& body) {
    PrismSum sum;
    // The area sum with x, y and z a lane each: area + normal * Weight.
    const __m128 xyz = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
    __m128 area4 = _mm_setzero_ps();
    for (const BodyFace* f = body.Faces; f != body.FacesEnd; f++) {
        __m128 normal =
            f->PlanePending ? face_normal_lanes(*f) : _mm_and_ps(_mm_loadu_ps(&f->Normal.x), xyz);
        area4 = _mm_add_ps(area4, _mm_mul_ps(normal, _mm_set1_ps(f->Weight)));
        if (f->Count <= 2) continue;
        for (int k = 1; k <= f->Count - 2; k++)
            sum.add(f->Refs[0].Vertex, f->Refs[k].Vertex, f->Refs[k + 1].Vertex);
    }
    sum.flush();
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, area4);
    Vec3 area = {lanes[0], lanes[1], lanes[2]};
    _mm_store_ps(lanes, sum.Sum);
    float volume = lanes[3];
    Vec3 moment = {lanes[0], lanes[1], lanes[2]};
    return MassProperties{volume, Vec3{moment.x / volume, moment.y / volume, moment.z / volume},
                          area};
}

void compute_mass_properties(Body& body) {
    MassProperties m = mass_properties_of(body);
    body.Volume = m.Volume;
    body.Centroid = m.Centroid;
    body.FaceAreaSum = m.FaceAreaSum;
}

void finish_body(Body& body) {
    compute_mass_properties(body);
    build_edges(body);
    float largest = 0.0f;
    for (BodyVertex* v = body.Vertices; v != body.VerticesEnd; v++) {
        float d = vec3_length_squared(v->Position);
        if (d > largest) largest = d;
    }
    body.Radius = float_sqrt(largest);
    body.Density = 1.0f;
    body.ItemId = 0;
    body.Mass = body.Volume;
    body.ContactIterations = 3;
    body.Removed = 0;
    float r = 0.4f * body.Radius;
    body.Inertia = body.Mass * (r * r);
    body.InverseMass = 1.0f / body.Mass;
    body.InverseInertia = 1.0f / body.Inertia;
    body.AngularVelocity = Vec3{0, 0, 0};
    body.Velocity = Vec3{0, 0, 0};
    mat3_identity(body.Orientation);
    body.TextureOffset = Vec3{0, 0, 0};
    body.Fixed = 0;
    body.ContactCache = nullptr;
    body.BreakThreshold = 100000.0f;
    body.JointLinks = nullptr;
    body.SoundId = 0;
    body.SoundGain = 0.0f;
    body.SoundReferenceVolume = 170.0f;
}

Body* make_box(PhysicsWorld& world, float a, float b, float c, float px, float py, float pz,
               int texture_index, float texture_scale) {
    // NOTE: callers cope with null; a full world makes nothing rather than overrun.
    if (world.BodyCount >= MaxBodies) return nullptr;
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
    cube->Velocity = Vec3{d.x / flight, d.y / flight, d.z / flight};
    cube->Velocity.y -= Gravity * flight / 2.0f;
    cube->SoundId = 6;
    cube->SoundGain = 0.01f;
    cube->AngularVelocity = Vec3{0.1f, 0.1f, 0.1f};
    return cube;
}

void scale_mass(Body& body, float k) {
    body.Mass *= k;
    body.InverseMass *= 1.0f / k;
    body.Density *= k;
    body.Inertia *= k;
    body.InverseInertia *= 1.0f / k;
}

void make_static(Body& body) {
    body.Fixed = 1;
    body.InverseMass = 0.0f;
    body.Mass = 1e36f;
    body.InverseInertia = 0.0f;
    body.Inertia = 1e36f;
}

void recentre_body(Body& body, int tag) {
    for (BodyVertex* v = body.Vertices; v != body.VerticesEnd; v++)
        vec3_sub_from(v->Position, body.Centroid);
    for (BodyFace* f = body.Faces; f != body.FacesEnd; f++) {
        if (f->Weight < 0.0f) f->Tag = tag;
        f->Weight = 1.0f;
        compute_face_plane(*f);
    }
}

bool point_inside(const Body& body, Vec3 p) {
    for (const BodyFace* f = body.Faces; f != body.FacesEnd; f++)
        if (vec3_dot(f->Normal, p) < f->Offset) return false;
    return true;
}

} // namespace bb
