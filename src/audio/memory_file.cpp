/*
 * Holds the single set of five file callbacks the loader uses, and supplies a memory-backed set.
 * memory_file_use must come before open. Open copies the source into the one shared MemoryFile and
 * rewinds it, so every handle is the same object and each open resets it.
 */
#include "audio/memory_file.h"
#include "audio/audio_state.h"

#include <cstring>

namespace bb {

void register_file_callbacks(FileOpen open, FileClose close, FileRead read, FileSeek seek,
                             FileTell tell) {
    if (!open || !close || !read || !seek || !tell) {
        Audio.FileCallbackSet = {};
        return;
    }
    Audio.FileCallbackSet = {open, close, read, seek, tell};
}

bool file_callbacks_registered() {
    const FileCallbacks& c = Audio.FileCallbackSet;
    return c.Open && c.Close && c.Read && c.Seek && c.Tell;
}

void memory_file_use(const uint8_t* bytes, uint32_t size) {
    Audio.SourceBytes = bytes;
    Audio.SourceSize = bytes ? size : 0;
}

FileHandle memory_file_open(const char*) {
    if (!Audio.SourceBytes) return nullptr;
    Audio.TheMemoryFile.Base = Audio.SourceBytes;
    Audio.TheMemoryFile.Size = Audio.SourceSize;
    Audio.TheMemoryFile.Position = 0;
    return &Audio.TheMemoryFile;
}

// Nothing to free: the handle is the shared MemoryFile.
void memory_file_close(FileHandle) {}

uint32_t memory_file_read(void* destination, uint32_t count, FileHandle file) {
    MemoryFile& f = *static_cast<MemoryFile*>(file);
    // Reads are clipped to the bytes left: with Size 100 and Position 90, a request for 16 bytes
    // returns 10.
    uint32_t left = f.Size - f.Position;
    if (count > left) count = left;
    if (count) std::memcpy(destination, f.Base + f.Position, count);
    f.Position += count;
    return count;
}

void memory_file_seek(FileHandle file, int32_t offset, int32_t mode) {
    MemoryFile& f = *static_cast<MemoryFile*>(file);
    // Mode 0 seeks from the start, 1 from the current position and any other value from the end;
    // the 64-bit sum keeps negative offsets from wrapping.
    int64_t base = mode == 0 ? 0 : mode == 1 ? f.Position : f.Size;
    int64_t p = base + offset;
    // Before the start counts as the start; past the end as the end.
    if (p < 0) p = 0;
    if (p > f.Size) p = f.Size;
    f.Position = static_cast<uint32_t>(p);
}

uint32_t memory_file_tell(FileHandle file) {
    return static_cast<MemoryFile*>(file)->Position;
}

void register_memory_file_callbacks() {
    register_file_callbacks(memory_file_open, memory_file_close, memory_file_read, memory_file_seek,
                            memory_file_tell);
}

} // namespace bb
