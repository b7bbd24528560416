// The message pump's side of the game controllers.
#pragma once

#include <SDL.h>

namespace bb {

// Takes a controller event (a pad added or removed, a button, the left
// stick); false for any other event.
bool gamepad_event(const SDL_Event& e);

} // namespace bb
