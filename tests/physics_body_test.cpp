/*
 * Tests for building box and general polyhedron bodies and for their mass properties, mass
 * scaling, static flag, impulse response and recentring, all on the fixture's `PhysicsWorld`.
 * Boxes come from `make_box` and general shapes from `clear_body` followed by `build_polyhedron`.
 * Vertex, face-reference and face storage are drawn from shared world pools that only
 * `clear_physics_world` empties. The last test checks that the four-wide mass property sum is
 * bit-identical to a plain one-triangle-at-a-time reference defined here.
 */
#include "physics/body_mechanics.h"
#include "physics/box.h"
#include "physics/clip.h"
#include "physics/mass_properties.h"
#include "physics_fixture.h"

#include <cmath>
#include <cstring>

using namespace bb;

using BodyTest = PhysicsWorldTest;

TEST_F(BodyTest, MadeBoxHasInwardPlanesVolumeMassAndEdges) {
    // The extents (1, -2, 3) give a 2 by 4 by 6 box; the negative middle extent is what makes the
    // planes face inward.
    Body* box = make_box(physics, 1, -2, 3, 5, 6, 7, 4, 0.25f);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(physics.BodyCount, 1);
    EXPECT_EQ(vertex_count(*box), 8);
    EXPECT_EQ(face_ref_count(*box), 24);
    ASSERT_EQ(face_count(*box), 6);
    for (BodyFace* f = box->Faces; f != box->FacesEnd; f++) {
        // Every face plane has offset -48, since normal length times distance is the same for
        // each: (-48,0,0)·(1,..) = (0,-24,0)·(0,2,0) = (0,0,-16)·(0,0,3) = -48.
        EXPECT_FLOAT_EQ(f->Offset, -48.0f);
        float len = std::sqrt(vec3_length_squared(f->Normal));
        // Twice the face's area: 2*(2*6), 2*(2*4) or 2*(4*6), for the faces across x, z, y.
        Vec3 u = vec3_normalized(f->Normal);
        float area2 = std::fabs(u.x) > 0.5f ? 48.0f : std::fabs(u.y) > 0.5f ? 24.0f : 16.0f;
        EXPECT_FLOAT_EQ(len, area2);
        // Inward: the normal points from the face towards the centre.
        EXPECT_GT(vec3_dot(f->Normal, vec3_sub(Vec3{0, 0, 0}, f->Refs[0].Vertex->Position)), 0);
        EXPECT_EQ(f->Weight, 1.0f);
        EXPECT_EQ(f->Tag, 1);
    }
    // Volume is kept as six times the true volume: 6 * (2*4*6) = 288.
    EXPECT_FLOAT_EQ(box->Volume, 288.0f);
    EXPECT_FLOAT_EQ(box->Centroid.x, 0);
    EXPECT_FLOAT_EQ(box->Centroid.y, 0);
    EXPECT_FLOAT_EQ(box->Centroid.z, 0);
    // Radius is the corner distance from the centroid: sqrt(1 + 4 + 9).
    EXPECT_FLOAT_EQ(box->Radius, std::sqrt(14.0f));
    // With density 1, mass equals the stored six-times volume.
    EXPECT_FLOAT_EQ(box->Mass, 288.0f);
    EXPECT_FLOAT_EQ(box->Inertia, 645.12f);
    EXPECT_FLOAT_EQ(box->SoundReferenceVolume, 170.0f);
    EXPECT_FLOAT_EQ(box->BreakThreshold, 100000.0f);
    EXPECT_EQ(box->ContactIterations, 3);
    EXPECT_EQ(box->Density, 1.0f);
    EXPECT_EQ(box->TextureIndex, 4);
    EXPECT_EQ(box->TextureScale, 0.25f);
    EXPECT_EQ(box->Position.x, 5.0f);

    ASSERT_EQ(edge_count(*box), 12);
    for (BodyEdge* e = box->Edges; e != box->EdgesEnd; e++) {
        // Each edge stores its larger vertex index first, so each pair of corners appears once.
        EXPECT_GT(e->V0, e->V1);
        EXPECT_NE(e->FaceA, nullptr);
        EXPECT_NE(e->FaceB, nullptr);
        EXPECT_NE(e->FaceA, e->FaceB);
    }

    // Corners count as inside, so the containment test includes the boundary.
    EXPECT_TRUE(point_inside(*box, {0, 0, 0}));
    for (BodyVertex* v = box->Vertices; v != box->VerticesEnd; v++)
        EXPECT_TRUE(point_inside(*box, v->Position));
    // The half extent in y is 2, so 2.001 lies just past the top face.
    EXPECT_FALSE(point_inside(*box, {0, 2.001f, 0}));
}

