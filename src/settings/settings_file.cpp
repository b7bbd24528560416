/*
 * Locates, formats, parses, reads and atomically writes the settings file. The Fields table drives
 * both directions: format_settings_text writes one line per entry in table order, and
 * parse_settings_text maps each key back through the same pointer to member, using that entry's
 * range. read_settings_file reads at most one buffer and refuses non-regular, unreadable,
 * oversized or binary content before parsing. write_settings_file puts the same text into a
 * temporary file beside the target and renames it over the target.
 */
#include "settings/settings_file.h"

#include "files/regular_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bb {

namespace {

// One key of the file, with the SettingsRecord member it fills, reached through the pointer to
// member, and its inclusive range.
struct Field {
    const char* Key;
    int32_t SettingsRecord::*Member;
    int32_t Lo, Hi;
    bool Optional; // files written before it came keep its default
};

// Table order is the line order format_settings_text writes; adding an entry adds a key to both
// writing and parsing.
const Field Fields[] = {
    {"width", &SettingsRecord::Width, 0, 65535, false},
    {"height", &SettingsRecord::Height, 0, 65535, false},
    {"bits_per_pixel", &SettingsRecord::BitsPerPixel, 0, 64, false},
    {"refresh_rate", &SettingsRecord::RefreshRate, 0, 1000, false},
    {"detail", &SettingsRecord::DetailIndex, 0, DetailCount - 1, false},
    {"sound", &SettingsRecord::SoundIndex, 0, 1, false},
    {"opponent", &SettingsRecord::OpponentIndex, 0, OpponentCount - 1, true},
};
constexpr int FieldCount = sizeof Fields / sizeof Fields[0];

// Strips spaces, tabs and carriage returns at both ends, so CRLF line endings read the same as LF;
// an all-blank string gives "".
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// A plain decimal number in [lo, hi].
bool parse_field_value(const std::string& text, int32_t lo, int32_t hi, int32_t& out) {
    // At most nine digits keep v below one billion, so neither the sum nor the later cast can
    // overflow; the range test then refuses, for example, "70000" for width, whose hi is 65535.
    if (text.empty() || text.size() > 9) return false;
    int64_t v = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return false;
        v = v * 10 + (ch - '0');
    }
    if (v < lo || v > hi) return false;
    out = static_cast<int32_t>(v);
    return true;
}

