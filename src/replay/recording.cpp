#include "replay/recording.h"

#include "replay/input_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bb {

static FILE* RecordFile = nullptr;
static std::string RecordPath;
static int RecordErrno = 0; // the first failed write's reason, 0 while none failed
static bool RecordUnflushed = false;

static void write_line(const char* text) {
    if (!RecordFile || RecordErrno != 0) return;
    if (std::fputs(text, RecordFile) < 0 || std::fputc('\n', RecordFile) < 0)
        RecordErrno = errno ? errno : EIO;
    RecordUnflushed = true;
}

bool start_recording(const std::string& path, const ReplayHeader& header, std::string& error) {
    RecordFile = std::fopen(path.c_str(), "w");
    RecordPath = path;
    RecordErrno = 0;
    if (!RecordFile) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    write_line(replay_header_line(header).c_str());
    return true;
}

void record_event(const ReplayEvent& event) {
    if (!RecordFile) return;
    char line[ReplayLineSize];
    replay_event_line(event, line);
    write_line(line);
}

void flush_recording() {
    if (!RecordFile || !RecordUnflushed) return;
    RecordUnflushed = false;
    if (std::fflush(RecordFile) != 0 && RecordErrno == 0) RecordErrno = errno ? errno : EIO;
}

bool finish_recording(int64_t last_tick, std::string& error) {
    if (!RecordFile) return true;
    record_event(ReplayEvent{last_tick, ReplayEnd, 0, 0, 0, 0, 0.0f, 0.0f});
    if (std::fclose(RecordFile) != 0 && RecordErrno == 0) RecordErrno = errno ? errno : EIO;
    RecordFile = nullptr;
    if (RecordErrno == 0) return true;
    error = "cannot write the recording '" + RecordPath + "': " + std::strerror(RecordErrno);
    return false;
}

bool load_replay(const std::string& path, ReplayHeader& header, std::string& error) {
    std::string text;
    if (!read_script_file(path, text, error)) return false;
    std::string_view first = std::string_view(text).substr(0, text.find('\n'));
    std::string fault;
    bool read = parse_replay_header(first, header, fault);
    // Another simulation's file is refused as such, however its header differs.
    std::string versions;
    if (header.Simulation >= 0 && !replay_simulation_matches(header, versions)) {
        error = path + ": " + versions;
        return false;
    }
    if (!read) {
        error = path + ":1: " + fault;
        return false;
    }
    return parse_input_script(text, path, error);
}

} // namespace bb
