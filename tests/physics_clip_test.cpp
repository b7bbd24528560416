/*
 * Tests for `clip_polyhedron`, which writes into a destination body the part of a source
 * polyhedron lying on the positive side of a plane. The cut face is added as a cap with weight -1,
 * and vertices made on the cut are flagged `OnCut`. The tests cover vertex, face and flag counts,
 * capped volumes, destinations too small for the result, and the 256-crossing limit. They also
 * check that pending planes give the same bits as planes made at every cut, and that a made box's
 * table-driven cut matches the general cut.
 */
#include "physics/box.h"
#include "physics/clip.h"
#include "physics/mass_properties.h"
#include "physics_fixture.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace bb;

using ClipTest = PhysicsWorldTest;

namespace {

// Sums the `OnCut` flags, which are 0 or 1 per vertex.
int on_cut_count(const Body& b) {
    int n = 0;
    for (const BodyVertex* v = b.Vertices; v != b.VerticesEnd; v++) n += v->OnCut;
    return n;
}

// A clip that keeps nothing, or fails, leaves no faces.
bool empty(const Body& b) {
    return face_count(b) == 0;
}

} // namespace

TEST_F(ClipTest, SlabOfABox) {
    Body* box = make_box(physics, 1, -2, 3, 0, 0, 0, 0, 1);
    Body& out = physics.ClipScratch[0];
    // Keeps y > 0.5 of a box spanning x ±1, y ±2 and z ±3.
    clip_polyhedron(out, *box, {0, 1, 0}, 0.5f);
    // Shared corners copied once, each cut edge making one vertex.
    EXPECT_EQ(vertex_count(out), 8);
    EXPECT_EQ(on_cut_count(out), 4);
    ASSERT_EQ(face_count(out), 6);
    // The cap is appended as the last face.
    const BodyFace& cap = out.FacesEnd[-1];
    EXPECT_EQ(cap.Weight, -1.0f);
    EXPECT_EQ(cap.Count, 4);
    EXPECT_FLOAT_EQ(cap.Normal.x, 0);
    // The cap normal points inward (+y), with length twice its 2 by 6 area.
    EXPECT_FLOAT_EQ(cap.Normal.y, 24);
    EXPECT_FLOAT_EQ(cap.Normal.z, 0);
    // Offset is normal times height: 24 * 0.5 = 12.
    EXPECT_FLOAT_EQ(cap.Offset, 12);
    compute_mass_properties(out);
    // Six times 2 * 1.5 * 6 = 108, centred midway between y = 0.5 and y = 2.
    EXPECT_FLOAT_EQ(out.Volume, 108);
    EXPECT_NEAR(out.Centroid.x, 0, 1e-6f);
    EXPECT_FLOAT_EQ(out.Centroid.y, 1.25f);
    EXPECT_NEAR(out.Centroid.z, 0, 1e-6f);
    EXPECT_NEAR(out.FaceAreaSum.x, 0, 1e-5f);
    // The sides cancel. The top face gives -24 and the cap gives -1 * 24, totalling -48.
    EXPECT_FLOAT_EQ(out.FaceAreaSum.y, -48);
    EXPECT_NEAR(out.FaceAreaSum.z, 0, 1e-5f);
    // Every face reference points at the vertex its index names.
    for (BodyFace* f = out.Faces; f != out.FacesEnd; f++)
        for (int i = 0; i < f->Count; i++)
            EXPECT_EQ(f->Refs[i].Vertex, &out.Vertices[f->Refs[i].Index]);
}

TEST_F(ClipTest, PlaneThroughTheTopFaceLeavesNothing) {
    Body* box = make_box(physics, 1, -2, 3, 0, 0, 0, 0, 1);
    // A plane lying exactly on the top face leaves only flat contact, so the result is empty.
    clip_polyhedron(physics.ClipScratch[0], *box, {0, 1, 0}, 2.0f);
    EXPECT_TRUE(empty(physics.ClipScratch[0]));
    EXPECT_EQ(vertex_count(physics.ClipScratch[0]), 0);
}

TEST_F(ClipTest, PlaneKeepingEverythingCopies) {
    Body* box = make_box(physics, 1, -2, 3, 0, 0, 0, 0, 1);
    Body& out = physics.ClipScratch[0];
    // An offset below every vertex keeps the whole box, so faces copy over unchanged with no cut
    // flags.
    clip_polyhedron(out, *box, {0, 1, 0}, -10.0f);
    EXPECT_EQ(vertex_count(out), 8);
    EXPECT_EQ(on_cut_count(out), 0);
    ASSERT_EQ(face_count(out), 6);
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(out.Faces[i].Normal.x, box->Faces[i].Normal.x);
        EXPECT_EQ(out.Faces[i].Normal.y, box->Faces[i].Normal.y);
        EXPECT_EQ(out.Faces[i].Offset, box->Faces[i].Offset);
        EXPECT_EQ(out.Faces[i].Weight, 1.0f);
    }
}

