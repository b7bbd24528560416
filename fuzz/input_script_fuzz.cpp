// libFuzzer target: any bytes as an input script or a replay file; one that
// parses is played into InputState to its last tick, and every event line
// written back reads as the same event.
#include "input/input.h"
#include "replay/input_script.h"
#include "replay/replay_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

using namespace bb;

static bool same_event(const ReplayEvent& a, const ReplayEvent& b) {
    return a.Tick == b.Tick && a.Kind == b.Kind && a.HasRay == b.HasRay && a.Code == b.Code &&
           a.X == b.X && a.Y == b.Y && std::memcmp(&a.RayX, &b.RayX, sizeof a.RayX) == 0 &&
           std::memcmp(&a.RayY, &b.RayY, sizeof a.RayY) == 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    input_reset();
    if (parse_input_script(text, "fuzz", error)) {
        apply_input_events(INT64_C(1) << 40);
    } else if (error.empty() || error.find('\n') != std::string::npos) {
        __builtin_trap(); // every refusal is one line saying why
    }
    clear_input_script();

    std::string_view rest = text;
    ReplayHeader header;
    error.clear();
    if (!parse_replay_header(rest.substr(0, rest.find('\n')), header, error) &&
        (error.empty() || error.find('\n') != std::string::npos))
        __builtin_trap();
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        ReplayEvent e, back;
        if (parse_replay_line(line, e, error) != ReplayLineEvent) continue;
        char written[ReplayLineSize];
        replay_event_line(e, written);
        if (parse_replay_line(written, back, error) != ReplayLineEvent || !same_event(e, back))
            __builtin_trap();
    }
    return 0;
}
