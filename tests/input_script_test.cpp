#include "files/regular_file.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "replay/input_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace bb;

struct InputScriptTest : ::testing::Test {
    void SetUp() override {
        input_reset();
        clear_input_script();
    }
    void TearDown() override {
        input_reset();
        clear_input_script();
    }
};

TEST_F(InputScriptTest, EventsReachInputStateBeforeTheirTick) {
    std::string error;
    ASSERT_TRUE(parse_input_script("# a comment\n\n5 down up\n3 down 0x1E\n5 click 10 20\n"
                                   "7 up up\n7 down lshift\n",
                                   "s", error))
        << error;
    apply_input_events(2);
    EXPECT_EQ(Input.State.KeyDown[ScanA], 0);
    apply_input_events(4);
    EXPECT_EQ(Input.State.KeyDown[ScanA], 1);
    EXPECT_EQ(Input.State.KeyDown[ScanUp], 0);
    apply_input_events(5);
    EXPECT_EQ(Input.State.KeyDown[ScanUp], 1);
    EXPECT_EQ(Input.State.ClickX, 10);
    EXPECT_EQ(Input.State.ClickY, 20);
    apply_input_events(7);
    EXPECT_EQ(Input.State.KeyDown[ScanUp], 0);
    EXPECT_EQ(Input.State.KeyPressed[ScanUp], 1);
    EXPECT_EQ(Input.State.KeyDown[ScanLeftShift], 1);
}

TEST_F(InputScriptTest, BadLinesNameFileLineAndFault) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1 down up\nx down up\n", "walk.txt:2: 'x' is not a tick number"},
        {"1 jump up\n", "walk.txt:1: unknown event 'jump'"},
        {"1 down upp\n", "walk.txt:1: unknown key 'upp'"},
        {"1 down 0x100\n", "walk.txt:1: unknown key '0x100'"},
        {"1 down\n", "walk.txt:1: 'down' takes one key"},
        {"1 click 5\n", "walk.txt:1: 'click' takes two pixel coordinates"},
        {"-1 down up\n", "walk.txt:1: '-1' is not a tick number"},
        {"3\n", "walk.txt:1: an event needs"},
        {"+5 down up\n", "walk.txt:1: '+5' is not a tick number"},
        {"1 down 0x0x1E\n", "walk.txt:1: unknown key '0x0x1E'"},
        {"1 down 0x+1E\n", "walk.txt:1: unknown key '0x+1E'"},
        {"1 click +5 5\n", "walk.txt:1: 'click' takes two pixel coordinates"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_input_script(c.text, "walk.txt", error));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
    // A failed script leaves no events behind.
    apply_input_events(100);
    EXPECT_EQ(Input.State.KeyDown[ScanUp], 0);
}

// Bytes a file may hold but no line of a script means: a NUL ends no number,
// and a key name of any length comes back short and printable.
TEST_F(InputScriptTest, HostileBytesAreRefusedAndQuotedSafely) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {std::string("5\0 down up\n", 12), "s:1: '5\\x00' is not a tick number"},
        {std::string("1 down 0x1E\0\n", 14), "s:1: unknown key '0x1E\\x00'"},
        {"1 down " + std::string(5 << 20, 'k') + "\x1b\n",
         "s:1: unknown key '" + std::string(60, 'k') + "'..."},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parse_input_script(c.text, "s", error));
        EXPECT_EQ(error, c.message);
    }
}

// Only a regular file read to its end is a script: a missing file, a
// directory or a device is an error with the reason, never an empty script;
// a FIFO is refused at once, not waited on.
TEST_F(InputScriptTest, UnreadableFilesAreErrors) {
    std::string fifo = testing::TempDir() + "input_script_fifo";
    unlink(fifo.c_str());
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"/nonexistent/walk.txt",
         "/nonexistent/walk.txt: cannot be read: No such file or directory"},
        {"/tmp", "/tmp: cannot be read: Is a directory"},
        {"/dev/zero", "/dev/zero: cannot be read: not a regular file"},
        {fifo, fifo + ": cannot be read: not a regular file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(load_input_script(c.path, error));
        EXPECT_EQ(error, c.message);
    }
    unlink(fifo.c_str());
}

