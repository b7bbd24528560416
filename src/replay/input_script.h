// Scripted input for studying and testing the game: one event per line, in
// the event grammar of app/replay_file.h ("TICK down KEY", "TICK up KEY",
// "TICK click X Y [RX RY]", "TICK undrawn", "TICK end"). Blank lines and lines
// starting with # are skipped. Events of tick t reach InputState just before
// tick t runs (the run's ticks count from 1).
#pragma once

#include <cstdint>
#include <string>

namespace bb {

// Reads the script; on failure error names the file, the line and the fault.
bool load_input_script(const std::string& path, std::string& error);
// Reads a whole script file (at most 64 MiB); false with the file and the
// reason when it cannot be read to its end.
bool read_script_file(const std::string& path, std::string& text, std::string& error);
// Parses script text; the name is used in errors. A script may list its
// events in any order; an ordered one (a replay file) is refused where a tick
// goes back.
bool parse_input_script(const std::string& text, const std::string& name, std::string& error,
                        bool ordered = false);
// Applies every event of ticks up to tick not applied yet; true when tick is
// marked undrawn.
bool apply_input_events(int64_t tick);
// The tick of the script's first "end", or -1; the highest tick any line
// names, or -1 for a script without events.
int64_t input_script_end();
int64_t input_script_last_tick();
void clear_input_script();

} // namespace bb
