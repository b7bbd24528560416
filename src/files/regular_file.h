#pragma once

// Files the game reads or writes by a name the player gives. A name may lead
// to a FIFO, a device or a directory: opening a FIFO for reading waits for a
// writer, forever if none comes, so inputs are opened without waiting and
// only regular files are taken.

#include <cstddef>
#include <cstdio>
#include <string>

namespace bb {

struct InputFile {
    FILE* File = nullptr; // open for reading, or null
    bool Missing = false; // no file by that name
    bool NotRegular = false; // a directory, FIFO, device or socket
    std::string Reason;   // why there is no File
};

// Opens path for reading when it is a regular file; never blocks.
InputFile open_input_file(const std::string& path);

// Reads the whole of a regular file of at most limit bytes into text. A longer
// file is refused by its size, before any of it is read. False with the
// reason ("cannot be read: ...", "longer than N MiB ...") after "path: ".
bool read_input_file(const std::string& path, size_t limit, const char* what, std::string& text,
                     std::string& error);

// True when path names a regular file: one that may be removed after a
// failed write without taking a device or a FIFO with it.
bool is_regular_file(const std::string& path);

// Removes an output file whose writing failed, so that no cut file stands
// under its name; leaves anything but a regular file alone.
void remove_cut_file(const std::string& path);

} // namespace bb
