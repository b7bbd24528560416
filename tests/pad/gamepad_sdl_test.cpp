// Game pads end to end: virtual controllers attached to SDL in this process,
// their events taken by the platform's message pump, and the game ticked here
// as the main loop ticks it. Each run is compared with the run of the keys the
// pad's actions stand for: the traces must be the same, line for line.
#include "app/main_loop.h"
#include "game/scenes.h"
#include "game/world.h"
#include "input/gamepad.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "output/run_output.h"
#include "output/run_report.h"
#include "output/tick_events.h"
#include "platform/platform.h"
#include "replay/input_script.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace bb;

namespace {

// An id SDL's mapping database does not know: only our virtual pads are
// taken, never a real one that happens to be plugged in.
constexpr Uint16 TestVendor = 0xBB01, TestProduct = 0x0001;

// One line of a pad script: "TICK PAD CONTROL [VALUE]". CONTROL is a button
// (a, b, x, y, start, back, lb, rb, up, down, left, right) held while VALUE is
// 1, "stickx" or "sticky" set to VALUE, or "plug" / "unplug" (the pad attached
// or taken away).
struct PadAction {
    int64_t Tick;
    int Pad;
    std::string Control;
    int Value;
};

std::vector<PadAction> parse_pad_script(const std::string& text) {
    std::vector<PadAction> actions;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        PadAction a = {0, 0, "", 0};
        if (!(words >> a.Tick >> a.Pad >> a.Control)) continue;
        words >> a.Value;
        actions.push_back(a);
    }
    return actions;
}