TEST_F(ClipTest, SecondClipKeepsCutFlags) {
    Body* box = make_box(physics, 1, -2, 3, 0, 0, 0, 0, 1);
    clip_polyhedron(physics.ClipScratch[0], *box, {0, 1, 0}, 0.5f);
    // The second cut keeps x > 0 of the slab.
    clip_polyhedron(physics.ClipScratch[1], physics.ClipScratch[0], {1, 0, 0}, 0.0f);
    Body& out = physics.ClipScratch[1];
    EXPECT_EQ(face_count(out), 6);
    // The block 0 < x, 0.5 < y has 8 corners: 4 new on x = 0, and 2 copied from
    // the first cut on y = 0.5 that must keep their flag.
    EXPECT_EQ(vertex_count(out), 8);
    EXPECT_EQ(on_cut_count(out), 6);
    compute_mass_properties(out);
    // Half of 108.
    EXPECT_FLOAT_EQ(out.Volume, 54);
}

TEST_F(ClipTest, ResultTooLargeForTheDestinationIsEmpty) {
    Body* box = make_box(physics, 1, -2, 3, 0, 0, 0, 0, 1);
    Body& small = physics.Bodies[physics.BodyCount];
    clear_body(small);
    // Each following pair of calls varies one capacity of the destination. A too-small capacity
    // empties the whole result instead of leaving it partial.
    allocate_polyhedron(physics, small, 4, 64, 16);
    clip_polyhedron(small, *box, {0, 1, 0}, 0.5f);
    EXPECT_TRUE(empty(small));
    allocate_polyhedron(physics, small, 64, 10, 16);
    clip_polyhedron(small, *box, {0, 1, 0}, 0.5f);
    EXPECT_TRUE(empty(small));
    allocate_polyhedron(physics, small, 64, 64, 5); // no room for the cap
    clip_polyhedron(small, *box, {0, 1, 0}, 0.5f);
    EXPECT_TRUE(empty(small));
    allocate_polyhedron(physics, small, 8, 30, 6); // exactly enough
    clip_polyhedron(small, *box, {0, 1, 0}, 0.5f);
    EXPECT_EQ(face_count(small), 6);
}

TEST_F(ClipTest, MoreThan256CrossingsIsEmpty) {
    // A prism over a 300-gon: cutting it across its height crosses 300 edges.
    const int n = 300;
    // Bottom ring at y = -1, top ring at y = 1; side faces are quads joining ring i to ring i + 1.
    std::vector<Vec3> pts;
    for (int i = 0; i < n; i++) {
        float a = 6.2831853f * i / n;
        pts.push_back({std::cos(a), -1, std::sin(a)});
    }
    for (int i = 0; i < n; i++) pts.push_back({pts[i].x, 1, pts[i].z});
    std::vector<int> idx;
    for (int i = 0; i < n; i++) idx.push_back(i);
    idx.push_back(-1);
    // The top cap is listed in reverse so that it winds opposite to the bottom.
    for (int i = n - 1; i >= 0; i--) idx.push_back(n + i);
    idx.push_back(-1);
    for (int i = 0; i < n; i++) {
        int j = (i + 1) % n;
        idx.insert(idx.end(), {i, n + i, n + j, j, -1});
    }
    Body& prism = physics.Bodies[0];
    physics.BodyCount = 1;
    clear_body(prism);
    ASSERT_TRUE(build_polyhedron(physics, prism, pts.data(), 2 * n, idx.data(),
                                 static_cast<int>(idx.size())));
    compute_mass_properties(prism);
    // A nonzero volume confirms that the prism built as a closed solid.
    ASSERT_GT(std::fabs(prism.Volume), 1.0f);
    // The horizontal plane crosses all 300 side edges.
    clip_polyhedron(physics.ClipScratch[0], prism, {0, 1, 0}, 0.0f);
    EXPECT_TRUE(empty(physics.ClipScratch[0]));
    // A cut that crosses fewer edges still works on the same shape.
    clip_polyhedron(physics.ClipScratch[0], prism, {1, 0, 0}, 0.999f);
    EXPECT_FALSE(empty(physics.ClipScratch[0]));
}

