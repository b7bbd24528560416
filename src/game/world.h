// The whole simulation as one value: everything a tick reads and writes.
// Functions of the game take the world they work on; what stays global is
// constant (tables, programs, the song) or the platform's (window, device,
// audio output). Worlds share nothing, so several can run on several threads.
#pragma once

#include "game/camera.h"
#include "game/text_queue.h"
#include "physics/physics_world.h"
#include "wrestler/wrestler.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace bb {

// The hard level's search, one per wrestler (game/planner.h). Everything a
// search needs between ticks is here or in the world's plan images, so a
// saved world goes on planning exactly as the original would.
enum PlanImage : int { PlanBase = 0, PlanWork = 1, PlanImageCount = 2 };
struct PlannerState {
    int32_t Stage;     // PlanIdle, PlanForeseeing, PlanTrying or PlanDone
    int32_t Candidate; // the plan being tried
    int32_t Played;    // ticks played of the foresight under way
    int32_t Best;      // the best plan tried so far; -1 for none
    float BestScore;
    int32_t Plan;      // the plan in force; 0 is classic's own choices
    int32_t PlanTick;  // the tick it came into force
    // PlanBase: the world foreseen at the next decision; PlanWork: the
    // foresight under way, between two ticks.
    int32_t ImageBytes[PlanImageCount];
    uint64_t ImageSource[PlanImageCount]; // the address of the world each was taken from
    uint64_t ImageHash[PlanImageCount];   // world_hash of that world, standing in for it
};

// Room for a plan image: a bout's world takes about 200 KB, more with debris.
// A world too big for it is not planned for (classic's choices then).
constexpr int PlanImageRoom = 1 << 20;

struct World {
    BoutState Bout; // game state, tick, scores and the wrestlers
    int32_t OpponentLevel;  // ComputerLevel of the computer in a one-player bout; survives scenes
    int32_t DemoLevels[2];  // ComputerLevel of each side of the demo
    PlannerState Planners[2]; // by wrestler
    int32_t TwoPlayers;    // 1 when wrestler 1 is played from the keyboard
    int32_t MenuPage;      // 0 main, 1 lighting, 3 documentation; survives scene changes
    int32_t BoutsStarted;  // bouts of this world that started and that were decided
    int32_t BoutsDecided;
    uint8_t DemoMode;      // the attract mode: the computer on both sides, bout after bout
    int32_t DemoBoutNumber; // the demo bout being played
    uint8_t FramePending;  // set by a drawing tick: the frame is to be rendered now
    int32_t QuitRequested; // the menu's "Quit" or Escape there
    uint8_t CursorShown;   // the cursor visibility the scene asks for
    int32_t MenuFade;      // 255 until a choice; drops by 2 a tick after it
    int32_t ClickCooldown; // ticks until a click may throw again
    float ShadowLength;    // how far shadow volumes reach: 40, 80 in the menu
    uint32_t SceneColour;  // 0x00RRGGBB the whole scene is modulated with
    // The lighting page's choice, handed out after the tick as the music cue
    // is: the light count (1, 2, 4 or 12; 0 for no change) and shadows (0 or
    // 1; -1 for no change).
    int32_t LightCountCue;
    int32_t ShadowsCue;
    Camera View;
    TextQueueState Texts; // its vertex array last: saved as far as it is used
    PhysicsWorld Physics; // saved by its counts
    unsigned char PlanImages[2][PlanImageCount][PlanImageRoom]; // by wrestler, saved as far as used
    // The planner's working room, never saved: the world as it stood before
    // a search played its foreseen ticks in the world itself.
    unsigned char PlanScratch[PlanImageRoom];
};

// A new world, empty, as a program starts (the random stream as seeded with
// the fallback pair, the menu faded in). Worlds are large: they live on the heap.
std::unique_ptr<World> new_world();
// Back to the state new_world gives.
void reset_world(World& world);

// Forgets what the last tick asked of the sound, the music and the lighting.
// The one place that knows them: the first thing a tick does (nobody may
// have taken them), and the last thing handing them out does.
void clear_tick_events(World& world);

// Queues a text placed by the world's camera and tick.
void draw_text(World& world, float x, float y, const char* text, uint32_t colour);

// An exact copy of a world's state, independent of it.
struct WorldSnapshot {
    std::vector<unsigned char> Bytes;
    const World* Source; // the world the pointers in Bytes point into
};
// Saves the world into the snapshot; the snapshot's storage is reused, so
// saving again into the same snapshot allocates nothing once it is big enough.
void save_world(const World& world, WorldSnapshot& snapshot);
// Restores a snapshot into any world, the one it came from or another: the
// pointers of the copy point into its own storage.
void restore_world(World& world, const WorldSnapshot& snapshot);
// Makes to an exact copy of from, as a save and a restore would, in one pass.
void copy_world(World& to, const World& from);

// A world's state as bytes in room of the caller's, the form a snapshot
// holds but without the planner's images.
size_t world_image_bytes(const World& world);
void write_world_image(const World& world, unsigned char* out);
// Back from an image written from the world at source's address.
void read_world_image(World& world, const unsigned char* in, uint64_t source);

// A hash of every body's motion state and the game's state, for comparing
// worlds: equal worlds hash equal.
uint64_t world_hash(const World& world);

} // namespace bb