TEST_F(BodyTest, BoxWithPositiveExtentsIsInsideOut) {
    // With +2 as the middle extent the winding flips, so volume comes out negative and even the
    // centre tests outside.
    Body* box = make_box(physics, 1, 2, 3, 0, 0, 0, 0, 1);
    EXPECT_FLOAT_EQ(box->Volume, -288.0f);
    EXPECT_FALSE(point_inside(*box, {0, 0, 0}));
    EXPECT_FALSE(point_inside(*box, {0.5f, 0.5f, 0.5f}));
}

TEST_F(BodyTest, ScaleMassAndMakeStatic) {
    Body* box = make_box(physics, 1, -2, 3, 0, 0, 0, 0, 1);
    // Scaling by 3 multiplies mass, density and inertia alike: 288 * 3 = 864 and 645.12 * 3 =
    // 1935.36.
    scale_mass(*box, 3);
    EXPECT_FLOAT_EQ(box->Mass, 864.0f);
    EXPECT_FLOAT_EQ(box->InverseMass, 1.0f / 864.0f);
    EXPECT_FLOAT_EQ(box->Density, 3.0f);
    EXPECT_FLOAT_EQ(box->Inertia, 1935.36f);

    Body* wall = make_box(physics, 1, -1, 1, 3, 4, 5, 0, 1);
    wall->Velocity = {1, 2, 3};
    wall->AngularVelocity = {0.1f, 0, 0};
    // Making the body static keeps its position and volume, 6 * 2*2*2 = 48.
    make_static(*wall);
    EXPECT_EQ(wall->Fixed, 1);
    EXPECT_EQ(wall->Position.y, 4.0f);
    EXPECT_FLOAT_EQ(wall->Volume, 48.0f);
    apply_impulse(*wall, {3, 5, 5}, {10, 10, 10});
    apply_angular_impulse(*wall, {10, 10, 10});
    // Impulses leave a static body's stored velocities as they were.
    EXPECT_EQ(wall->Velocity.x, 1.0f);
    EXPECT_EQ(wall->AngularVelocity.x, 0.1f);
    // Point velocity reports zero for a static body even though its stored velocity is nonzero.
    Vec3 v = point_velocity(*wall, {3, 5, 5});
    EXPECT_EQ(vec3_length_squared(v), 0.0f);
}

TEST_F(BodyTest, ImpulsesFollowTheNegatedSpinConvention) {
    Body* box = make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
    box->Velocity = {1, 0, 0};
    box->AngularVelocity = {0, 1, 0};
    // Point velocity is v + r × w here: (1,0,0) + (0,0,1) × (0,1,0) = (1,0,0) + (-1,0,0) = 0.
    Vec3 v = point_velocity(*box, {0, 0, 1});
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);

    box->Velocity = {0, 0, 0};
    box->AngularVelocity = {0, 0, 0};
    apply_impulse(*box, {0, 0, 1}, {1, 0, 0});
    EXPECT_FLOAT_EQ(box->Velocity.x, box->InverseMass);
    // -(r x J) = -((0,0,1) x (1,0,0)) = (0,-1,0) times InverseInertia.
    EXPECT_FLOAT_EQ(box->AngularVelocity.y, -box->InverseInertia);

    // The response matrix is what a unit impulse does at the point.
    Vec3 p = {0.3f, -0.7f, 0.9f};
    Mat3 k = response_matrix(*box, p);
    for (int axis = 0; axis < 3; axis++) {
        // Each probe copies the box, so the impulse from one axis does not leak into the next.
        Body probe = *box;
        probe.Velocity = {0, 0, 0};
        probe.AngularVelocity = {0, 0, 0};
        Vec3 e = {axis == 0 ? 1.0f : 0, axis == 1 ? 1.0f : 0, axis == 2 ? 1.0f : 0};
        apply_impulse(probe, p, e);
        Vec3 dv = point_velocity(probe, p);
        // Row `axis` of k holds the point's velocity change for a unit impulse along that axis.
        EXPECT_NEAR(k.m[3 * axis], dv.x, 1e-7f);
        EXPECT_NEAR(k.m[3 * axis + 1], dv.y, 1e-7f);
        EXPECT_NEAR(k.m[3 * axis + 2], dv.z, 1e-7f);
    }
    // Multiplying 2k by the inverse of k + k must give the identity, within 1e-4.
    Mat3 inv = mat3_inverse(mat3_add(k, k));
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) {
            float s = 0;
            for (int t = 0; t < 3; t++) s += 2 * k.m[3 * i + t] * inv.m[3 * t + j];
            EXPECT_NEAR(s, i == j ? 1.0f : 0.0f, 1e-4f);
        }
}

