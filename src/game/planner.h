// The hard computer level: it plans with the simulation itself. At every
// decision it foresees the world at the next decision (its current plan
// playing on; a player keeping its keys, a computer playing its own level),
// keeps that world as an image in the world, and over the ticks up to the
// next decision plays each candidate plan forward from the image and scores
// where it leads. The foreseen ticks run in the world's own storage, which
// is put back as it was before the tick goes on, so planning needs no other
// world. The best comes into force at the next decision, a fixed
// tick, so the choice depends only on the world and the inputs: a saved world
// and its snapshot carry the search with them (the images too), and a
// recording or an instant replay plans alike.
#pragma once

#include <cstdint>

namespace bb {

struct World;
struct PlannerState;

// Ticks between decisions; a search spreads over them.
constexpr int32_t PlanDecisionTicks = 20;
// Ticks a candidate is played forward from the world foreseen at the next
// decision: its own command for the ticks it would be in force, then
// classic's choices.
constexpr int32_t PlanHorizonTicks = 60;
// Foreseen ticks a tick plays at most: what a tick of the hard level costs.
constexpr int32_t PlanTicksPerTick = 19;

// No search and no plan: classic's own choices.
void reset_planner(PlannerState& planner);
// One tick of every hard wrestler's planner, before the world steps: sets
// its LevelCommand for this tick.
void plan_hard_opponents(World& world);
// The candidate plans' commands for the span they are in force (-1: classic's).
int32_t plan_candidate_command(int32_t candidate);
int32_t plan_candidate_count();

} // namespace bb