// The collision test leaves the planes of its cuts pending and takes the
// overlap's normal at the end: the same bits as planes made at every cut.
TEST_F(ClipTest, PendingPlanesGiveTheSameMassProperties) {
    Body* box = make_box(physics, 1, -2, 3, 0, 0, 0, 0, 1);
    // The fourth plane repeats the first with a larger offset.
    const Vec3 normals[4] = {{0.3f, 1, 0.2f}, {1, -0.1f, 0.4f}, {-0.2f, 0.5f, 1}, {0.3f, 1, 0.2f}};
    const float offsets[4] = {-0.7f, -0.4f, -1.1f, -0.2f};
    // Two destinations per mode let each cut read from the other holder instead of from its own
    // output.
    Body holders[2][2];
    for (auto& pair : holders)
        for (Body& h : pair) {
            clear_body(h);
            allocate_polyhedron(physics, h, 64, 256, 64);
        }
    const Body* made[2];
    for (int pending = 0; pending < 2; pending++) {
        Body* source = box;
        for (int i = 0; i < 4; i++) {
            Body& out = holders[pending][i & 1];
            // A last argument of true sets planes at each cut; false leaves them pending.
            clip_polyhedron(out, *source, normals[i], offsets[i], pending == 0);
            ASSERT_FALSE(empty(out));
            source = &out;
        }
        made[pending] = source;
    }
    // The last plane is the first one moved in: some faces it leaves alone.
    MassProperties a = mass_properties_of(*made[0]), b = mass_properties_of(*made[1]);
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    EXPECT_GT(a.Volume, 1.0f);
    // `face_normal` computes a pending plane and must match the eager normal bit for bit.
    int pending = 0;
    for (const BodyFace* f = made[1]->Faces; f != made[1]->FacesEnd; f++) {
        pending += f->PlanePending;
        Vec3 n = face_normal(*f);
        const BodyFace& g = made[0]->Faces[f - made[1]->Faces];
        EXPECT_EQ(std::memcmp(&n, &g.Normal, sizeof n), 0);
    }
    // More than two faces stay pending at the end.
    EXPECT_GT(pending, 2);
}

// A made box's cuts in the collision test follow a table worked out from its
// corners; the faces, corners, vertices and scratch flags must be those the
// cut of any other shape makes (planes apart, which the test leaves pending).
TEST_F(ClipTest, BoxCutsByTableMatchTheGeneralCut) {
    // The box is centred at x = 0.5, and cuts are given in its local frame.
    Body* box = make_box(physics, 1, -2, 3, 0.5f, 0, 0, 0, 1);
    mat3_post_rotate_y(box->Orientation, 0.4f); // no effect on local cuts; keeps it a made box
    Body holders[2];
    for (Body& h : holders) {
        clear_body(h);
        allocate_polyhedron(physics, h, 64, 256, 64);
    }
    // Each cut is recorded by the mask of corners lying beyond its plane.
    bool seen[256] = {};
    int cuts = 0;
    for (int ix = -2; ix <= 2; ix++)
        for (int iy = -2; iy <= 2; iy++)
            for (int iz = -2; iz <= 2; iz++)
                for (float d : {-3.5f, -1.5f, -0.3f, 0.0f, 1.0f, 2.5f}) {
                    // The 5x5x5 grid includes the zero normal, which puts all corners or none
                    // beyond, depending on the sign of d.
                    Vec3 n = {0.5f * ix, 0.7f * iy + 0.1f * ix, 0.3f * iz};
                    int mask = 0;
                    for (int v = 0; v < 8; v++)
                        mask |= (vec3_dot(n, box->Vertices[v].Position) > d) << v;
                    seen[mask] = true;
                    // Clipping writes scratch flags into the source's vertices, so both paths must
                    // leave those eight entries byte-identical.
                    BodyVertex scratch[2][8];
                    clip_polyhedron(holders[0], *box, n, d, false); // by the table
                    std::memcpy(scratch[0], box->Vertices, sizeof scratch[0]);
                    clip_polyhedron(holders[1], *box, n, d, true); // the general loop
                    std::memcpy(scratch[1], box->Vertices, sizeof scratch[1]);
                    const Body &a = holders[0], &b = holders[1];
                    ASSERT_EQ(std::memcmp(scratch[0], scratch[1], sizeof scratch[0]), 0);
                    ASSERT_EQ(vertex_count(a), vertex_count(b));
                    ASSERT_EQ(
                        std::memcmp(a.Vertices, b.Vertices, sizeof(BodyVertex) * vertex_count(a)),
                        0);
                    ASSERT_EQ(face_ref_count(a), face_ref_count(b));
                    for (int i = 0; i < face_ref_count(a); i++) {
                        ASSERT_EQ(a.FaceRefs[i].Index, b.FaceRefs[i].Index);
                        // Face references in the table result must still point into its own vertex
                        // array.
                        ASSERT_EQ(a.FaceRefs[i].Vertex, &a.Vertices[a.FaceRefs[i].Index]);
                    }
                    ASSERT_EQ(face_count(a), face_count(b));
                    for (int f = 0; f < face_count(a); f++) {
                        const BodyFace &fa = a.Faces[f], &fb = b.Faces[f];
                        ASSERT_EQ(fa.Refs - a.FaceRefs, fb.Refs - b.FaceRefs);
                        ASSERT_EQ(fa.Count, fb.Count);
                        ASSERT_EQ(fa.Weight, fb.Weight);
                        ASSERT_EQ(fa.Tag, fb.Tag);
                        // A face the table path left pending is resolved before comparing.
                        Vec3 normal = fa.PlanePending ? face_normal(fa) : fa.Normal;
                        ASSERT_EQ(std::memcmp(&normal, &fb.Normal, sizeof normal), 0);
                    }
                    cuts++;
                }
    int masks = 0;
    for (bool s : seen) masks += s;
    // 125 normals times 6 offsets is 750.
    EXPECT_EQ(cuts, 750);
    EXPECT_TRUE(seen[0] && seen[255]);
    EXPECT_GT(masks, 40);
}