// A file over the limit is refused by its size: nothing of it is read, so a
// huge file costs no memory (a sparse one here, 4 GiB long).
TEST(InputFile, TooLongIsRefusedBeforeItIsRead) {
    std::string path = testing::TempDir() + "input_file_long";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(ftruncate(fileno(f), off_t(1) << 32), 0);
    std::fclose(f);
    std::string text, error;
    EXPECT_FALSE(read_input_file(path, size_t(64) << 20, "an input script", text, error));
    EXPECT_EQ(error, path + ": longer than 64 MiB, too long for an input script");
    EXPECT_LT(text.capacity(), size_t(1) << 20);
    // At the limit it is read whole.
    ASSERT_EQ(truncate(path.c_str(), 1000), 0);
    EXPECT_TRUE(read_input_file(path, 1000, "a test", text, error)) << error;
    EXPECT_EQ(text, std::string(1000, '\0'));
    ASSERT_EQ(truncate(path.c_str(), 1001), 0);
    EXPECT_FALSE(read_input_file(path, 1000, "a test", text, error));
    unlink(path.c_str());
}

// The replay grammar in a script: a click with its ray keeps that ray to the
// bit, whatever the projection; an undrawn tick is reported when its events
// apply; the first end is the script's end.
TEST_F(InputScriptTest, RaysUndrawnTicksAndTheEnd) {
    std::string error;
    ASSERT_TRUE(parse_input_script("4 click 10 20 0x1.8p-2 -0x1p-3\n9 end\n3 undrawn\n"
                                   "5 click 512 384\n12 down r\n7 end\n",
                                   "s", error))
        << error;
    EXPECT_EQ(input_script_end(), 7);
    EXPECT_EQ(input_script_last_tick(), 12);
    EXPECT_FALSE(apply_input_events(2));
    EXPECT_TRUE(apply_input_events(3));
    EXPECT_FALSE(apply_input_events(4));
    EXPECT_EQ(Input.State.ClickX, 10);
    EXPECT_EQ(Input.State.ClickRayX, 0.375f);
    EXPECT_EQ(Input.State.ClickRayY, -0.125f);
    apply_input_events(5);
    EXPECT_EQ(Input.State.ClickRayX, 0.0f); // the middle of the 1024 by 768 window
    apply_input_events(12);
    EXPECT_EQ(Input.State.KeyDown[ScanR], 1);
}

// What reaches InputState is handed on once: a key's repeat while it is still
// latched changes nothing and is left out; a click carries the ray it got.
// Detached devices reach nothing, but Escape asks for the end; a script
// still drives the input.
TEST_F(InputScriptTest, DeliveredEventsAndDetachedDevices) {
    input_key_down(ScanUp);
    input_key_down(ScanUp); // auto-repeat
    input_key_up(ScanDown); // not held
    input_click(0, 0);
    Input.State.KeyPressed[ScanUp] = 0; // its reader took it
    input_key_down(ScanUp);
    ASSERT_EQ(Input.DeliveredEvents.size(), 3u);
    EXPECT_EQ(Input.DeliveredEvents[0].Kind, ReplayKeyDown);
    EXPECT_EQ(Input.DeliveredEvents[1].Kind, ReplayClick);
    EXPECT_EQ(Input.DeliveredEvents[1].HasRay, 1);
    EXPECT_EQ(Input.DeliveredEvents[1].RayX, Input.State.ClickRayX);
    EXPECT_EQ(Input.DeliveredEvents[2].Kind, ReplayKeyDown);

    input_reset();
    Input.DevicesDetached = true;
    input_key_down(ScanLeft);
    input_click(5, 5);
    EXPECT_EQ(Input.State.KeyDown[ScanLeft], 0);
    EXPECT_EQ(Input.State.ClickX, -1);
    EXPECT_EQ(Input.DetachedEscape, 0);
    input_key_down(ScanEscape);
    EXPECT_EQ(Input.DetachedEscape, 1);
    EXPECT_EQ(Input.State.EscapeRequested, 0);
    EXPECT_TRUE(Input.DeliveredEvents.empty());
    std::string error;
    ASSERT_TRUE(parse_input_script("1 down left\n", "s", error)) << error;
    apply_input_events(1);
    EXPECT_EQ(Input.State.KeyDown[ScanLeft], 1);
    EXPECT_EQ(Input.DeliveredEvents.size(), 1u);
}
