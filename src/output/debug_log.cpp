/*
 * Writes debug lines to standard error, and with BRAWLBOX_DEBUG_LOG set to exactly "1" also
 * appends them to a file under the state folder, which the run's first logged line truncates.
 */
#include "output/debug_log.h"
#include "output/run_output.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace bb {

std::string debug_log_path() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/brawlbox/debug.log";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/brawlbox/debug.log";
    return "";
}

void make_parent_folders(const std::string& path) {
    // The search starts at index 1 so an absolute path's leading slash gives no empty prefix;
    // mkdir failures, such as a folder already there, are ignored and only show later as fopen
    // failing.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

void debug_log(const char* text, int number) {
    std::fprintf(stderr, "brawlbox: debug: %s %d\n", text, number);
    const char* wanted = std::getenv("BRAWLBOX_DEBUG_LOG");
    if (!wanted || std::strcmp(wanted, "1") != 0) return;
    std::string path = debug_log_path();
    if (path.empty()) return;
    if (!RunOutput.DebugLogStarted) {
        RunOutput.DebugLogStarted = true;
        make_parent_folders(path);
        if (FILE* f = std::fopen(path.c_str(), "w")) std::fclose(f);
    }
    FILE* f = std::fopen(path.c_str(), "a");
    if (!f) return;
    std::fprintf(f, "%s %d\n", text, number);
    std::fclose(f);
}

} // namespace bb