TEST_F(BodyTest, RecentreMovesTheOriginToTheCentroid) {
    Body* box = make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
    for (BodyVertex* v = box->Vertices; v != box->VerticesEnd; v++) v->Position.x += 2;
    // A weight of -1 marks face 0 the way a cut cap is marked.
    box->Faces[0].Weight = -1;
    compute_mass_properties(*box);
    EXPECT_FLOAT_EQ(box->Centroid.x, 2.0f);
    // The face weighted -1 takes the tag passed in and has its weight reset to 1; face 1 keeps its
    // tag.
    recentre_body(*box, -1);
    EXPECT_EQ(box->Faces[0].Tag, -1);
    EXPECT_EQ(box->Faces[0].Weight, 1.0f);
    EXPECT_EQ(box->Faces[1].Tag, 1);
    finish_body(*box);
    EXPECT_NEAR(box->Centroid.x, 0.0f, 1e-6f);
    // After finishing, the unit cube sits at the origin, so its radius is the corner distance
    // sqrt(3).
    EXPECT_FLOAT_EQ(box->Radius, std::sqrt(3.0f));
    EXPECT_TRUE(point_inside(*box, {0.99f, 0, 0}));
}

TEST_F(BodyTest, FullWorldMakesNoBox) {
    for (int i = 0; i < MaxBodies; i++)
        ASSERT_NE(make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1), nullptr);
    // Once every slot is used, a further box returns null and the body count stays the same.
    EXPECT_EQ(make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(physics.BodyCount, MaxBodies);
}

TEST_F(BodyTest, RebuildingScenesReusesGeometryStorage) {
    for (int i = 0; i < MaxBodies; i++) make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
    BodyVertex* first = physics.Bodies[0].Vertices;
    BodyVertex* last = physics.Bodies[MaxBodies - 1].Vertices;
    for (int scene = 0; scene < 2000; scene++) {
        // Clearing empties both the body slots and the geometry pools, so 2000 rebuilds reuse the
        // same addresses.
        clear_physics_world(physics);
        for (int i = 0; i < MaxBodies; i++)
            ASSERT_NE(make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1), nullptr);
    }
    EXPECT_EQ(physics.Bodies[0].Vertices, first);
    EXPECT_EQ(physics.Bodies[MaxBodies - 1].Vertices, last);
}

// Slots alone emptied, the geometry pool is not: once it runs out a box is
// refused whole, with nothing half made.
TEST_F(BodyTest, FullGeometryPoolMakesNoBox) {
    int made = 0;
    for (int scene = 0; scene < 20; scene++) {
        // Only the slot count is reset, so each round keeps drawing from the geometry pools.
        physics.BodyCount = 0;
        for (int i = 0; i < MaxBodies; i++)
            made += make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1) != nullptr;
    }
    // Each box takes 8 vertices, so the vertex pool decides how many boxes fit.
    EXPECT_EQ(made, PoolVertices / 8);
    EXPECT_LE(physics.VertexTop, PoolVertices);
    EXPECT_LE(physics.FaceRefTop, PoolFaceRefs);
    EXPECT_LE(physics.FaceTop, PoolFaces);
    // A refused box takes neither a slot nor room; clearing makes room again.
    int count = physics.BodyCount, top = physics.VertexTop, refs = physics.FaceRefTop;
    EXPECT_EQ(make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1), nullptr);
    EXPECT_EQ(physics.BodyCount, count);
    EXPECT_EQ(physics.VertexTop, top);
    EXPECT_EQ(physics.FaceRefTop, refs);
    clear_physics_world(physics);
    EXPECT_NE(make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1), nullptr);
}

TEST_F(BodyTest, BadIndexListBuildsNothing) {
    Body& b = physics.Bodies[0];
    clear_body(b);
    Vec3 pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const int bad[] = {0, 1, 7, -1};
    // Index 7 is outside the 3 points, so the whole build fails and no face is left.
    EXPECT_FALSE(build_polyhedron(physics, b, pts, 3, bad, 4));
    EXPECT_EQ(face_count(b), 0);
    // Corners after the last closing entry belong to no face.
    const int open[] = {0, 1, 2, -1, 2, 1};
    // The trailing 2, 1 after the last -1 is ignored, leaving one triangle.
    EXPECT_TRUE(build_polyhedron(physics, b, pts, 3, open, 6));
    EXPECT_EQ(face_count(b), 1);
    EXPECT_EQ(face_ref_count(b), 3);
}

