/*
 * Tests the gamepad layer, which turns pad buttons and stick axes into the scan codes the game
 * already reads from the keyboard. pad_keys maps one pad state, given its slot and a PadContext,
 * to a set of codes. pad_connect and pad_disconnect assign the two slots. pad_button and pad_axis
 * press and release keys per source, so a key stays down while any source holds it. A change of
 * context followed by pads_follow_context drops keys whose meaning changed. PadFixture resets the
 * global Input and pad state before and after each test.
 */
#include "input/gamepad.h"
#include "input/input.h"
#include "input/input_devices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace bb;

namespace {

// The codes are sorted so that the order in which pad_keys lists them does not matter.
std::vector<int> sorted_codes(const PadKeys& keys) {
    std::vector<int> codes(keys.Codes, keys.Codes + keys.Count);
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Held keys are collected by scanning all 256 scan codes in ascending order, so the results come
// in code order.
std::vector<int> held_keys() {
    std::vector<int> codes;
    for (int sc = 0; sc < 256; sc++)
        if (Input.State.KeyDown[sc]) codes.push_back(sc);
    return codes;
}

struct PadFixture : ::testing::Test {
    void SetUp() override {
        input_reset();
        pads_reset();
    }
    void TearDown() override {
        input_reset();
        pads_reset();
    }
};

// In the cases below, the first field selects the result-screen mapping (A gives Space), and the
// second lets slot 1 drive the second wrestler's keys.
constexpr PadContext InBout = {0, 0};
constexpr PadContext InTwoPlayerBout = {0, 1};
constexpr PadContext OnResult = {1, 0};
constexpr PadContext OnTwoPlayerResult = {1, 1};

} // namespace

TEST(PadKeys, ButtonsAndStickStandForTheWrestlersKeys) {
    struct Case {
        const char* what;
        PadState state;
        int slot;
        PadContext context;
        std::vector<int> codes; // ascending
    };
    // Within equals the dead zone and presses nothing, while one step beyond it presses a key, so
    // the threshold is strictly greater. A negative stick Y means up.
    const int16_t Full = 32767, Beyond = PadStickDeadZone + 1, Within = PadStickDeadZone;
    // Stick down and the Y button press nothing in a bout. X together with d-pad down yields
    // ScanDown once, not twice. Slot 1 uses wrestler 0's keys unless the context is two-player.
    const Case cases[] = {
        {"nothing held", {0, 0, 0}, 0, InBout, {}},
        {"stick inside the dead zone", {0, Within, -Within}, 0, InBout, {}},
        {"stick up", {0, 0, -Beyond}, 0, InBout, {ScanUp}},
        {"stick up with some drift", {0, 9000, -32768}, 0, InBout, {ScanUp}},
        {"stick up and left", {0, -20000, -20000}, 0, InBout, {ScanUp, ScanLeft}},
        {"stick right", {0, Full, 0}, 0, InBout, {ScanRight}},
        {"stick down walks nowhere", {0, 0, Full}, 0, InBout, {}},
        {"d-pad up, left, right",
         {PadUp | PadLeft | PadRight, 0, 0},
         0,
         InBout,
         {ScanUp, ScanLeft, ScanRight}},
        {"d-pad down starts", {PadDown, 0, 0}, 0, InBout, {ScanDown}},
        {"X starts, with the d-pad down once", {PadX | PadDown, 0, 0}, 0, InBout, {ScanDown}},
        {"A pushes with both hands", {PadA, 0, 0}, 0, InBout, {ScanBackspace}},
        {"B pushes with one hand", {PadB, 0, 0}, 0, InBout, {ScanEnter}},
        {"Start is Escape", {PadStart, 0, 0}, 0, InBout, {ScanEscape}},
        {"Back is P (pause)", {PadBack, 0, 0}, 0, InBout, {ScanP}},
        {"Y and the shoulders mean nothing in a bout",
         {PadY | PadLeftShoulder | PadRightShoulder, 0, 0},
         0,
         InBout,
         {}},
        {"second pad in a single-player bout: wrestler 0",
         {PadA | PadUp, 0, 0},
         1,
         InBout,
         {ScanBackspace, ScanUp}},
        {"first pad in a two-player bout: wrestler 0",
         {PadUp | PadB, 0, 0},
         0,
         InTwoPlayerBout,
         {ScanEnter, ScanUp}},
        {"second pad in a two-player bout: wrestler 1",
         {PadUp | PadLeft | PadRight | PadX | PadA | PadB, 0, 0},
         1,
         InTwoPlayerBout,
         {ScanW, ScanCtrl, ScanA, ScanS, ScanD, ScanLeftShift}},
        {"result screen: A continues", {PadA, 0, 0}, 0, OnResult, {ScanSpace}},
        {"result screen: the shoulders orbit the camera",
         {PadLeftShoulder | PadRightShoulder, 0, 0},
         0,
         OnResult,
         {ScanLeft, ScanRight}},
        {"result screen, second player: A and the shoulders as the first's",
         {PadA | PadLeftShoulder, 0, 0},
         1,
         OnTwoPlayerResult,
         {ScanSpace, ScanLeft}},
        {"result screen: the stick still holds its keys",
         {PadStart, 0, -Full},
         0,
         OnResult,
         {ScanEscape, ScanUp}},
    };
    // The expected codes are sorted too, so each case can list them in any order.
    for (const Case& c : cases) {
        std::vector<int> want = c.codes;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(sorted_codes(pad_keys(c.state, c.slot, c.context)), want) << c.what;
    }
}

// Slots are given first-free, and reconnecting a known id returns its existing slot.
TEST_F(PadFixture, PadsTakeTheFirstFreeSlot) {
    EXPECT_EQ(pad_connect(7), 0);
    EXPECT_EQ(pad_connect(3), 1);
    EXPECT_EQ(pad_connect(7), 0) << "a pad connected twice keeps its slot";
    // A third pad gets -1, and its button events hold no key.
    EXPECT_EQ(pad_connect(9), -1) << "a third pad drives nothing";
    pad_button(9, PadA, true);
    EXPECT_EQ(held_keys(), std::vector<int>{});
    // The first pad leaves: the second keeps its slot (and its wrestler), a
    // new pad takes the first.
    pad_disconnect(7);
    // Removing the pad in slot 0 leaves the pad in slot 1 where it is, and slot 0 goes to the next
    // pad.
    EXPECT_EQ(Input.PadSlots[1].Id, 3);
    // An id of -1 is never given a slot.
    EXPECT_EQ(pad_connect(11), 0);
    EXPECT_EQ(pad_connect(-1), -1);
}

TEST_F(PadFixture, PressesReachTheGameAsKeyPresses) {
    pad_connect(0);
    pad_button(0, PadA, true);
    EXPECT_EQ(held_keys(), std::vector<int>{ScanBackspace});
    EXPECT_EQ(Input.State.KeyPressed[ScanBackspace], 1);
    // Start also raises the escape request, not just the Escape key.
    pad_button(0, PadStart, true);
    EXPECT_EQ(Input.State.EscapeRequested, 1);
    // The stick moving on its side of the dead zone presses nothing again.
    pad_axis(0, PadStickY, -20000);
    Input.State.KeyPressed[ScanUp] = 0;
    // KeyPressed was cleared by hand, and it stays 0 because moving further past the dead zone is
    // not a new press.
    pad_axis(0, PadStickY, -30000);
    EXPECT_EQ(Input.State.KeyPressed[ScanUp], 0);
    // Returning inside the dead zone releases Up.
    pad_axis(0, PadStickY, -1000);
    pad_button(0, PadA, false);
    pad_button(0, PadStart, false);
    EXPECT_EQ(held_keys(), std::vector<int>{});
}

TEST_F(PadFixture, AKeyIsReleasedOnlyWhenNoSourceHoldsIt) {
    // The keyboard and a pad.
    pad_connect(0);
    // Each source holds Up separately, so releasing it on the keyboard leaves it down while the
    // pad holds it.
    source_key_down(KeyboardSource, ScanUp);
    pad_button(0, PadUp, true);
    source_key_up(KeyboardSource, ScanUp);
    EXPECT_EQ(Input.State.KeyDown[ScanUp], 1);
    pad_button(0, PadUp, false);
    EXPECT_EQ(Input.State.KeyDown[ScanUp], 0);

    // Two pads on wrestler 0 in a single-player bout.
    pad_connect(1);
    // Two pads mapping to the same wrestler also count as separate holders of Backspace.
    pad_button(0, PadA, true);
    pad_button(1, PadA, true);
    pad_button(0, PadA, false);
    EXPECT_EQ(Input.State.KeyDown[ScanBackspace], 1);
    pad_button(1, PadA, false);
    EXPECT_EQ(Input.State.KeyDown[ScanBackspace], 0);

    // A pad and the keyboard, released the other way round.
    pad_button(1, PadB, true);
    // This also works in the other order, with the pad releasing first and the keyboard last.
    source_key_down(KeyboardSource, ScanEnter);
    pad_button(1, PadB, false);
    EXPECT_EQ(Input.State.KeyDown[ScanEnter], 1);
    source_key_up(KeyboardSource, ScanEnter);
    EXPECT_EQ(Input.State.KeyDown[ScanEnter], 0);
}

TEST_F(PadFixture, UnpluggingReleasesEverythingThePadHeld) {
    // In the two-player context, pad 5 in slot 1 maps to the second wrestler's keys.
    set_pad_context(InTwoPlayerBout);
    pad_connect(4);
    pad_connect(5);
    pad_button(4, PadA, true);
    pad_axis(4, PadStickY, -32768);
    pad_button(5, PadX, true);
    pad_axis(5, PadStickX, 32767);
    source_key_down(KeyboardSource, ScanUp);
    // The held keys are pad 4's A and stick-up, pad 5's X and stick-right, and the keyboard's Up.
    EXPECT_EQ(held_keys(), (std::vector<int>{ScanBackspace, ScanS, ScanD, ScanUp}));

    // Unplugging releases only the keys that pad held.
    pad_disconnect(5);
    EXPECT_EQ(held_keys(), (std::vector<int>{ScanBackspace, ScanUp}));
    // Up stays down because the keyboard still holds it.
    pad_disconnect(4);
    EXPECT_EQ(held_keys(), std::vector<int>{ScanUp}) << "the keyboard still holds Up";
    EXPECT_EQ(Input.PadSlots[0].Id, -1);
    // Its events after it left change nothing.
    pad_button(4, PadB, true);
    // A button from a departed id is ignored.
    EXPECT_EQ(Input.State.KeyDown[ScanEnter], 0);
}

TEST_F(PadFixture, AButtonHeldAcrossAChangeOfMeaningWaitsForItsRelease) {
    pad_connect(0);
    pad_button(0, PadA, true);
    pad_button(0, PadUp, true);
    // The bout is decided while A pushes: the push ends, but the result screen
    // is not skipped; Up, the same on both screens, stays held without a new press.
    Input.State.KeyPressed[ScanUp] = 0;
    // set_pad_context alone does not remap held buttons. pads_follow_context applies the new
    // context to them.
    set_pad_context(OnResult);
    pads_follow_context();
    // Up means the same on both screens and stays held with no new press. A's old Backspace is
    // released, and no Space is produced.
    EXPECT_EQ(held_keys(), std::vector<int>{ScanUp});
    EXPECT_EQ(Input.State.KeyPressed[ScanSpace], 0);
    EXPECT_EQ(Input.State.KeyPressed[ScanUp], 0);
    // Another button still works at once.
    pad_button(0, PadLeftShoulder, true);
    // A button pressed after the change maps under the new context at once.
    EXPECT_EQ(Input.State.KeyDown[ScanLeft], 1);
    // A pressed again continues.
    pad_button(0, PadA, false);
    // A re-press of A produces Space as both a press and a hold.
    pad_button(0, PadA, true);
    EXPECT_EQ(Input.State.KeyPressed[ScanSpace], 1);
    EXPECT_EQ(Input.State.KeyDown[ScanSpace], 1);

    // Back in a bout with A and the shoulder still held: Space and Left are
    // released, and A pushes only once pressed again.
    set_pad_context(InBout);
    // Going back to the bout releases Space and Left, which were held by A and the shoulder under
    // the result mapping.
    pads_follow_context();
    EXPECT_EQ(held_keys(), std::vector<int>{ScanUp});
    pad_button(0, PadA, false);
    pad_button(0, PadA, true);
    // Only a fresh press of A pushes, giving Backspace next to the still-held Up.
    EXPECT_EQ(held_keys(), (std::vector<int>{ScanBackspace, ScanUp}));
}
