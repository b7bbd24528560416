#include "game/planner.h"

#include "game/game_flow.h"
#include "game/world.h"
#include "wrestler/control.h"

#include <memory>
#include <cstdio>
#include <cstdlib>

namespace bb {
bool PlannerTrace = false;
float Knob[24] = {40, 80, 0.2f, 1.0f, 200.0f, 0.0f, 10.0f, 18.0f, 2.0f, 1.0f, 1651, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
static struct KnobInit { KnobInit() { for (int i = 0; i < 24; i++) { char n[8]; std::snprintf(n, 8, "K%d", i); if (const char* v = std::getenv(n)) Knob[i] = std::atof(v); } } } KnobInitNow;
namespace {
int Decision() { return (int)Knob[0]; }
int Horizon() { return (int)Knob[1]; }
int Budget() { return (int)Knob[11]; }

// The plans: a command held while the plan is in force, then classic's own
// choices to the end of the horizon. -1 is classic's choice throughout.
constexpr int32_t Candidates[] = {
    -1,
    0,
    CommandWalk,
    CommandWalk | CommandTurnSide1,
    CommandWalk | CommandTurnSide0,
    CommandPushBoth,
    CommandPushOne,
    CommandWalk | CommandPushBoth,
    CommandWalk | CommandPushOne,
    CommandTurnSide1,
    CommandTurnSide0,
};
constexpr int32_t CandidateCount = static_cast<int32_t>(sizeof Candidates / sizeof Candidates[0]);

// Foreseen worlds are played in this thread's own world, made once. Nothing
// in it lasts from one tick to the next: what a search keeps is in the world
// planned for.
thread_local std::unique_ptr<World> Foresight;

World& foresight() {
    if (!Foresight) Foresight = new_world();
    return *Foresight;
}

// One foreseen tick, as game_tick runs it, with the planning wrestler's command.
void foresee_tick(World& s, int me, int32_t command) {
    s.Bout.Wrestlers[me].LevelCommand = command;
    s.Bout.TickCount++;
    if (Knob[18] > 0)
        for (int set = 0; set < 2; set++) s.Bout.KeyCommands[set] = s.Bout.KeyHistory[set][s.Bout.TickCount & 63];
    world_step_unplanned(s);
}

float horizontal_length(Vec3 v) {
    return float_sqrt(v.x * v.x + v.z * v.z);
}

float at_most(float x, float limit) {
    return x < limit ? x : limit;
}

// How good the foreseen world is for wrestler me: the bout's decision first
// (sooner is better for a win, later for a loss), then where both stand in
// the ring, how well each balances, whether one lies, how far the opponent
// leans and how fast it moves outwards.
float score_world(const World& s, int me, int32_t ticks) {
    const BoutState& b = s.Bout;
    if (b.GameState == BoutDecided)
        return b.LastWinner == me ? 10000.0f - static_cast<float>(ticks)
                                  : -10000.0f + static_cast<float>(ticks);
    const Wrestler& w = b.Wrestlers[me];
    const Wrestler& o = b.Wrestlers[1 - me];
    Vec3 cw = wrestler_centre_of_mass(w), co = wrestler_centre_of_mass(o);
    float rw = horizontal_length(cw), ro = horizontal_length(co);
    float score = Knob[2] * (ro - rw);
    score -= Knob[13] * horizontal_length(vec3_sub(co, cw));
    auto edge = [](float r) { float e = r - Knob[7]; return e > 0 ? e * e : 0.0f; };
    score += Knob[9] * (edge(ro) - edge(rw));
    float bo = at_most(horizontal_length(o.BalanceError), 8.0f);
    float bw = at_most(horizontal_length(w.BalanceError), 8.0f);
    score += Knob[3] * (bo * bo - Knob[8] * bw * bw);
    if (o.Gait == 3) score += Knob[4];
    if (w.Gait == 3) score -= Knob[4] * Knob[8];
    // Leaning: the head's offset from above the feet.
    auto lean = [](const Wrestler& x) {
        Vec3 feet = vec3_scale(
            vec3_add(x.FigureBodies[Foot0]->Position, x.FigureBodies[Foot1]->Position), 0.5f);
        return horizontal_length(vec3_sub(x.FigureBodies[Head]->Position, feet));
    };
    score += Knob[5] * (at_most(lean(o), 12.0f) - at_most(lean(w), 12.0f));
    if (ro > 0.001f) {
        Vec3 vo = wrestler_mean_velocity(o);
        score += Knob[6] * (vo.x * co.x + vo.z * co.z) / ro;
    }
    return score;
}

enum : int32_t { PlanIdle = 0, PlanForeseeing = 1, PlanTrying = 2, PlanDone = 3 };

int32_t next_candidate(int32_t after) {
    int32_t c = after + 1;
    while (c < CandidateCount && !((int)Knob[10] & (1 << c))) c++;
    return c;
}

void drop_images(PlannerState& p) {
    for (int i = 0; i < PlanImageCount; i++) {
        p.ImageBytes[i] = 0;
        p.ImageSource[i] = 0;
        p.ImageHash[i] = 0;
    }
}

// The search ends: its best plan, if any, comes into force at the next decision.
void finish_search(PlannerState& p) {
    p.Stage = PlanDone;
    p.Played = 0;
    drop_images(p);
}

bool keep_image(World& world, int me, int image, const World& s) {
    PlannerState& p = world.Planners[me];
    size_t bytes = world_image_bytes(s);
    if (bytes > static_cast<size_t>(PlanImageRoom)) return false;
    write_world_image(s, world.PlanImages[me][image]);
    p.ImageBytes[image] = static_cast<int32_t>(bytes);
    p.ImageSource[image] = reinterpret_cast<uintptr_t>(&s);
    p.ImageHash[image] = world_hash(s);
    return true;
}

void read_image(const World& world, int me, int image, World& s) {
    const PlannerState& p = world.Planners[me];
    read_world_image(s, world.PlanImages[me][image], p.ImageSource[image]);
}

// Plays the search on by at most budget foreseen ticks: first the world to
// the next decision with the plan in force, then each candidate from it.
void search(World& world, int me, int32_t budget) {
    PlannerState& p = world.Planners[me];
    World& s = foresight();
    bool at_base = false;
    if (p.Played > 0) {
        read_image(world, me, PlanWork, s);
    } else if (p.Stage == PlanTrying) {
        read_image(world, me, PlanBase, s);
        at_base = true;
    } else {
        // The decision's tick, played again in full from the world between ticks.
        copy_world(s, world);
        for (PlannerState& q : s.Planners) reset_planner(q);
        s.Bout.TickCount -= 1;
        if (Knob[14] > 0)
            for (int set = 0; set < 2; set++) {
                if (s.Bout.PushKeyTicks[set][0] > 0 && s.Bout.TickCount + 1 - s.Bout.PushKeyTicks[set][0] <= (int)Knob[14]) s.Bout.KeyCommands[set] |= CommandPushBoth;
                if (s.Bout.PushKeyTicks[set][1] > 0 && s.Bout.TickCount + 1 - s.Bout.PushKeyTicks[set][1] <= (int)Knob[14]) s.Bout.KeyCommands[set] |= CommandPushOne;
            }
        if (Knob[15] > 0) s.Bout.KeyCommands[0] = s.Bout.KeyCommands[1] = 0;
        if (Knob[12] > 0)
            for (int k = 0; k < 2; k++)
                if (k != me && s.Bout.Wrestlers[k].ControlSource != 2) {
                    s.Bout.Wrestlers[k].ControlSource = 2;
                    s.Bout.Wrestlers[k].Level = LevelClassic;
                }
    }
    while (budget > 0) {
        if (p.Stage == PlanForeseeing) {
            while (budget > 0 && p.Played < Decision() && s.Bout.GameState == BoutRunning) {
                foresee_tick(s, me, Candidates[p.Plan]);
                p.Played++;
                budget--;
            }
            if (s.Bout.GameState != BoutRunning) return finish_search(p);
            if (p.Played < Decision()) break;
            if (!keep_image(world, me, PlanBase, s)) return finish_search(p);
            p.Stage = PlanTrying;
            p.Played = 0;
            p.Candidate = next_candidate(-1);
            at_base = true;
            if (p.Candidate >= CandidateCount) return finish_search(p);
            continue;
        }
        if (p.Played == 0 && !at_base) read_image(world, me, PlanBase, s);
        if (p.Played == 0 && p.Pass == 1)
            for (int set = 0; set < 2; set++) {
                int32_t window = Knob[14] > 0 ? (int)Knob[14] : 60;
                if (s.Bout.PushKeyTicks[set][0] > 0 && s.Bout.TickCount - s.Bout.PushKeyTicks[set][0] <= window) s.Bout.KeyCommands[set] |= CommandPushBoth;
                if (s.Bout.PushKeyTicks[set][1] > 0 && s.Bout.TickCount - s.Bout.PushKeyTicks[set][1] <= window) s.Bout.KeyCommands[set] |= CommandPushOne;
            }
        at_base = false;
        int32_t candidate = p.Pass == 0 ? p.Candidate : p.Candidate == 0 ? p.Best : p.Second;
        int32_t command = Candidates[candidate];
        if (p.Played == 0) p.Worst = 0.0f;
        while (budget > 0 && p.Played < Horizon() && s.Bout.GameState == BoutRunning) {
            foresee_tick(s, me, p.Played < Decision() ? command : -1);
            p.Played++;
            budget--;
            float be = vec3_length_squared(s.Bout.Wrestlers[me].BalanceError);
            if (be > p.Worst) p.Worst = be;
        }
        if (p.Played < Horizon() && s.Bout.GameState == BoutRunning) break;
        float score = score_world(s, me, p.Played) - Knob[16] * (p.Worst < 64.0f ? p.Worst : 64.0f);
        if (PlannerTrace) std::fprintf(stderr, "  t%d pass %d cand %d cmd %d ticks %d score %.2f\n", world.Bout.TickCount, p.Pass, candidate, command, p.Played, score);
        p.Played = 0;
        if (p.Pass == 0) {
            if (p.Best < 0 || score > p.BestScore) {
                p.Second = p.Best;
                p.SecondScore = p.BestScore;
                p.Best = candidate;
                p.BestScore = score;
            } else if (p.Second < 0 || score > p.SecondScore) {
                p.Second = candidate;
                p.SecondScore = score;
            }
            p.Candidate = next_candidate(p.Candidate);
            if (p.Candidate < CandidateCount) continue;
            if (Knob[17] <= 0 || p.Second < 0) return finish_search(p);
            p.Pass = 1;
            p.Candidate = 0;
            continue;
        }
        p.Rescore[p.Candidate] = score;
        p.Candidate++;
        if (p.Candidate < 2) continue;
        float best = p.BestScore < p.Rescore[0] ? p.BestScore : p.Rescore[0];
        float second = p.SecondScore < p.Rescore[1] ? p.SecondScore : p.Rescore[1];
        if (second > best) {
            p.Best = p.Second;
            best = second;
        }
        p.BestScore = best;
        return finish_search(p);
    }
    // Between two ticks, a foresight under way waits in the work image.
    if (p.Played == 0) {
        p.ImageBytes[PlanWork] = 0;
        p.ImageSource[PlanWork] = 0;
        p.ImageHash[PlanWork] = 0;
    } else if (!keep_image(world, me, PlanWork, s)) {
        finish_search(p);
    }
}

void plan_for(World& world, int me) {
    PlannerState& p = world.Planners[me];
    // Ticks since the first one the bout ran from.
    int32_t since = world.Bout.TickCount - world.Bout.BoutStartTick - 1;
    if (since < 0) return;
    if (since % Decision() == 0) {
        p.Plan = p.Stage == PlanDone && p.Best >= 0 ? p.Best : 0;
        p.PlanTick = world.Bout.TickCount;
        if (PlannerTrace) std::fprintf(stderr, "commit %d\n", p.Plan);
        p.Stage = PlanForeseeing;
        p.Candidate = 0;
        p.Played = 0;
        p.Best = p.Second = -1;
        p.BestScore = p.SecondScore = 0.0f;
        p.Pass = 0;
        drop_images(p);
    }
    if (p.Stage == PlanForeseeing || p.Stage == PlanTrying) search(world, me, Budget());
    world.Bout.Wrestlers[me].LevelCommand = Candidates[p.Plan];
}

} // namespace

void reset_planner(PlannerState& p) {
    p = PlannerState{};
    p.Best = p.Second = -1;
}

int32_t plan_candidate_command(int32_t candidate) {
    return candidate >= 0 && candidate < CandidateCount ? Candidates[candidate] : -1;
}

int32_t plan_candidate_count() {
    return CandidateCount;
}

void reserve_planner_room() {
    foresight();
}

void plan_hard_opponents(World& world) {
    BoutState& bout = world.Bout;
    for (int k = 0; k < 2; k++) {
        Wrestler& w = bout.Wrestlers[k];
        bool planning = k < bout.WrestlerCount && w.ControlSource == 2 && w.Level == LevelHard &&
                        bout.WrestlerCount == 2 && bout.GameState == BoutRunning;
        if (planning) {
            plan_for(world, k);
        } else {
            if (world.Planners[k].Stage != 0 || world.Planners[k].Plan != 0)
                reset_planner(world.Planners[k]);
            if (w.Level == LevelHard) w.LevelCommand = -1;
        }
    }
}

} // namespace bb
