/*
 * Turns the world into JSON for people testing the game: trace_tick writes one line per tick to
 * the file open_trace opens in RunOutput, and headless_summary builds the end-of-run line. A write
 * error is kept in RunOutput.TraceErrno, later lines are skipped, and close_trace reports it. Both
 * use the same wrestler and vector writers, so they agree field for field.
 */
#include "output/run_report.h"

#include "files/regular_file.h"
#include "game/world.h"
#include "output/run_output.h"
#include "render/renderer.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace bb {

// Writes a vector as a three-element array of floats, x, y, z, with no keys inside.
static void json_vec3(JsonRecord& r, const char* key, Vec3 v) {
    json_begin_array(r, key);
    json_float(r, nullptr, v.x);
    json_float(r, nullptr, v.y);
    json_float(r, nullptr, v.z);
    json_end_array(r);
}

float wrestler_heading(const Wrestler& w) {
    // Forward = Side x up, with Side the pelvis's horizontal x axis.
    Vec3 side = mat3_row(w.FigureBodies[Pelvis]->Orientation, 0);
    // With forward = (-side.z, 0, side.x) and facing (sin a, 0, cos a), a = atan2(-side.z,
    // side.x); a side of (1, 0, 0) gives forward +z and heading 0. The side's y part is ignored.
    return angle_atan2(-side.z, side.x);
}

void json_wrestler(JsonRecord& r, const Wrestler& w) {
    json_begin_object(r);
    json_int(r, "phase", w.Phase);
    json_int(r, "gait", w.Gait);
    json_int(r, "arm_action", w.ArmAction);
    json_int(r, "phase_ticks", w.PhaseTicks);
    json_float(r, "crouch", w.Crouch);
    json_float(r, "head_y", w.FigureBodies[Head]->Position.y);
    json_vec3(r, "pelvis", w.FigureBodies[Pelvis]->Position);
    json_vec3(r, "centre", wrestler_centre_of_mass(w));
    json_float(r, "heading", wrestler_heading(w));
    json_end_object(r);
}

bool bodies_finite(const PhysicsWorld& physics) {
    for (int i = 0; i < physics.BodyCount; i++) {
        const Body& b = physics.Bodies[i];
        // Position, both velocities and the nine entries of the orientation matrix are checked as
        // flat runs of floats; any NaN or infinity makes the whole world non-finite.
        const float* groups[4] = {&b.Position.x, &b.Velocity.x, &b.AngularVelocity.x,
                                  b.Orientation.m};
        const int sizes[4] = {3, 3, 3, 9};
        for (int g = 0; g < 4; g++)
            for (int k = 0; k < sizes[g]; k++)
                if (!std::isfinite(groups[g][k])) return false;
    }
    return true;
}

static void json_wrestlers(JsonRecord& r, const BoutState& bout) {
    json_begin_array(r, "wrestlers");
    for (int k = 0; k < bout.WrestlerCount; k++) json_wrestler(r, bout.Wrestlers[k]);
    json_end_array(r);
}

bool open_trace(const std::string& path, std::string& error) {
    // The path is recorded and the error state cleared even when the open fails, so close_trace
    // then finds no file and returns true.
    RunOutput.TraceFile = std::fopen(path.c_str(), "w");
    RunOutput.TracePath = path;
    RunOutput.TraceErrno = 0;
    if (!RunOutput.TraceFile) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    // A tick's line is out when the tick is: a run can be followed as it goes.
    std::setvbuf(RunOutput.TraceFile, nullptr, _IOLBF, 0);
    return true;
}

void trace_tick(const World& world, int64_t ticks_run) {
    if (!RunOutput.TraceFile) return;
    const BoutState& bout = world.Bout;
    JsonRecord r;
    json_begin_object(r);
    json_int(r, "tick", ticks_run);
    json_int(r, "game_state", bout.GameState);
    json_vec3(r, "camera", world.View.Position);
    json_begin_array(r, "score");
    json_int(r, nullptr, bout.Score[0]);
    json_int(r, nullptr, bout.Score[1]);
    json_end_array(r);
    json_wrestlers(r, bout);
    // The menu may change the detail during a run.
    json_int(r, "light_count", Renderer.LightCount);
    json_bool(r, "shadows_on", Renderer.ShadowsOn != 0);
    json_end_object(r);
    // After the first failure the rest of the run writes nothing more; the
    // failure is reported when the trace closes.
    if (RunOutput.TraceErrno == 0 && std::fprintf(RunOutput.TraceFile, "%s\n", r.Text.c_str()) < 0)
        RunOutput.TraceErrno = errno ? errno : EIO;
}

bool close_trace(std::string& error) {
    if (!RunOutput.TraceFile) return true;
    // A close failure counts only when no write failed first, so the reported reason is the
    // earliest; EIO is used when errno was left 0.
    if (std::fclose(RunOutput.TraceFile) != 0 && RunOutput.TraceErrno == 0) RunOutput.TraceErrno = errno ? errno : EIO;
    RunOutput.TraceFile = nullptr;
    if (RunOutput.TraceErrno == 0) return true;
    remove_cut_file(RunOutput.TracePath);
    error = "cannot write the trace '" + RunOutput.TracePath + "': " + std::strerror(RunOutput.TraceErrno);
    return false;
}

std::string headless_summary(const World& world, int64_t ticks_run) {
    const BoutState& bout = world.Bout;
    const PhysicsWorld& physics = world.Physics;
    JsonRecord r;
    json_begin_object(r);
    json_int(r, "ticks", ticks_run);
    json_int(r, "tick_count", bout.TickCount);
    json_string(r, "scene", RunOutput.SceneName);
    json_int(r, "game_state", bout.GameState);
    json_int(r, "bodies", physics.BodyCount);
    int removed = 0;
    for (int i = 0; i < physics.BodyCount; i++) removed += physics.Bodies[i].Removed;
    json_int(r, "removed", removed);
    json_bool(r, "finite", bodies_finite(physics));
    json_wrestlers(r, bout);
    json_begin_array(r, "score");
    json_int(r, nullptr, bout.Score[0]);
    json_int(r, nullptr, bout.Score[1]);
    json_end_array(r);
    json_int(r, "menu_page", world.MenuPage);
    json_begin_array(r, "texts");
    const QueuedTextLog& log = world.Texts.Log;
    // The queued texts share one pool; Offsets[i] is where the i-th string starts, read up to its
    // terminating null.
    for (int i = 0; i < log.Count; i++) json_string(r, nullptr, log.Pool + log.Offsets[i]);
    json_end_array(r);
    json_int(r, "light_count", Renderer.LightCount);
    json_bool(r, "shadows_on", Renderer.ShadowsOn != 0);
    json_int(r, "bouts_started", world.BoutsStarted);
    json_int(r, "bouts_decided", world.BoutsDecided);
    // Worlds equal to the bit hash equal: runs on two machines, or a run and
    // its replay, are compared by it.
    char hash[17];
    // Sixteen hex digits with leading zeros fill the 17-byte buffer exactly, null included, so
    // every 64-bit hash has the same width.
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(world_hash(world)));
    json_string(r, "world_hash", hash);
    // Mean simulation time per tick in microseconds: 0.5 s over 1000 ticks gives 500; a run of no
    // ticks reports 0 instead of dividing by zero.
    json_float(r, "sim_us_per_tick", ticks_run ? RunOutput.TickSeconds * 1e6 / ticks_run : 0.0);
    json_end_object(r);
    return r.Text;
}

} // namespace bb
