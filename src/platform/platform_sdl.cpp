#include "platform/platform.h"

#include "input/gamepad.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "platform/audio.h"
#include "platform/gamepad_sdl.h"
#include "platform/platform_state.h"
#include "render/projection.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace bb {

// SDL's scancodes are the USB HID usages our table is keyed by.
static_assert(SDL_SCANCODE_A == 4 && SDL_SCANCODE_ESCAPE == 41 && SDL_SCANCODE_KP_ENTER == 88 &&
              SDL_SCANCODE_LCTRL == 224 && SDL_SCANCODE_UP == 82);

PlatformState Platform;

bool platform_init_video(std::string& error) {
    // Ctrl+C in a terminal should end the program, not become a close request.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set; use --headless to run "
                "without one";
        return false;
    }
    // NOTE: SDL falls back to an invisible off-screen driver when no display
    // answers; a window nobody can see is no window. An X server that just
    // lost its last client (the settings window) resets and drops new
    // connections for a moment, so a refusal is tried again.
    for (int attempt = 1;; attempt++) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = std::string("no display could be opened (") + SDL_GetError() +
                    "); use --headless to run without one";
            return false;
        }
        const char* used = SDL_GetCurrentVideoDriver();
        bool invisible = used && !driver &&
                         (std::strcmp(used, "offscreen") == 0 || std::strcmp(used, "dummy") == 0);
        if (!invisible) return true;
        SDL_Quit();
        if (attempt == 3) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    error = "no display could be opened; use --headless to run without one";
    return false;
}

// Switches the full-screen window to the chosen mode; false when the display
// has no such mode or refuses it.
static bool set_full_screen_mode(int width, int height) {
    SDL_DisplayMode want = {0, width, height, 0, nullptr}, mode;
    if (!SDL_GetClosestDisplayMode(0, &want, &mode) || mode.w != width || mode.h != height)
        return false;
    return SDL_SetWindowDisplayMode(Platform.MainWindow, &mode) == 0 &&
           SDL_SetWindowFullscreen(Platform.MainWindow, SDL_WINDOW_FULLSCREEN) == 0;
}

