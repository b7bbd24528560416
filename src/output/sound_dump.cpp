/*
 * Copies each embedded effect file's bytes unchanged into the dump folder as effectN.wav, stopping
 * at the first file that cannot be written.
 */
#include "output/sound_dump.h"

#include "output/output_dir.h"

#include "audio/effect_files.h"
#include "audio/sound_effects.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace bb {

bool dump_sounds(const std::string& dir, std::string& error) {
    if (!make_output_dir(dir, "sounds", error)) return false;
    namespace fs = std::filesystem;
    for (int e = 0; e < EffectCount; e++) {
        const std::string path = (fs::path(dir) / ("effect" + std::to_string(e) + ".wav")).string();
        std::FILE* f = std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(effect_file(e).Bytes, 1, effect_file(e).Size, f) ==
                           effect_file(e).Size;
        // errno is saved before fclose can change it, so the reason names the open or write
        // failure; a short write that sets no errno is reported as EIO.
        const int err = errno;
        if (f && std::fclose(f) != 0) ok = false;
        if (!ok) {
            error = "cannot write '" + path + "': " + std::strerror(err ? err : EIO);
            return false;
        }
    }
    return true;
}

} // namespace bb