namespace {
// The mass properties one fan triangle at a time, as the design writes them.
MassProperties one_triangle_at_a_time(const Body& body) {
    // The reference fans each face from its first corner. Each triangle, together with its shadow
    // on z = 0, makes a prism, which is split into three tetrahedra. Each tetrahedron's signed
    // triple product is six times its volume.
    float volume = 0.0f;
    Vec3 moment = {0, 0, 0}, area = {0, 0, 0};
    for (const BodyFace* f = body.Faces; f != body.FacesEnd; f++) {
        vec3_add_to(area, vec3_scale(f->Normal, f->Weight));
        // A face of Count n gives n - 2 fan triangles.
        for (int k = 1; k <= f->Count - 2; k++) {
            Vec3 a = f->Refs[0].Vertex->Position, b = f->Refs[k].Vertex->Position,
                 c = f->Refs[k + 1].Vertex->Position;
            Vec3 pa = {a.x, a.y, 0.0f}, pb = {b.x, b.y, 0.0f}, pc = {c.x, c.y, 0.0f};
            float t1 = vec3_dot(vec3_sub(pa, b), vec3_cross(vec3_sub(pc, b), vec3_sub(pb, b)));
            float t2 = vec3_dot(vec3_sub(pa, b), vec3_cross(vec3_sub(a, b), vec3_sub(pc, b)));
            float t3 = vec3_dot(vec3_sub(pc, b), vec3_cross(vec3_sub(a, b), vec3_sub(c, b)));
            // Each tetrahedron's centroid is the mean of its four corners; weighting it by that
            // tetrahedron's six-volume builds the first moment.
            Vec3 c1 = vec3_scale(vec3_add(vec3_add(vec3_add(pa, pb), pc), b), 0.25f);
            Vec3 c2 = vec3_scale(vec3_add(vec3_add(vec3_add(a, b), pa), pc), 0.25f);
            Vec3 c3 = vec3_scale(vec3_add(vec3_add(vec3_add(a, b), c), pc), 0.25f);
            volume += t1 + t2 + t3;
            vec3_add_to(moment, vec3_add(vec3_add(vec3_scale(c1, t1), vec3_scale(c2, t2)),
                                         vec3_scale(c3, t3)));
        }
    }
    // The centroid is the moment divided by the summed six-volume.
    return {volume, {moment.x / volume, moment.y / volume, moment.z / volume}, area};
}
} // namespace

// Triangles are summed four side by side: the same bits as one at a time,
// with four triangles or two left for the last four.
TEST_F(BodyTest, MassPropertiesFourTrianglesAtATimeAreExact) {
    Body* box = make_box(physics, 1.3f, -0.7f, 2.1f, 0, 0, 0, 0, 1);
    Body& out = physics.ClipScratch[0];
    Body& more = physics.ClipScratch[1];
    // Two oblique cuts give faces with uneven corner counts, unlike the box.
    clip_polyhedron(out, *box, {0.3f, 1, 0.2f}, -0.3f);
    clip_polyhedron(more, out, {1, -0.2f, 0.5f}, -0.2f);
    // A square pyramid: six triangles.
    const Vec3 points[5] = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {0.2f, 1.7f, 0.1f}};
    const int faces[] = {0, 1, 2, 3, -1, 1, 0, 4, -1, 2, 1, 4, -1, 3, 2, 4, -1, 0, 3, 4, -1};
    // The pyramid takes the next slot directly and needs `clear_body` before building.
    Body& pyramid = physics.Bodies[physics.BodyCount++];
    clear_body(pyramid);
    ASSERT_TRUE(build_polyhedron(physics, pyramid, points, 5, faces, 21));
    int tails = 0;
    const Body* shapes[] = {box, &out, &more, &pyramid};
    for (const Body* shape : shapes) {
        ASSERT_GT(face_count(*shape), 3);
        int triangles = 0;
        for (const BodyFace* f = shape->Faces; f != shape->FacesEnd; f++) triangles += f->Count - 2;
        // Bits record each shape's triangle count mod 4. The box has 12 triangles (remainder 0)
        // and the pyramid 6 (remainder 2), giving 1 | 4.
        tails |= 1 << (triangles % 4);
        MassProperties a = mass_properties_of(*shape), b = one_triangle_at_a_time(*shape);
        // Comparing with `memcmp` demands the same bits, not just near values.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << triangles << " triangles";
        EXPECT_NE(a.Volume, 0.0f);
    }
    EXPECT_EQ(tails, 1 | 4);
}
