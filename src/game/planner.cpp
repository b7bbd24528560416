#include "game/planner.h"

#include "game/game_flow.h"
#include "game/world.h"
#include "wrestler/control.h"

namespace bb {

namespace {

// The plans: a command held while the plan is in force, then classic's own
// choices to the end of the horizon. -1 is classic's choice throughout. A
// plan of walking in came out worse against newcomers than these: the
// foreseen walk-ins pay off only when the opponent does what it is foreseen
// to do.
constexpr int32_t Candidates[] = {
    -1, 0, CommandPushBoth, CommandPushOne, CommandTurnSide1, CommandTurnSide0,
};
constexpr int32_t CandidateCount = static_cast<int32_t>(sizeof Candidates / sizeof Candidates[0]);
// The world to the next decision, then every candidate over its horizon, fit
// between two decisions.
static_assert(PlanDecisionTicks * PlanTicksPerTick >=
                  PlanDecisionTicks + CandidateCount * PlanHorizonTicks,
              "a search ends before the next decision");

enum : int32_t { PlanIdle = 0, PlanForeseeing = 1, PlanTrying = 2, PlanDone = 3 };

// Weights of a foreseen world's score (units: the world's, per tick).
constexpr float DecidedScore = 10000.0f; // a decided bout, less a point a tick
constexpr float RingWeight = 1.0f;       // per unit the opponent stands farther out than me
constexpr float CloseWeight = 0.3f;      // per unit between us: come to grips
constexpr float EdgeFrom = 18.0f;        // beyond this radius...
constexpr float EdgeWeight = 2.0f;       // ...per unit squared
constexpr float BalanceLimit = 8.0f;     // balance errors count up to this length
constexpr float OwnBalanceFactor = 10.0f; // my balance and my falling count this many times theirs
constexpr float FallenScore = 200.0f;    // a limp figure
constexpr float OutwardWeight = 10.0f;   // per unit a tick of the opponent's speed outwards

// One foreseen tick, as game_tick runs it, with the planning wrestler's
// command. A player keeps the keys it holds; a computer plays its level
// (a hard one keeps its command).
void foresee_tick(World& s, int me, int32_t command) {
    s.Bout.Wrestlers[me].LevelCommand = command;
    s.Bout.TickCount++;
    world_step_unplanned(s);
}

float horizontal_length(Vec3 v) {
    return float_sqrt(v.x * v.x + v.z * v.z);
}

float at_most(float x, float limit) {
    return x < limit ? x : limit;
}

// How good a foreseen world is for wrestler me: the bout's decision first
// (sooner is better for a win, later for a loss); then where both stand in
// the ring and how near the edge, how far apart, how well each balances and
// whether one has fallen, and how fast the opponent moves outwards.
float score_world(const World& s, int me, int32_t ticks) {
    const BoutState& b = s.Bout;
    if (b.GameState == BoutDecided)
        return b.LastWinner == me ? DecidedScore - static_cast<float>(ticks)
                                  : -DecidedScore + static_cast<float>(ticks);
    const Wrestler& w = b.Wrestlers[me];
    const Wrestler& o = b.Wrestlers[1 - me];
    Vec3 cw = wrestler_centre_of_mass(w), co = wrestler_centre_of_mass(o);
    float rw = horizontal_length(cw), ro = horizontal_length(co);
    auto edge = [](float r) { return r > EdgeFrom ? (r - EdgeFrom) * (r - EdgeFrom) : 0.0f; };
    float score = RingWeight * (ro - rw) + EdgeWeight * (edge(ro) - edge(rw));
    score -= CloseWeight * horizontal_length(vec3_sub(co, cw));
    float bo = at_most(horizontal_length(o.BalanceError), BalanceLimit);
    float bw = at_most(horizontal_length(w.BalanceError), BalanceLimit);
    score += bo * bo - OwnBalanceFactor * bw * bw;
    if (o.Gait == 3) score += FallenScore;
    if (w.Gait == 3) score -= OwnBalanceFactor * FallenScore;
    if (ro > 0.001f) {
        Vec3 vo = wrestler_mean_velocity(o);
        score += OutwardWeight * (vo.x * co.x + vo.z * co.z) / ro;
    }
    return score;
}

void drop_image(PlannerState& p, int image) {
    p.ImageBytes[image] = 0;
    p.ImageSource[image] = 0;
    p.ImageHash[image] = 0;
}

// The search ends: its best plan, if any, comes into force at the next decision.
void finish_search(PlannerState& p) {
    p.Stage = PlanDone;
    p.Played = 0;
    for (int i = 0; i < PlanImageCount; i++) drop_image(p, i);
}

// The foreseen world, which stands in the world's own storage, kept as an
// image; false when it has outgrown the room (debris).
bool keep_image(World& world, PlannerState& p, int me, int image) {
    size_t bytes = world_image_bytes(world);
    if (bytes > static_cast<size_t>(PlanImageRoom)) return false;
    write_world_image(world, world.PlanImages[me][image]);
    p.ImageBytes[image] = static_cast<int32_t>(bytes);
    p.ImageSource[image] = reinterpret_cast<uintptr_t>(&world);
    p.ImageHash[image] = world_hash(world);
    return true;
}

void read_image(World& world, const PlannerState& p, int me, int image) {
    read_world_image(world, world.PlanImages[me][image], p.ImageSource[image]);
}

// Plays the search on by at most budget foreseen ticks: first the world to
// the next decision with the plan in force, then each candidate from it. The
// foreseen world is played in the world's own storage, read anew from the
// images every tick; the caller puts the real world back afterwards, so the
// search keeps its state in p, never in the world.
void search(World& world, PlannerState& p, int me, int32_t budget) {
    bool at_base = false;
    if (p.Played > 0) {
        read_image(world, p, me, PlanWork);
    } else if (p.Stage == PlanTrying) {
        read_image(world, p, me, PlanBase);
        at_base = true;
    } else {
        // The decision's tick, played again in full from the world between ticks.
        for (PlannerState& q : world.Planners) reset_planner(q);
        world.Bout.TickCount -= 1;
    }
    while (budget > 0) {
        if (p.Stage == PlanForeseeing) {
            while (budget > 0 && p.Played < PlanDecisionTicks &&
                   world.Bout.GameState == BoutRunning) {
                foresee_tick(world, me, Candidates[p.Plan]);
                p.Played++;
                budget--;
            }
            if (world.Bout.GameState != BoutRunning) return finish_search(p);
            if (p.Played < PlanDecisionTicks) break;
            if (!keep_image(world, p, me, PlanBase)) return finish_search(p);
            p.Stage = PlanTrying;
            p.Played = 0;
            p.Candidate = 0;
            at_base = true;
            continue;
        }
        if (p.Played == 0 && !at_base) read_image(world, p, me, PlanBase);
        at_base = false;
        int32_t command = Candidates[p.Candidate];
        while (budget > 0 && p.Played < PlanHorizonTicks && world.Bout.GameState == BoutRunning) {
            foresee_tick(world, me, p.Played < PlanDecisionTicks ? command : -1);
            p.Played++;
            budget--;
        }
        if (p.Played < PlanHorizonTicks && world.Bout.GameState == BoutRunning) break;
        float score = score_world(world, me, p.Played);
        if (p.Best < 0 || score > p.BestScore) {
            p.Best = p.Candidate;
            p.BestScore = score;
        }
        p.Played = 0;
        if (++p.Candidate >= CandidateCount) return finish_search(p);
    }
    // Between two ticks, a foresight under way waits in the work image.
    if (p.Played == 0)
        drop_image(p, PlanWork);
    else if (!keep_image(world, p, me, PlanWork))
        finish_search(p);
}

void plan_for(World& world, int me) {
    PlannerState p = world.Planners[me];
    // Ticks since the first one the bout ran from.
    int32_t since = world.Bout.TickCount - world.Bout.BoutStartTick - 1;
    if (since < 0) return;
    if (since % PlanDecisionTicks == 0) {
        // A search that could not end (a bout decided in the foreseen
        // world, a world too big to keep) leaves classic's choices.
        p.Plan = p.Stage == PlanDone && p.Best >= 0 ? p.Best : 0;
        p.PlanTick = world.Bout.TickCount;
        p.Stage = PlanForeseeing;
        p.Candidate = 0;
        p.Played = 0;
        p.Best = -1;
        p.BestScore = 0.0f;
        for (int i = 0; i < PlanImageCount; i++) drop_image(p, i);
    }
    if (p.Stage == PlanForeseeing || p.Stage == PlanTrying) {
        // A world with much debris may outgrow the room: no plan then.
        if (world_image_bytes(world) > static_cast<size_t>(PlanImageRoom)) {
            finish_search(p);
        } else {
            write_world_image(world, world.PlanScratch);
            search(world, p, me, PlanTicksPerTick);
            read_world_image(world, world.PlanScratch, reinterpret_cast<uintptr_t>(&world));
        }
    }
    world.Planners[me] = p;
    world.Bout.Wrestlers[me].LevelCommand = Candidates[p.Plan];
}

} // namespace

void reset_planner(PlannerState& p) {
    p = PlannerState{};
    p.Best = -1;
}

int32_t plan_candidate_command(int32_t candidate) {
    return candidate >= 0 && candidate < CandidateCount ? Candidates[candidate] : -1;
}

int32_t plan_candidate_count() {
    return CandidateCount;
}

void plan_hard_opponents(World& world) {
    BoutState& bout = world.Bout;
    for (int k = 0; k < 2; k++) {
        Wrestler& w = bout.Wrestlers[k];
        bool planning = bout.WrestlerCount == 2 && w.ControlSource == 2 && w.Level == LevelHard &&
                        bout.GameState == BoutRunning;
        if (planning) {
            plan_for(world, k);
            continue;
        }
        if (world.Planners[k].Stage != PlanIdle || world.Planners[k].Plan != 0)
            reset_planner(world.Planners[k]);
        if (w.Level == LevelHard) w.LevelCommand = -1;
    }
}

} // namespace bb
