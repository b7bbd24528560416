// Game controllers through SDL's game controller API and its mapping
// database: their events become the calls of app/gamepad.h, nothing more.
#include "platform/gamepad_sdl.h"

#include "input/gamepad.h"
#include "input/input_devices.h"
#include "platform/platform.h"
#include "platform/platform_state.h"

#include <cstdio>

namespace bb {

// Maps an SDL controller button to the game's pad bit. Every other button (the stick clicks, the
// guide button and any others) gives 0, and callers take 0 as a button to ignore.
static uint32_t pad_button_of(int button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
        return PadA;
    case SDL_CONTROLLER_BUTTON_B:
        return PadB;
    case SDL_CONTROLLER_BUTTON_X:
        return PadX;
    case SDL_CONTROLLER_BUTTON_Y:
        return PadY;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PadBack;
    case SDL_CONTROLLER_BUTTON_START:
        return PadStart;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PadLeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PadRightShoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PadRight;
    default:
        return 0;
    }
}

// Linear search of the slots for an instance id, or -1 when none matches. Called with -1 it finds
// the first free slot, because the slot loops here treat an Id below 0 as free.
static int slot_of(SDL_JoystickID id) {
    for (int k = 0; k < PadSlotCount; k++)
        if (Input.PadSlots[k].Id == id) return k;
    return -1;
}

// Opens the controller at a device index into the first free slot, with
// what it holds already.
static void open_pad(int device_index) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
    // A negative id means SDL has no instance at this index. An id already in a slot means the
    // controller is open, so a repeated added event, or the rescan after a removal, never opens it
    // twice.
    if (id < 0 || slot_of(id) >= 0) return;
    const char* name = SDL_GameControllerNameForIndex(device_index);
    // The free-slot test comes before SDL_GameControllerOpen, so a controller beyond the slots is
    // never opened and holds no SDL handle.
    if (slot_of(-1) < 0) {
        std::fprintf(stderr, "brawlbox: game controller '%s' not used: two are in play\n",
                     name ? name : "?");
        return;
    }
    SDL_GameController* controller = SDL_GameControllerOpen(device_index);
    if (!controller) {
        std::fprintf(stderr, "brawlbox: game controller '%s' could not be opened (%s)\n",
                     name ? name : "?", SDL_GetError());
        return;
    }
    // The SDL handle is kept at the slot index pad_connect returns, which is where close_pad looks
    // it up again through slot_of.
    int k = pad_connect(id);
    Platform.Controllers[k] = controller;
    // A button already held when the controller is opened sends no down event, so each mapped
    // button's current state is read once here.
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; b++) {
        uint32_t button = pad_button_of(b);
        if (button &&
            SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b)))
            pad_button(id, button, true);
    }
    // Likewise the stick's current position is passed on now, not only after its next motion
    // event.
    pad_axis(id, PadStickX, SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX));
    pad_axis(id, PadStickY, SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
}

// Fills free slots from the controllers attached, in device order.
static void open_waiting_pads() {
    // The loop stops as soon as no slot is free. Joysticks without a game controller mapping are
    // skipped.
    for (int i = 0; i < SDL_NumJoysticks() && slot_of(-1) >= 0; i++)
        if (SDL_IsGameController(i)) open_pad(i);
}

static void close_pad(SDL_JoystickID id) {
    int k = slot_of(id);
    if (k < 0) return;
    // The game side is told of the loss before the handle is closed and its entry cleared.
    pad_disconnect(id);
    SDL_GameControllerClose(Platform.Controllers[k]);
    Platform.Controllers[k] = nullptr;
}

bool platform_open_gamepads(std::string& error) {
    // A second call adds no second reference to the subsystem.
    if (Platform.GamepadsOpen) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        error = std::string("game controllers are not available (") + SDL_GetError() + ")";
        return false;
    }
    Platform.GamepadsOpen = true;
    open_waiting_pads();
    return true;
}

void platform_close_gamepads() {
    if (!Platform.GamepadsOpen) return;
    for (int k = 0; k < PadSlotCount; k++)
        if (Input.PadSlots[k].Id >= 0) close_pad(Input.PadSlots[k].Id);
    // Runs only after every open handle has been closed through close_pad.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    Platform.GamepadsOpen = false;
}

bool gamepad_event(const SDL_Event& e) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // A device index here; the other events name the instance.
        open_pad(e.cdevice.which);
        return true;
    case SDL_CONTROLLERDEVICEREMOVED:
        // A removal frees a slot, so a controller that was turned away earlier because both slots
        // were full is picked up here.
        close_pad(e.cdevice.which);
        open_waiting_pads();
        return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // Unmapped buttons still count as handled (true); they just lead to no pad_button call.
        if (uint32_t button = pad_button_of(e.cbutton.button))
            pad_button(e.cbutton.which, button, e.type == SDL_CONTROLLERBUTTONDOWN);
        return true;
    case SDL_CONTROLLERAXISMOTION:
        // Only the left stick is passed on. Other axes, such as the right stick and the triggers,
        // are taken as handled and dropped.
        if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            pad_axis(e.caxis.which, PadStickX, e.caxis.value);
        else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            pad_axis(e.caxis.which, PadStickY, e.caxis.value);
        return true;
    default:
        return false;
    }
}

} // namespace bb
