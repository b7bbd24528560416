/*
 * Opens and reads files named by the player without blocking on FIFOs and without taking anything
 * but a regular file. open_input_file does the non-blocking open and the type check, and
 * read_input_file builds on it to read a whole file under a byte limit. remove_cut_file relies on
 * is_regular_file so that only a regular file is unlinked after a failed write.
 */
#include "files/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bb {

InputFile open_input_file(const std::string& path) {
    InputFile in;
    // O_NONBLOCK keeps a FIFO with no writer from stalling the open.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        in.Missing = errno == ENOENT;
        in.Reason = std::strerror(errno);
        return in;
    }
    struct stat st;
    // Checked on the open descriptor, so the type is that of the file actually opened.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        in.NotRegular = true;
        in.Reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "not a regular file";
        close(fd);
        return in;
    }
    // On success the FILE owns fd; on failure fd is closed here.
    in.File = fdopen(fd, "rb");
    if (!in.File) {
        in.Reason = std::strerror(errno);
        close(fd);
    }
    return in;
}

bool read_input_file(const std::string& path, size_t limit, const char* what, std::string& text,
                     std::string& error) {
    text.clear();
    InputFile in = open_input_file(path);
    if (!in.File) {
        error = path + ": cannot be read: " + in.Reason;
        return false;
    }
    struct stat st;
    auto too_long = [&] {
        error = path + ": longer than " +
                (limit >= (size_t(1) << 20) ? std::to_string(limit >> 20) + " MiB"
                                            : std::to_string(limit) + " bytes") +
                ", too long for " + what;
        std::fclose(in.File);
        return false;
    };
    if (fstat(fileno(in.File), &st) == 0 && static_cast<unsigned long long>(st.st_size) > limit)
        return too_long();
    // The size may change while it is read: never more than the limit and one byte.
    text.reserve(static_cast<size_t>(st.st_size));
    char block[65536];
    size_t n;
    // At most limit + 1 bytes are read: with limit 10, an eleventh byte proves the file grew too
    // long, and the loop stops.
    while (text.size() <= limit &&
           (n = std::fread(block, 1, std::min(sizeof block, limit + 1 - text.size()), in.File)) > 0)
        text.append(block, n);
    if (text.size() > limit) {
        text.clear();
        return too_long();
    }
    bool failed = std::ferror(in.File);
    // errno is saved before fclose can change it.
    int reason = errno;
    std::fclose(in.File);
    if (failed) {
        error = path + ": cannot be read: " + std::strerror(reason);
        return false;
    }
    return true;
}

bool is_regular_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void remove_cut_file(const std::string& path) {
    if (is_regular_file(path)) unlink(path.c_str());
}

} // namespace bb