bool platform_open_window(int width, int height, bool fullscreen, bool vsync, std::string& error) {
    if (!platform_init_video(error)) return false;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    bool chosen_mode = fullscreen && width > 0 && height > 0;
    // NOTE: made at the full-screen size from the start: without a window
    // manager nothing would resize the window to the full screen later.
    SDL_DisplayMode desktop;
    if (fullscreen && !chosen_mode && SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        width = desktop.w;
        height = desktop.h;
    }
    if (!fullscreen) {
        Platform.WindowedWidth = width;
        Platform.WindowedHeight = height;
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (fullscreen && !chosen_mode ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    Platform.MainWindow = SDL_CreateWindow("Brawlbox", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  width, height, flags);
    if (!Platform.MainWindow) {
        error = std::string("the main window could not be created (") + SDL_GetError() +
                "); use --headless to run without a display";
        SDL_Quit();
        return false;
    }
    if (chosen_mode && !set_full_screen_mode(width, height)) {
        std::fprintf(stderr,
                     "brawlbox: the display refused the mode %dx%d; full screen in the desktop's "
                     "mode instead\n",
                     width, height);
        if (SDL_GetDesktopDisplayMode(0, &desktop) == 0)
            SDL_SetWindowSize(Platform.MainWindow, desktop.w, desktop.h);
        SDL_SetWindowFullscreen(Platform.MainWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    Platform.MainContext = SDL_GL_CreateContext(Platform.MainWindow);
    int stencil = 0;
    if (!Platform.MainContext || SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil) != 0 || stencil < 8) {
        error = Platform.MainContext
                    ? "the OpenGL context has no 8-bit stencil buffer"
                    : std::string("no OpenGL context could be created (") + SDL_GetError() + ")";
        error += "; use --headless to run without graphics";
        platform_close_window();
        return false;
    }
    // A driver without a swap interval presents at once; the loop keeps time either way.
    if (!vsync || SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(0);
    Platform.AppliedCursor = 1;
    // Without controllers the game is played on the keyboard as ever.
    std::string pad_error;
    if (!platform_open_gamepads(pad_error))
        std::fprintf(stderr, "brawlbox: %s\n", pad_error.c_str());
    return true;
}

void platform_close_window() {
    platform_close_gamepads();
    if (Platform.MainContext) SDL_GL_DeleteContext(Platform.MainContext);
    if (Platform.MainWindow) SDL_DestroyWindow(Platform.MainWindow);
    Platform.MainContext = nullptr;
    Platform.MainWindow = nullptr;
    SDL_Quit();
}

// The projection follows the window's back buffer.
static void follow_drawable() {
    if (!Platform.MainWindow) return;
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(Platform.MainWindow, &width, &height);
    resize_projection(width, height, !(SDL_GetWindowFlags(Platform.MainWindow) & SDL_WINDOW_FULLSCREEN));
}

void platform_toggle_full_screen() {
    if (!Platform.MainWindow) return;
    if (SDL_GetWindowFlags(Platform.MainWindow) & SDL_WINDOW_FULLSCREEN) {
        SDL_SetWindowFullscreen(Platform.MainWindow, 0);
        SDL_SetWindowSize(Platform.MainWindow, Platform.WindowedWidth, Platform.WindowedHeight);
    } else {
        SDL_GetWindowSize(Platform.MainWindow, &Platform.WindowedWidth, &Platform.WindowedHeight);
        // NOTE: sized to the desktop first: without a window manager nothing
        // else would make the window cover the screen.
        SDL_DisplayMode desktop;
        int display = SDL_GetWindowDisplayIndex(Platform.MainWindow);
        if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &desktop) == 0)
            SDL_SetWindowSize(Platform.MainWindow, desktop.w, desktop.h);
        SDL_SetWindowFullscreen(Platform.MainWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    follow_drawable();
}

// F11, or Enter with Alt: the window's own keys, never the game's.
static bool is_full_screen_key(const SDL_KeyboardEvent& key) {
    SDL_Scancode sc = key.keysym.scancode;
    if (sc == SDL_SCANCODE_F11) return !(key.keysym.mod & KMOD_ALT);
    return (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER) &&
           (key.keysym.mod & KMOD_ALT);
}

void platform_pump_messages() {
    // What the pads mean may have changed with the last tick.
    pads_follow_context();
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (gamepad_event(e)) continue;
        switch (e.type) {
        case SDL_KEYDOWN:
            if (is_full_screen_key(e.key)) {
                if (!e.key.repeat) platform_toggle_full_screen();
                break;
            }
            // Keys pressed with Alt are system keys: not recorded.
            if (e.key.keysym.mod & KMOD_ALT) break;
            source_key_down(KeyboardSource, scan_code_from_usb_usage(e.key.keysym.scancode));
            break;
        case SDL_KEYUP:
            // Releases are always taken, so no key can stay held.
            source_key_up(KeyboardSource, scan_code_from_usb_usage(e.key.keysym.scancode));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                // Back-buffer pixels, also on HiDPI where a window unit is several.
                int ww = 0, wh = 0, dw = 0, dh = 0;
                SDL_GetWindowSize(Platform.MainWindow, &ww, &wh);
                SDL_GL_GetDrawableSize(Platform.MainWindow, &dw, &dh);
                int x = e.button.x, y = e.button.y;
                if (ww > 0 && wh > 0 && (ww != dw || wh != dh)) {
                    x = static_cast<int>(static_cast<int64_t>(x) * dw / ww);
                    y = static_cast<int>(static_cast<int64_t>(y) * dh / wh);
                }
                input_click(x, y);
            }
            break;
        case SDL_WINDOWEVENT:
            // In order with the clicks: a click after a resize is taken with
            // the new projection.
            // A window moved to a display of another scale keeps its size in
            // window units but not in pixels.
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED)
                follow_drawable();
            break;
        case SDL_AUDIODEVICEADDED:
        case SDL_AUDIODEVICEREMOVED:
            platform_audio_device_event(e.type == SDL_AUDIODEVICEADDED, e.adevice.which,
                                        e.adevice.iscapture != 0);
            break;
        default:
            // SDL_QUIT (the close box) is ignored: the game is left from its menu.
            break;
        }
    }
    platform_audio_keep_time();
    if (Input.CursorShown != Platform.AppliedCursor) {
        Platform.AppliedCursor = Input.CursorShown;
        SDL_ShowCursor(Input.CursorShown ? SDL_ENABLE : SDL_DISABLE);
    }
}

uint64_t platform_milliseconds() {
    return SDL_GetTicks64();
}

void platform_yield() {
    std::this_thread::yield();
}

void platform_present_frame() {
    if (Platform.MainWindow) SDL_GL_SwapWindow(Platform.MainWindow);
}

void platform_drawable_size(int& width, int& height) {
    width = height = 0;
    if (Platform.MainWindow) SDL_GL_GetDrawableSize(Platform.MainWindow, &width, &height);
}

} // namespace bb
