/*
 * Exercises the breaking of bodies into pieces: a thrown cube breaking a static wall block during
 * world steps, direct calls to break_body and split_body with given seeds, the logging of empty
 * pieces, the limits of body and geometry storage, and storage reuse over many breaks.
 * FractureTest seeds the world's random stream with fixed values, so break_body's draws repeat
 * from run to run. Each test records BodyCount before a break and reads the pieces as the bodies
 * from that index on, because a break adds its pieces after the bodies already there.
 */
#include "app/main_loop.h"
#include "math/random_stream.h"
#include "output/debug_log.h"
#include "output/tick_events.h"
#include "physics/box.h"
#include "physics/fracture.h"
#include "physics/physics_step.h"
#include "physics_fixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace bb;

namespace {

struct FractureTest : PhysicsWorldTest {
    void SetUp() override {
        PhysicsWorldTest::SetUp();
        // Fixed seeds make the scatter draws repeat, so piece counts and placements are the same
        // on every run.
        random_seed(physics.Random, 1434, 6431);
    }
    // Returns pointers to every body from index first up to BodyCount, which is where the pieces
    // of a break land; with first equal to BodyCount the result is empty.
    std::vector<Body*> pieces_after(int first) {
        std::vector<Body*> out;
        for (int i = first; i < physics.BodyCount; i++) out.push_back(&physics.Bodies[i]);
        return out;
    }
};

// A static block with a BreakThreshold of 40, density 3 and sound settings; the thrown-cube test
// checks that pieces keep the density and the sound id.
Body* wall_block(PhysicsWorld& physics) {
    Body* block = make_box(physics, 8, -4, 0.5f, 0, 3, 0, 5, 0.0625f);
    make_static(*block);
    block->BreakThreshold = 40;
    block->Density = 3;
    block->SoundId = 2;
    block->SoundGain = 0.6f;
    return block;
}

} // namespace

TEST_F(FractureTest, ThrownCubeBreaksAWallBlock) {
    Body* ground = make_box(physics, 60, -1, 60, 0, -2, 0, 1, 1);
    make_static(*ground);
    Body* block = wall_block(physics);
    block->ItemId = 3;
    Body* cube = make_box(physics, 1.2f, -1.2f, 1.2f, 0, 4, -10, 2, 0.125f);
    scale_mass(*cube, 3);
    cube->Velocity = {0, 0, 2};
    // Marks the world as already stepped; with this set the pieces get a BreakThreshold of 120,
    // where the test below, with HasStepped at 0, expects 100000.
    physics.HasStepped = 1;
    int first_piece = physics.BodyCount;
    // Steps at most 20 ticks and stops on the tick the block is removed, so the pieces checked are
    // those of that break.
    for (int tick = 0; tick < 20 && !block->Removed; tick++) {
        world.Bout.TickCount++;
        world_step(world);
    }
    ASSERT_TRUE(block->Removed);
    EXPECT_EQ(physics.BrokenItemId, 3);
    std::vector<Body*> pieces = pieces_after(first_piece);
    // A break makes between one and five pieces.
    ASSERT_GE(pieces.size(), 1u);
    ASSERT_LE(pieces.size(), 5u);
    float volume = 0;
    for (Body* p : pieces) {
        EXPECT_EQ(p->Fixed, 0);
        EXPECT_EQ(p->TextureIndex, 5);
        EXPECT_EQ(p->SoundId, 2);
        EXPECT_FLOAT_EQ(p->Mass, 3 * p->Volume);
        EXPECT_FLOAT_EQ(p->BreakThreshold, 120.0f);
        EXPECT_EQ(p->JointLinks, nullptr);
        volume += p->Volume;
    }
    // The pieces together fill the block: their volumes sum to its volume within a relative 1e-4.
    EXPECT_NEAR(volume, block->Volume, block->Volume * 1e-4f);
}