// Makes dir and its missing parents.
bool make_directory(const std::string& dir, std::string& error) {
    // Creates each prefix that ends before a '/', then dir itself: for "/a/b" it tries "/a" and
    // then "/a/b". Starting at 1 avoids an empty prefix for a leading slash, and an existing
    // directory (EEXIST) is not an error.
    for (size_t i = 1; i <= dir.size(); i++) {
        if (i < dir.size() && dir[i] != '/') continue;
        std::string part = dir.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot make the directory '" + part + "': " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

std::string settings_file_path(const char* xdg_config_home, const char* home) {
    // Relative values are to be ignored, as the base directory rules say.
    if (xdg_config_home && xdg_config_home[0] == '/')
        return std::string(xdg_config_home) + "/brawlbox/settings.ini";
    // HOME is used only when XDG_CONFIG_HOME is unset or relative; a relative HOME gives no path
    // either.
    if (home && home[0] == '/') return std::string(home) + "/.config/brawlbox/settings.ini";
    return "";
}

std::string format_settings_text(const SettingsRecord& record) {
    std::string text = "# Brawlbox: the settings window's last choices\n[settings]\n";
    for (const Field& f : Fields)
        text += std::string(f.Key) + " = " + std::to_string(record.*f.Member) + "\n";
    return text;
}

bool parse_settings_text(const std::string& text, SettingsRecord& record, std::string& problem) {
    // Starting from the defaults lets an absent opponent key keep its default; record itself is
    // assigned only after every check has passed.
    SettingsRecord r = DefaultSettingsRecord;
    bool seen[FieldCount] = {};
    bool in_section = false;
    int line_number = 0;
    size_t start = 0;
    while (start < text.size()) {
        // The last line may lack a newline; a trailing newline leaves start at the text's size, so
        // no empty extra line is counted.
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = trim(text.substr(start, end - start));
        start = end + 1;
        line_number++;
        auto fail = [&](const std::string& what) {
            problem = "line " + std::to_string(line_number) + ": " + what;
            return false;
        };
        // Blank lines and lines starting with # or ; are skipped anywhere, even before the section
        // header.
        if (line.empty() || line[0] == '#' || line[0] == ';') continue;
        if (line[0] == '[') {
            // Only one section name is known; a repeated [settings] header is accepted and changes
            // nothing.
            if (line != "[settings]") return fail("unknown section " + line);
            in_section = true;
            continue;
        }
        if (!in_section) return fail("a value before the [settings] section");
        size_t eq = line.find('=');
        if (eq == std::string::npos) return fail("no 'key = value'");
        // Key and value are trimmed at their ends only, so "width=640" and "width = 640" read
        // alike, but "6 40" fails as a number.
        std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        int i = 0;
        while (i < FieldCount && key != Fields[i].Key) i++;
        // The key is cut to 40 bytes in the message, so a long unknown key keeps the message
        // short.
        if (i == FieldCount) return fail("unknown key '" + key.substr(0, 40) + "'");
        if (seen[i]) return fail(key + " given twice");
        // The value goes straight into r's member before seen is set; r is discarded on any
        // failure, so this does no harm.
        if (!parse_field_value(value, Fields[i].Lo, Fields[i].Hi, r.*Fields[i].Member))
            return fail(key + " needs a whole number from " + std::to_string(Fields[i].Lo) +
                        " to " + std::to_string(Fields[i].Hi));
        seen[i] = true;
    }
    for (int i = 0; i < FieldCount; i++)
        if (!seen[i] && !Fields[i].Optional) {
            problem = std::string("no ") + Fields[i].Key;
            return false;
        }
    // A window is stored as width 0 and height 0; a single zero, such as width 0 with height 480,
    // is refused.
    if ((r.Width == 0) != (r.Height == 0)) {
        problem = "width and height are both 0 (a window) or both a mode's";
        return false;
    }
    record = r;
    return true;
}

SettingsFileResult read_settings_file(const std::string& path, SettingsRecord& record,
                                      std::string& message) {
    if (path.empty()) {
        message = "no saved settings: neither XDG_CONFIG_HOME nor HOME names a directory; "
                  "using the defaults";
        return SettingsMissing;
    }
    // A result that is neither open nor NotRegular stops here, as missing or unusable according to
    // in.Missing; a NotRegular result goes on and is reported below.
    InputFile in = open_input_file(path);
    if (!in.File && !in.NotRegular) {
        message = in.Missing ? "no saved settings in '" + path + "'; using the defaults"
                             : "cannot read '" + path + "' (" + in.Reason +
                                   "); using the default settings";
        return in.Missing ? SettingsMissing : SettingsUnusable;
    }
    // A settings file is a few lines; anything long is not one.
    char buffer[4096];
    // A single fread into the 4096-byte buffer: filling it exactly counts as too long, so an
    // accepted file is at most 4095 bytes.
    size_t n = 0;
    // error starts true for the case where there is no File to read.
    bool error = true;
    if (in.File) {
        n = std::fread(buffer, 1, sizeof buffer, in.File);
        error = std::ferror(in.File) != 0;
        std::fclose(in.File);
    }
    bool too_long = n == sizeof buffer;
    std::string problem;
    // A directory is reported as unreadable; other non-regular kinds are described by their reason
    // text.
    if (in.NotRegular && !std::strcmp(in.Reason.c_str(), std::strerror(EISDIR)))
        problem = "it cannot be read";
    else if (in.NotRegular)
        problem = "it is " + in.Reason;
    else if (error)
        problem = "it cannot be read";
    else if (too_long)
        problem = "it is too long";
    else if (std::memchr(buffer, '\0', n))
        problem = "it is not text";
    else
        parse_settings_text(std::string(buffer, n), record, problem);
    // parse_settings_text sets problem only on failure, so an empty problem means record was
    // filled.
    if (problem.empty()) return SettingsLoaded;
    message = "'" + path + "' is not a settings file (" + problem + "); using the default settings";
    return SettingsUnusable;
}

bool write_settings_file(const std::string& path, const SettingsRecord& record,
                         std::string& error) {
    if (path.empty()) {
        error = "the settings cannot be saved: neither XDG_CONFIG_HOME nor HOME names a directory";
        return false;
    }
    size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && !make_directory(path.substr(0, slash), error)) return false;
    // The temporary file is in the same directory as the target, so the rename replaces the target
    // within one file system; mkstemp turns the six X's into a unique name and creates the file.
    std::string temporary = path + ".XXXXXX";
    int fd = mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    std::string text = format_settings_text(record);
    size_t done = 0;
    while (done < text.size()) {
        ssize_t w = write(fd, text.data() + done, text.size() - done);
        // An interrupted write is retried; a failing or zero write stops the loop with done short,
        // which makes ok false below.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    // The rename must never put a half-written file in place of a whole one.
    bool ok = done == text.size() && fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // Because of short-circuiting, this keeps errno from the first failing step among write,
    // fchmod and fsync before close can change it.
    int saved_errno = errno;
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
    // If every earlier step succeeded, the failure was the rename's own errno; otherwise the
    // earlier one is kept.
    saved_errno = ok ? errno : saved_errno;
    // The temporary file is removed on any failure, so no stray copy is left beside the settings.
    unlink(temporary.c_str());
    // When errno is 0, as after a write that returned 0, the message uses EIO's text.
    error = "cannot write '" + path + "': " + std::strerror(saved_errno ? saved_errno : EIO);
    return false;
}

} // namespace bb
