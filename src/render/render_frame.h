// One frame: clear, the scene's passes, the texts, and showing it.
#pragma once

#include "math/vector_math.h"

#include <cstdint>
#include <vector>

namespace bb {

struct World;

// Draws the frame into the back buffer without showing it, with the lights
// of Lights and the camera's view.
void draw_frame(const World& world);
// At the end of a drawing tick: the lights from LightCount, draw_frame, then
// the picture is shown. When CaptureNextFrame is set, the picture is first
// read into CapturedFrame (RGBA, rows top first) and the flag cleared.
void render_frame(const World& world);

} // namespace bb
