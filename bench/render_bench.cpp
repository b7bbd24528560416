/*
 * Times the processor-side geometry of a bout frame for sets of 12, 4 and 1 lights. The bout scene
 * is ticked 200 times untimed; each timed iteration then sets the shared Renderer.LightDir for
 * each light in turn before building, copying and sorting that light's geometry, so each light's
 * results pass through Renderer.FrameGeometry.
 */
#include "game/game_flow.h"
#include "game/scenes.h"
#include "game/world.h"
#include "input/input.h"
#include "input/input_devices.h"
#include "render/lights.h"
#include "render/renderer.h"
#include "render/scene_geometry.h"

#include <benchmark/benchmark.h>

#include <cstring>

using namespace bb;

// What the processor does for a frame before the draw calls: every light's
// triangles and shadow volumes, sorted by texture index into the buffers.
static void BM_bout_frame_geometry(benchmark::State& state) {
    std::unique_ptr<World> world = new_world();
    input_reset();
    start_named_scene(*world, Input.State, "bout", false);
    for (int i = 0; i < 200; i++) game_tick(*world, Input.State, 0); // standing, as in a bout
    LightSet set = make_light_set(static_cast<int>(state.range(0)));
    static LitVertex lit[MaxLightVertices];
    static ShadowVertex shadow[MaxLightVertices];
    int lit_triangles = 0, shadow_triangles = 0;
    for (auto _ : state) {
        // Reset each iteration so the counters give one frame's totals summed over its lights, not
        // a sum across iterations.
        lit_triangles = shadow_triangles = 0;
        for (int i = 0; i < set.Count; i++) {
            Renderer.LightDir = set.Directions[i];
            build_light_geometry(*world);
            // ShadowCount counts triangles of three vertices each: 100 shadow triangles copy 300
            // ShadowVertex entries.
            std::memcpy(shadow, Renderer.FrameGeometry.Shadow,
                        Renderer.FrameGeometry.ShadowCount * 3 * sizeof(ShadowVertex));
            sort_lit_triangles(lit);
            lit_triangles += Renderer.FrameGeometry.LitCount;
            shadow_triangles += Renderer.FrameGeometry.ShadowCount;
        }
        benchmark::DoNotOptimize(lit);
        benchmark::DoNotOptimize(shadow);
    }
    state.counters["bodies"] = world->Physics.BodyCount;
    state.counters["lit_triangles"] = lit_triangles;
    state.counters["shadow_triangles"] = shadow_triangles;
}
BENCHMARK(BM_bout_frame_geometry)->Arg(12)->Arg(4)->Arg(1)->Unit(benchmark::kMicrosecond);
