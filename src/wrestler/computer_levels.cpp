// The computer's other levels. Both act only through the command word a
// player's keys give, so nothing in the simulation changes with the level.
#include "wrestler/control.h"

#include <cstring>

namespace bb {

namespace {

const char* const LevelNames[LevelCount] = {"classic", "easy", "hard"};

// Easy looks at the bout this often (ticks) and holds what it chose between.
constexpr int32_t EasyLookTicks = 4;
// It waits for an opponent that walks its way from closer than this...
constexpr float EasyWaitDistance = 20.0f;
// ...at more than this share of the distance, in walking drive.
constexpr float EasyWaitDrive = 0.2f;
// Closer than this, it turns aside, to one side or the other.
constexpr float EasyTurnDistance = 8.0f;

bool hand_down(const Wrestler& w, int32_t tick) {
    return w.FigureBodies[Hand0]->LastContactTick > tick - 20 ||
           w.FigureBodies[Hand1]->LastContactTick > tick - 20;
}

// A fixed scramble of the tick: easy's "dice" must come from the world alone
// and never from the physics' random stream, whose draws would change the bout.
uint32_t scramble(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Classic's choice made easy: no pushes at all, no walking before the rise
// after the start is over, no walking while the opponent comes, and a turn
// aside when it is near.
int easy_choice(const Wrestler& w, const Wrestler& o, int classic, uint32_t dice) {
    int chosen = classic & ~(CommandPushBoth | CommandPushOne);
    if (w.Phase != 0) chosen &= ~CommandWalk;
    Vec3 d = vec3_sub(o.FigureBodies[Pelvis]->Position, w.FigureBodies[Pelvis]->Position);
    float d2 = d.x * d.x + d.z * d.z;
    float coming = -(o.WalkDrive.x * d.x + o.WalkDrive.z * d.z);
    if (d2 < EasyWaitDistance * EasyWaitDistance && coming > EasyWaitDrive * float_sqrt(d2))
        chosen &= ~CommandWalk;
    if (d2 < EasyTurnDistance * EasyTurnDistance)
        chosen |= dice & 0x1000u ? CommandTurnSide0 : CommandTurnSide1;
    return chosen;
}

} // namespace

const char* computer_level_name(int32_t level) {
    return LevelNames[level >= 0 && level < LevelCount ? level : LevelClassic];
}

int32_t computer_level_from_name(const char* name) {
    for (int32_t k = 0; name && k < LevelCount; k++)
        if (std::strcmp(name, LevelNames[k]) == 0) return k;
    return -1;
}

int easy_commands(Wrestler& w, Wrestler& o, ControlValues& c) {
    const BoutState& bout = *c.Bout;
    if (bout.GameState == BoutWaiting) {
        w.LevelCommand = 0;
        w.LevelTicks = 0;
        // The player starts the bout: easy puts its hand down once theirs is.
        return hand_down(o, bout.TickCount) ? CommandStart : 0;
    }
    // Classic's choice every tick keeps its push counter as classic keeps it.
    int classic = computer_commands(w, o, c);
    if (bout.GameState != BoutRunning) return classic;
    if (w.LevelTicks <= 0) {
        w.LevelTicks = EasyLookTicks;
        uint32_t dice = scramble(static_cast<uint32_t>(bout.TickCount) * 2u +
                                 (&w == &bout.Wrestlers[1] ? 1u : 0u));
        w.LevelCommand = easy_choice(w, o, classic, dice);
    }
    w.LevelTicks -= 1;
    return w.LevelCommand;
}

int planned_commands(Wrestler& w, Wrestler& o, ControlValues& c) {
    int classic = computer_commands(w, o, c);
    if (c.Bout->GameState != BoutRunning || w.LevelCommand < 0) return classic;
    return w.LevelCommand;
}

} // namespace bb