TEST_F(FractureTest, PiecesFillTheBodyAndStartAtTheirPlaces) {
    Body* box = make_box(physics, 2, -1, 1.5f, 10, 20, 30, 4, 0.5f);
    mat3_post_rotate_y(box->Orientation, 0.4f);
    box->Velocity = {0.1f, 0.2f, 0.3f};
    box->AngularVelocity = {0.01f, 0, 0};
    box->ItemId = 5;
    // An earlier broken item id is preset, so the check below shows that this box's id 5 does not
    // replace it.
    physics.BrokenItemId = 3;
    physics.HasStepped = 0;
    int first = physics.BodyCount;
    break_body(physics, *box, box->Position);
    EXPECT_TRUE(box->Removed);
    EXPECT_EQ(physics.BrokenItemId, 3); // the first broken item is kept
    ASSERT_EQ(physics.SoundCount, 1);
    const SoundEvent& t = physics.Sounds[0];
    EXPECT_EQ(t.Effect, 1);
    EXPECT_FLOAT_EQ(t.Volume, 0.25f);
    // One break sound: effect 1, volume 0.25 and a frequency of (volume / 140) to the power -0.25,
    // so larger bodies sound lower.
    EXPECT_FLOAT_EQ(t.Frequency, std::pow(box->Volume / 140.0f, -0.25f));

    std::vector<Body*> pieces = pieces_after(first);
    ASSERT_EQ(pieces.size(), 5u);
    float volume = 0;
    for (Body* p : pieces) {
        volume += p->Volume;
        Vec3 c = p->TextureOffset; // the piece's centroid in the box's frame
        // Each piece starts at its centroid pushed outward by 1.01 from the box's centre and
        // carried into the world by the box's turned frame, and its own centroid is then near its
        // origin.
        Vec3 expected = body_to_world(*box, vec3_scale(c, 1.01f));
        EXPECT_NEAR(p->Position.x, expected.x, 1e-4f);
        EXPECT_NEAR(p->Position.y, expected.y, 1e-4f);
        EXPECT_NEAR(p->Position.z, expected.z, 1e-4f);
        EXPECT_NEAR(p->Centroid.x, 0, 1e-4f);
        EXPECT_EQ(p->Velocity.z, 0.3f);
        EXPECT_EQ(p->AngularVelocity.x, 0.01f);
        EXPECT_EQ(p->Orientation.m[0], box->Orientation.m[0]);
        EXPECT_FLOAT_EQ(p->Mass, p->Volume);
        EXPECT_EQ(p->BreakThreshold, 100000.0f); // broken before any step
        int cut = 0;
        // Faces tagged -1 are the cut faces; every piece has at least one, since each cell meets
        // another.
        for (BodyFace* f = p->Faces; f != p->FacesEnd; f++) cut += f->Tag == -1;
        EXPECT_GE(cut, 1);
    }
    EXPECT_NEAR(volume, box->Volume, box->Volume * 1e-4f);
    // A removed body does not break again.
    int count = physics.BodyCount;
    break_body(physics, *box, box->Position);
    // The second call on the removed box adds neither bodies nor sounds.
    EXPECT_EQ(physics.BodyCount, count);
    EXPECT_EQ(physics.SoundCount, 1);
}

TEST_F(FractureTest, JointEndsGoToThePieceOfTheNearestSeed) {
    // The joint's end on the arm is at x = 3 in the arm's frame; of the seeds at x = -2, 0 and
    // 2.5, the third is nearest, so its piece, the third one made, must take the joint.
    Body* arm = make_box(physics, 3, -0.5f, 0.5f, 0, 10, 0, 0, 1);
    Body* hand = make_box(physics, 0.5f, -0.5f, 0.5f, 3.5f, 10, 0, 0, 1);
    Joint& j = physics.Joints[physics.JointCount++];
    j = Joint{};
    j.BodyA = arm;
    j.BodyB = hand;
    j.AnchorA = {3, 0, 0};
    j.AnchorB = {-0.5f, 0, 0};
    rebuild_joint_links(physics);
    const Vec3 seeds[3] = {{-2, 0, 0}, {0, 0, 0}, {2.5f, 0, 0}};
    int first = physics.BodyCount;
    split_body(physics, *arm, seeds, 3);
    ASSERT_EQ(physics.BodyCount, first + 3);
    Body* nearest = &physics.Bodies[first + 2];
    EXPECT_EQ(j.BodyA, nearest);
    Vec3 c = nearest->TextureOffset;
    // The anchor is moved into the piece's frame by subtracting the piece's centroid in the arm's
    // frame.
    EXPECT_NEAR(j.AnchorA.x, 3 - c.x, 1e-5f);
    EXPECT_EQ(j.BodyB, hand);
    // The split moves joint ends but leaves the new piece with no link list.
    EXPECT_EQ(nearest->JointLinks, nullptr);
}

