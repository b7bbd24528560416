/*
 * Writes the session as a replay file through stdio, one line per call. The first write, flush or
 * close error is kept in Replaying.RecordErrno, and every later line is then dropped.
 * finish_recording adds the end line, closes the file and reports a kept error. load_replay checks
 * the header, then reads the whole text as an ordered input script.
 */
#include "replay/recording.h"

#include "files/regular_file.h"
#include "replay/input_script.h"
#include "replay/replay_state.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace bb {


static void write_line(const char* text) {
    // Once an error is stored, later lines are dropped, so the reported reason stays that of the
    // first failure.
    if (!Replaying.RecordFile || Replaying.RecordErrno != 0) return;
    if (std::fputs(text, Replaying.RecordFile) < 0 || std::fputc('\n', Replaying.RecordFile) < 0)
        Replaying.RecordErrno = errno ? errno : EIO;
    Replaying.RecordUnflushed = true;
}

bool start_recording(const std::string& path, const ReplayHeader& header, std::string& error) {
    // "w" empties any existing file at path. The path is kept even on failure.
    Replaying.RecordFile = std::fopen(path.c_str(), "w");
    Replaying.RecordPath = path;
    Replaying.RecordErrno = 0;
    if (!Replaying.RecordFile) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    write_line(replay_header_line(header).c_str());
    return true;
}

void record_event(const ReplayEvent& event) {
    if (!Replaying.RecordFile) return;
    char line[ReplayLineSize];
    replay_event_line(event, line);
    write_line(line);
}

void flush_recording() {
    if (!Replaying.RecordFile || !Replaying.RecordUnflushed) return;
    Replaying.RecordUnflushed = false;
    // Like write_line, this keeps only the first error.
    if (std::fflush(Replaying.RecordFile) != 0 && Replaying.RecordErrno == 0) Replaying.RecordErrno = errno ? errno : EIO;
}

bool finish_recording(int64_t last_tick, std::string& error) {
    if (!Replaying.RecordFile) return true;
    // parse_input_script reads this line as the script's end tick, so the replay stops where the
    // session did.
    record_event(ReplayEvent{last_tick, ReplayEnd, 0, 0, 0, 0, 0.0f, 0.0f});
    // Buffered data is written out at close, so a close failure counts like a failed write.
    if (std::fclose(Replaying.RecordFile) != 0 && Replaying.RecordErrno == 0) Replaying.RecordErrno = errno ? errno : EIO;
    Replaying.RecordFile = nullptr;
    if (Replaying.RecordErrno == 0) return true;
    // On any stored error, the file is handed to remove_cut_file before the failure is reported.
    remove_cut_file(Replaying.RecordPath);
    error = "cannot write the recording '" + Replaying.RecordPath + "': " + std::strerror(Replaying.RecordErrno);
    return false;
}

bool load_replay(const std::string& path, ReplayHeader& header, std::string& error) {
    std::string text;
    if (!read_script_file(path, text, error)) return false;
    // The first line is the text up to the first line break, or the whole text when there is none.
    std::string_view first = std::string_view(text).substr(0, text.find('\n'));
    std::string fault;
    bool read = parse_replay_header(first, header, fault);
    // Another simulation's file is refused as such, however its header differs.
    std::string versions;
    // Simulation stays -1 when the header has no usable simulation field; the version check is
    // then skipped and the header fault below is reported.
    if (header.Simulation >= 0 && !replay_simulation_matches(header, versions)) {
        error = path + ": " + versions;
        return false;
    }
    if (!read) {
        error = path + ":1: " + fault;
        return false;
    }
    // A recording is written in tick order: one that goes back was edited or damaged.
    return parse_input_script(text, path, error, true);
}

} // namespace bb