int sdl_button(const std::string& name) {
    static const struct {
        const char* Name;
        int Button;
    } Buttons[] = {
        {"a", SDL_CONTROLLER_BUTTON_A},
        {"b", SDL_CONTROLLER_BUTTON_B},
        {"x", SDL_CONTROLLER_BUTTON_X},
        {"y", SDL_CONTROLLER_BUTTON_Y},
        {"back", SDL_CONTROLLER_BUTTON_BACK},
        {"start", SDL_CONTROLLER_BUTTON_START},
        {"lb", SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
        {"rb", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
        {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},
        {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
        {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT},
        {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
    };
    for (const auto& b : Buttons)
        if (name == b.Name) return b.Button;
    return -1;
}

std::string read_text(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct PadRun : ::testing::Test {
    // Virtual pads by the number the scripts give them.
    static constexpr int MaxPads = 3;
    SDL_Joystick* Pads[MaxPads] = {};
    std::string TracePath;

    void SetUp() override {
        SDL_SetHint(SDL_HINT_GAMECONTROLLER_IGNORE_DEVICES_EXCEPT, "0xBB01/0x0001");
        input_reset();
        pads_reset();
        std::string error;
        ASSERT_TRUE(platform_open_gamepads(error)) << error;
        char path[] = "/tmp/brawlbox_pad_trace.XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        TracePath = path;
    }
    void TearDown() override {
        for (int p = 0; p < MaxPads; p++) unplug(p);
        platform_close_gamepads();
        SDL_Quit();
        input_reset();
        pads_reset();
        clear_input_script();
        Loop.TicksRun = 0;
        std::remove(TracePath.c_str());
    }

    void plug(int pad) {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = TestVendor;
        desc.product_id = TestProduct;
        desc.name = "Brawlbox test pad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        Pads[pad] = SDL_JoystickOpen(index);
        ASSERT_NE(Pads[pad], nullptr) << SDL_GetError();
    }

    void unplug(int pad) {
        if (!Pads[pad]) return;
        SDL_JoystickID id = SDL_JoystickInstanceID(Pads[pad]);
        SDL_JoystickClose(Pads[pad]);
        Pads[pad] = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); i++)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
    }

    void act(const PadAction& a) {
        if (a.Control == "plug") return plug(a.Pad);
        if (a.Control == "unplug") return unplug(a.Pad);
        ASSERT_NE(Pads[a.Pad], nullptr) << "pad " << a.Pad << " is not plugged in";
        if (a.Control == "stickx" || a.Control == "sticky") {
            int axis =
                a.Control == "stickx" ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_LEFTY;
            SDL_JoystickSetVirtualAxis(Pads[a.Pad], axis, static_cast<Sint16>(a.Value));
            return;
        }
        int button = sdl_button(a.Control);
        ASSERT_GE(button, 0) << "unknown control " << a.Control;
        SDL_JoystickSetVirtualButton(Pads[a.Pad], button, a.Value ? 1 : 0);
    }

    // Runs ticks of a scene with the keys of a script and the pads' actions,
    // pumping messages before every tick as the main loop does, and returns
    // the trace.
    std::string run(bool two_players, const std::string& keys, const std::string& pads,
                    int64_t ticks) {
        std::string error;
        EXPECT_TRUE(parse_input_script(keys, "keys", error)) << error;
        std::vector<PadAction> actions = parse_pad_script(pads);
        input_reset();
        Loop.TicksRun = 0;
        EXPECT_TRUE(open_trace(TracePath, error)) << error;
        std::unique_ptr<World> world = new_world();
        start_named_scene(*world, Input.State, "bout", two_players);
        deliver_tick_events(*world);
        size_t next = 0;
        for (int64_t tick = 0; tick <= ticks; tick++) {
            for (; next < actions.size() && actions[next].Tick <= tick; next++) act(actions[next]);
            platform_pump_messages();
            if (tick > 0) run_tick(*world, 1);
            world->FramePending = 0;
        }
        EXPECT_TRUE(close_trace(error)) << error;
        clear_input_script();
        return read_text(TracePath);
    }

    // The pads' run and the keys' run give the same trace, which is not that
    // of a bout left alone. Returns the pads' trace.
    std::string expect_same_as_keys(bool two_players, const std::string& keys,
                                    const std::string& pads, int64_t ticks) {
        std::string by_keys = run(two_players, keys, "", ticks);
        std::string by_pads = run(two_players, "", pads, ticks);
        std::string alone = run(two_players, "", "", ticks);
        EXPECT_FALSE(by_keys.empty());
        EXPECT_NE(by_keys, alone) << "the keys changed nothing: the comparison shows nothing";
        EXPECT_TRUE(by_pads == by_keys) << "the pads' trace differs from the keys'";
        return by_pads;
    }
};

} // namespace

TEST_F(PadRun, SDLSeesTheVirtualPadAsAGameController) {
    plug(0);
    plug(1);
    platform_pump_messages();
    EXPECT_EQ(Input.PadSlots[0].Id, SDL_JoystickInstanceID(Pads[0]));
    EXPECT_EQ(Input.PadSlots[1].Id, SDL_JoystickInstanceID(Pads[1]));
}

TEST_F(PadRun, StartWalkTurnAndPushesReachWrestlerZeroAsTheKeysDo) {
    // Every command here changes the bout (dropping any one changes the trace).
    const char* keys = "1 down down\n"
                       "470 up down\n"
                       "470 down up\n"
                       "500 down backspace\n"
                       "515 up backspace\n"
                       "560 down enter\n"
                       "572 up enter\n"
                       "600 down left\n"
                       "620 up left\n"
                       "630 down right\n"
                       "650 up right\n"
                       "660 down down\n"
                       "690 up down\n"
                       "700 up up\n";
    // The stick walks and turns right, the d-pad turns left, X and the d-pad
    // down start; a stick within its dead zone does nothing.
    const char* pads = "0 0 plug\n"
                       "1 0 x 1\n"
                       "470 0 x 0\n"
                       "470 0 sticky -32768\n"
                       "480 0 stickx -9000\n"
                       "500 0 a 1\n"
                       "515 0 a 0\n"
                       "560 0 b 1\n"
                       "572 0 b 0\n"
                       "600 0 left 1\n"
                       "620 0 left 0\n"
                       "630 0 stickx 32767\n"
                       "650 0 stickx 0\n"
                       "660 0 down 1\n"
                       "690 0 down 0\n"
                       "700 0 sticky 0\n";
    expect_same_as_keys(false, keys, pads, 760);
}

TEST_F(PadRun, TheSecondPadDrivesWrestlerOneInATwoPlayerBout) {
    const char* keys = "1 down down\n"
                       "1 down s\n"
                       "370 up down\n"
                       "370 up s\n"
                       "380 down up\n"
                       "380 down w\n"
                       "400 down a\n"
                       "420 up a\n"
                       "430 down d\n"
                       "450 up d\n"
                       "460 down backspace\n"
                       "475 up backspace\n"
                       "480 down lctrl\n"
                       "492 up lctrl\n"
                       "500 down lshift\n"
                       "515 up lshift\n"
                       "540 up up\n"
                       "540 up w\n";
    const char* pads = "0 0 plug\n"
                       "0 1 plug\n"
                       "1 0 down 1\n"
                       "1 1 x 1\n"
                       "370 0 down 0\n"
                       "370 1 x 0\n"
                       "380 0 up 1\n"
                       "380 1 sticky -20000\n"
                       "400 1 stickx -32768\n"
                       "420 1 stickx 0\n"
                       "430 1 right 1\n"
                       "450 1 right 0\n"
                       "460 0 a 1\n"
                       "475 0 a 0\n"
                       "480 1 b 1\n"
                       "492 1 b 0\n"
                       "500 1 a 1\n"
                       "515 1 a 0\n"
                       "540 0 up 0\n"
                       "540 1 sticky 0\n";
    expect_same_as_keys(true, keys, pads, 600);
}

TEST_F(PadRun, UnpluggingMidBoutReleasesWhatThePadHeldAndANewPadTakesOver) {
    // Walking and pushing when the pad goes; a pad plugged in later drives
    // wrestler 0 again.
    const char* keys = "1 down down\n"
                       "470 up down\n"
                       "470 down up\n"
                       "500 down backspace\n"
                       "520 up up\n"
                       "520 up backspace\n"
                       "560 down enter\n"
                       "572 up enter\n";
    const char* pads = "0 0 plug\n"
                       "1 0 x 1\n"
                       "470 0 x 0\n"
                       "470 0 sticky -32768\n"
                       "500 0 a 1\n"
                       "520 0 unplug\n"
                       "540 1 plug\n"
                       "560 1 b 1\n"
                       "572 1 b 0\n";
    expect_same_as_keys(false, keys, pads, 640);
}

TEST_F(PadRun, InASinglePlayerBoutEitherPadDrivesWrestlerZeroUntilBothLetGo) {
    const char* keys = "1 down down\n"
                       "470 up down\n"
                       "470 down up\n"
                       "560 up up\n";
    // Both pads hold forward; the first letting go changes nothing.
    const char* pads = "0 0 plug\n"
                       "0 1 plug\n"
                       "1 1 down 1\n"
                       "470 1 down 0\n"
                       "470 0 up 1\n"
                       "500 1 sticky -32768\n"
                       "530 0 up 0\n"
                       "560 1 sticky 0\n";
    expect_same_as_keys(false, keys, pads, 620);
}

TEST_F(PadRun, OnTheResultScreenTheShouldersOrbitAndAContinues) {
    // The computer wins while X keeps the hand down (decided at tick 623);
    // then the camera orbits and A starts the next bout.
    const char* keys = "1 down down\n"
                       "700 down left\n"
                       "760 up left\n"
                       "780 down right\n"
                       "800 up right\n"
                       "850 down space\n"
                       "851 up space\n";
    const char* pads = "0 0 plug\n"
                       "1 0 x 1\n"
                       "700 0 lb 1\n"
                       "760 0 lb 0\n"
                       "780 0 rb 1\n"
                       "800 0 rb 0\n"
                       "850 0 a 1\n"
                       "851 0 a 0\n";
    std::string trace = expect_same_as_keys(false, keys, pads, 900);
    EXPECT_NE(trace.find("{\"tick\":900,\"game_state\":0,"), std::string::npos) << "no new bout";
}
