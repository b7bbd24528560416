// Everything the renderer remembers between frames, in one record: the run's
// display and lighting choices, the projection in use, the device's buffers
// and textures, and the frame being drawn. The platform's GL state is apart
// (platform/gfx_gl.cpp); the world is the game's.
#pragma once

#include "math/vector_math.h"
#include "render/gfx.h"
#include "render/lights.h"
#include "render/projection.h"
#include "render/scene_geometry.h"
#include "render/shell_texts.h"
#include "render/texture_slots.h"

#include <cstdint>
#include <vector>

namespace bb {

struct RendererState {
    // The display chosen for this run; as they stand when no window chooses
    // and nothing was saved.
    int32_t DisplayWidth = 0; // the full-screen mode; 0 by 0 in a window (1024 by 768)
    int32_t DisplayHeight = 0;
    int32_t Windowed = 1; // 1 for a window, 0 for full screen
    // The lighting: the settings' choice, then the menu's lighting page's
    // (handed out after its tick).
    int32_t LightCount = 4; // 1, 2, 4 or 12
    int32_t ShadowsOn = 1;

    // The projection in use (use_projection) and its click-ray constants.
    Projection CurrentProjection = projection_for_display(1024, 768, true);
    float Aspect = CurrentProjection.Aspect;
    float RayOffsetX = CurrentProjection.RayOffsetX, RayOffsetY = CurrentProjection.RayOffsetY;
    float RayScaleX = CurrentProjection.RayScaleX, RayScaleY = CurrentProjection.RayScaleY;
    // The projection whose viewport and matrix the device has (follow_projection).
    Projection DeviceProjection = {};

    GfxBuffer LitVertexBuffer = 0;    // refilled every frame
    GfxBuffer ShadowVertexBuffer = 0; // likewise
    GfxTexture TextureSlots[TextureSlotCount] = {};
    GfxTexture FontAtlas = 0;

    // The frame being drawn: its lights, the light being drawn and its colour,
    // the camera, and the geometry placed for the light.
    LightSet Lights = make_light_set(4);
    Vec3 LightDir = {0, 1, 0};
    uint32_t LightColour = 0;
    Mat3 ViewMatrix = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
    Vec3 ViewPosition = {0, 0, 0};
    LightGeometry FrameGeometry = {};
    Vec3 WorldVertices[MaxBodyVertices] = {}; // a body's vertices in the world, placing it
    // When set, the next frame is read into CapturedFrame (RGBA, rows top
    // first) before it is shown, and the flag cleared.
    bool CaptureNextFrame = false;
    std::vector<uint8_t> CapturedFrame;
    // The shell's texts over the world's: "Paused", the controls, the markers.
    ShellTextsState Shell = {};
};

extern RendererState Renderer;

} // namespace bb
