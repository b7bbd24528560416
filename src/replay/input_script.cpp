/*
 * Holds one input script at a time in Replaying. Parsing fills ScriptEvents in tick order and
 * records the earliest end tick and the highest tick named. During the run, apply_input_events
 * moves the NextEvent cursor forward and feeds InputState. Every parse starts from an empty
 * script, and a failed parse leaves none behind.
 */
#include "replay/input_script.h"

#include "files/regular_file.h"
#include "input/input.h"
#include "replay/replay_file.h"
#include "replay/replay_state.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace bb {

namespace {

// A script is read whole; this keeps an endless stream (/dev/zero) from
// eating the memory. A million events take a fraction of it.
constexpr size_t MaxScriptBytes = size_t(64) << 20;

} // namespace

// -1 marks the end tick and the last tick as not given.
void clear_input_script() {
    Replaying.ScriptEvents.clear();
    Replaying.NextEvent = 0;
    Replaying.ScriptEnd = -1;
    Replaying.ScriptLastTick = -1;
}

bool parse_input_script(const std::string& text, const std::string& name, std::string& error,
                        bool ordered) {
    clear_input_script();
    std::string_view rest = text;
    int number = 0;
    int64_t previous = 0;
    // A final line without a line break is still read, and a trailing line break adds no empty
    // line. number counts skipped lines too, so errors name the file's own line.
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        number++;
        ReplayEvent e;
        std::string fault;
        switch (parse_replay_line(line, e, fault)) {
        case ReplayLineSkipped:
            continue;
        case ReplayLineBad:
            error = name + ":" + std::to_string(number) + ": " + fault;
            clear_input_script();
            return false;
        case ReplayLineEvent:
            break;
        }
        // previous starts at 0 and also tracks end lines; since ticks are never negative, the
        // first event always passes.
        if (ordered && e.Tick < previous) {
            error = name + ":" + std::to_string(number) + ": tick " + std::to_string(e.Tick) +
                    " after tick " + std::to_string(previous) + ": a replay's ticks never go back";
            clear_input_script();
            return false;
        }
        previous = e.Tick;
        if (e.Kind == ReplayEnd) {
            // Only the earliest end counts. End lines set ScriptEnd but never join ScriptEvents.
            if (Replaying.ScriptEnd < 0 || e.Tick < Replaying.ScriptEnd) Replaying.ScriptEnd = e.Tick;
        } else {
            Replaying.ScriptEvents.push_back(e);
        }
        if (e.Tick > Replaying.ScriptLastTick) Replaying.ScriptLastTick = e.Tick;
    }
    // A stable sort keeps the file's order within one tick, so "5 down a" followed by "5 up a"
    // stays a press, then a release.
    std::stable_sort(Replaying.ScriptEvents.begin(), Replaying.ScriptEvents.end(),
                     [](const ReplayEvent& a, const ReplayEvent& b) { return a.Tick < b.Tick; });
    return true;
}

bool read_script_file(const std::string& path, std::string& text, std::string& error) {
    return read_input_file(path, MaxScriptBytes, "an input script", text, error);
}

bool load_input_script(const std::string& path, std::string& error) {
    std::string text;
    // Plain scripts are parsed unordered; only load_replay asks for tick order.
    return read_script_file(path, text, error) && parse_input_script(text, path, error);
}

bool apply_input_events(int64_t tick) {
    bool undrawn = false;
    // Events of every tick up to this one are applied, so ticks that were passed over are caught
    // up.
    for (; Replaying.NextEvent < Replaying.ScriptEvents.size() && Replaying.ScriptEvents[Replaying.NextEvent].Tick <= tick; Replaying.NextEvent++) {
        const ReplayEvent& e = Replaying.ScriptEvents[Replaying.NextEvent];
        // An undrawn marker affects only its own tick. One left over from an earlier tick is used
        // up without effect.
        if (e.Kind == ReplayUndrawn)
            undrawn |= e.Tick == tick;
        else
            input_apply_event(e);
    }
    return undrawn;
}

int64_t input_script_end() {
    return Replaying.ScriptEnd;
}

int64_t input_script_last_tick() {
    return Replaying.ScriptLastTick;
}

} // namespace bb