// The empty piece is counted in the world; the app's line for it goes to the
// state folder, and only when asked for; never into the working directory.
TEST_F(FractureTest, EmptyPieceIsLoggedAndSkipped) {
    // A state folder unique to this process under the test temp directory, so parallel runs do not
    // share a log.
    std::string state = ::testing::TempDir() + "fracture_state_" + std::to_string(getpid());
    std::string log_path = state + "/brawlbox/debug.log";
    const char* home = std::getenv("HOME");
    const std::string saved_home = home ? home : "";
    // A relative XDG_STATE_HOME is to be ignored.
    setenv("HOME", "/home/player", 1);
    setenv("XDG_STATE_HOME", "state", 1);
    EXPECT_EQ(debug_log_path(), "/home/player/.local/state/brawlbox/debug.log");
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    ASSERT_EQ(debug_log_path(), log_path);
    // Removes any leftover debug.! from the working directory, so the check at the end that it is
    // absent means something.
    std::remove("debug.!");
    // One seed far outside the box gives one real piece and one empty cell; the empty count goes
    // to 1 and deliver_tick_events sets it back to 0.
    auto break_with_empty_piece = [&] {
        Body* box = make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
        // The second seed lies far outside: its cell misses the box.
        const Vec3 seeds[2] = {{0, 0, 0}, {50, 0, 0}};
        int first = physics.BodyCount;
        split_body(physics, *box, seeds, 2);
        EXPECT_EQ(physics.BodyCount, first + 1);
        EXPECT_TRUE(box->Removed);
        EXPECT_EQ(physics.EmptyPieces, 1);
        deliver_tick_events(world);
        EXPECT_EQ(physics.EmptyPieces, 0);
    };
    auto file_text = [](const std::string& path) {
        std::ifstream f(path);
        std::stringstream text;
        text << f.rdbuf();
        // Gives "(none)" when the file cannot be read, so an absent log compares unequal to any
        // written text.
        return f ? text.str() : std::string("(none)");
    };

    unsetenv("BRAWLBOX_DEBUG_LOG");
    break_with_empty_piece();
    // With BRAWLBOX_DEBUG_LOG unset, delivering the count writes no log.
    EXPECT_EQ(file_text(log_path), "(none)");

    setenv("BRAWLBOX_DEBUG_LOG", "1", 1);
    break_with_empty_piece();
    unsetenv("BRAWLBOX_DEBUG_LOG");
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(file_text(log_path), "halott 0\n");
    EXPECT_EQ(file_text("debug.!"), "(none)");
    // Removes the state folder and restores HOME as it was, or unsets it if it was unset.
    std::filesystem::remove_all(state);
    if (home)
        setenv("HOME", saved_home.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST_F(FractureTest, LimitsOfABreak) {
    // A sliver the scatter cube hardly meets: the draws give up, no piece.
    Body* sliver = make_box(physics, 1, -1e-7f, 1, 0, 0, 0, 0, 1);
    int count = physics.BodyCount;
    break_body(physics, *sliver, sliver->Position);
    EXPECT_TRUE(sliver->Removed);
    // The box is 1e-7 thick, so most scatter draws miss it; the draws stop without a piece, and at
    // most five come out.
    EXPECT_LE(physics.BodyCount - count, 5);

    // A nearly full world makes the pieces that fit.
    clear_physics_world(physics);
    while (physics.BodyCount < MaxBodies - 2) make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
    Body* box = make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
    break_body(physics, *box, box->Position);
    // MaxBodies - 2 boxes plus this one leave room for one body, so exactly one piece is made and
    // the world is full.
    EXPECT_EQ(physics.BodyCount, MaxBodies);
    EXPECT_TRUE(box->Removed);

    // A full geometry pool: the cells find no room and come out empty.
    clear_physics_world(physics);
    Body* last = nullptr;
    for (;;) {
        // Setting BodyCount back to 0 whenever the body array fills lets boxes keep taking
        // geometry until make_box returns null, so the loop ends with the pool full; last is the
        // final box that fit.
        if (physics.BodyCount == MaxBodies) physics.BodyCount = 0;
        Body* b = make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
        if (!b) break;
        last = b;
    }
    ASSERT_LT(physics.BodyCount, MaxBodies);
    count = physics.BodyCount;
    physics.EmptyPieces = 0;
    break_body(physics, *last, last->Position);
    EXPECT_TRUE(last->Removed);
    EXPECT_EQ(physics.BodyCount, count);
    // No piece fits, so no body is added, the empty cells are counted, and each pool top stays
    // within its limit.
    EXPECT_GT(physics.EmptyPieces, 0);
    EXPECT_LE(physics.VertexTop, PoolVertices);
    EXPECT_LE(physics.FaceRefTop, PoolFaceRefs);
    EXPECT_LE(physics.FaceTop, PoolFaces);
}

TEST_F(FractureTest, ThousandsOfBreaksReuseStorage) {
    BodyFaceRef* piece_refs = nullptr;
    for (int round = 0; round < 3000; round++) {
        clear_physics_world(physics);
        Body* box = make_box(physics, 1, -1, 1, 0, 0, 0, 0, 1);
        break_body(physics, *box, box->Position);
        ASSERT_GT(physics.BodyCount, 1);
        // The box is body 0 and its first piece body 1; every round's piece must get the same face
        // refs as round 0, so clearing the world hands geometry storage back and 3000 breaks never
        // run it out.
        if (round == 0) piece_refs = physics.Bodies[1].FaceRefs;
        ASSERT_EQ(physics.Bodies[1].FaceRefs, piece_refs);
    }
}
