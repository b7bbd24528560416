/*
 * Builds convex bodies in storage taken from the physics world's shared pools and derives what the
 * simulation needs from their geometry. allocate_polyhedron moves the pool tops forward, and
 * trim_polyhedron moves them back, which works only for the most recently allocated shape.
 * build_polyhedron fills vertices, corner references and face planes, and finish_body then derives
 * mass properties, edges and radius from them and sets a resting motion state.
 */
#include "physics/body.h"


#include "physics/mass_properties.h"
#include "physics/physics_world.h"

#include <cstdio>
#include <cstring>

namespace bb {

void clear_body(Body& body) {
    std::memset(&body, 0, sizeof body);
}

void allocate_polyhedron(PhysicsWorld& world, Body& body, int vertices, int face_refs, int faces) {
    // A full pool gives what room is left; writers check the capacity, and
    // a shape that does not fit comes out empty.
    int v = vertices < PoolVertices - world.VertexTop ? vertices : PoolVertices - world.VertexTop;
    int r =
        face_refs < PoolFaceRefs - world.FaceRefTop ? face_refs : PoolFaceRefs - world.FaceRefTop;
    int f = faces < PoolFaces - world.FaceTop ? faces : PoolFaces - world.FaceTop;
    // Each start pointer is also its end, so the body stays empty until a writer advances the
    // ends. Edges use FaceRefTop as their offset, so the edge pool advances with the reference
    // pool, one edge per corner reference.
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
    // The used counts become the capacities, and the tops move back to the body's new ends.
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
        // A negative entry closes a face, and any index at or past point_count fails before
        // anything is written.
        if (indices[i] < 0)
            faces++;
        else if (indices[i] >= point_count) {
            // Zero-sized storage leaves the body valid with every range empty.
            allocate_polyhedron(world, body, 0, 0, 0);
            return false;
        }
    }
    allocate_polyhedron(world, body, point_count, index_count, faces);
    // When the pool is short, nothing has been written yet, so trimming drops all three capacities
    // to zero and returns the room, because this body is the pool's last shape.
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
static inline wide::F4 face_normal_lanes(const BodyFace& face) {
    using namespace wide;
    // Fewer than three corners enclose no area, so the normal is zero.
    if (face.Count < 3) return zero();
    // The fourth float of a vertex is its flags: cleared, so that lane stays zero.
    const F4 xyz = from_bits(-1, -1, -1, 0);
    const BodyFaceRef* refs = face.Refs;
    F4 v0 = loadu(&refs[0].Vertex->Position.x) & xyz;
    F4 b = (loadu(&refs[1].Vertex->Position.x) & xyz) - v0;
    F4 n = zero();
    // For example, corners (0,0,0), (1,0,0) and (0,1,0) give b = (1,0,0), a = (0,1,0) and n = a x
    // b = (0,0,-1), of length 1, which is twice the triangle's area.
    for (int i = 2; i < face.Count; i++) {
        F4 a = (loadu(&refs[i].Vertex->Position.x) & xyz) - v0;
        n = n + cross(a, b);
        b = a;
    }
    return n;
}

Vec3 face_normal(const BodyFace& face) {
    alignas(16) float out[4];
    wide::store(out, face_normal_lanes(face));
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
            // Each edge is stored once, from the face that steps from the lower index to the
            // higher, and that face becomes FaceA.
            if (cur > prev) *edge++ = BodyEdge{cur, prev, f, nullptr};
        }
    }
    body.EdgesEnd = edge;
    for (BodyFace* f = body.Faces; f != body.FacesEnd; f++) {
        for (int i = 0; i < f->Count; i++) {
            int cur = f->Refs[i].Index, prev = f->Refs[i == 0 ? f->Count - 1 : i - 1].Index;
            // The reverse step, from higher to lower, finds the edge already stored and fills
            // FaceB; a repeated index is skipped.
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

void finish_body(Body& body) {
    // Both calls read the built faces, and compute_mass_properties must run before Mass copies
    // Volume below.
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
    // For example, Radius 2 gives r = 0.8 and Inertia = 0.64 Mass.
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

void scale_mass(Body& body, float k) {
    // For example, k = 3 triples Mass, Inertia and Density and divides both inverses by 3.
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
    // Subtracting Centroid from every vertex puts the local origin at the centroid.
    for (BodyVertex* v = body.Vertices; v != body.VerticesEnd; v++)
        vec3_sub_from(v->Position, body.Centroid);
    for (BodyFace* f = body.Faces; f != body.FacesEnd; f++) {
        // A negative Weight marks a clip's cap face, which takes the given tag before every weight
        // returns to 1.
        if (f->Weight < 0.0f) f->Tag = tag;
        f->Weight = 1.0f;
        // The shift changes every Offset, so each plane is recomputed.
        compute_face_plane(*f);
    }
}

bool point_inside(const Body& body, Vec3 p) {
    // Planes point inward, so one face with Normal . p below Offset puts p outside; a point on a
    // face, or a body with no faces, counts as inside.
    for (const BodyFace* f = body.Faces; f != body.FacesEnd; f++)
        if (vec3_dot(f->Normal, p) < f->Offset) return false;
    return true;
}

} // namespace bb
