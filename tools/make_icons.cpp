// make_icons DIR: the desktop icons, DIR/hicolor/NxN/apps/brawlbox.png for
// every size the menus use, painted with the game's ring and wrestler 0
// textures.
#include "icon_art.h"

#include "output/png_file.h"
#include "texgen/interpreter.h"
#include "texgen/texture_programs.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icons DIR\n");
        return 2;
    }
    using namespace bb;
    namespace fs = std::filesystem;
    // Both textures are made once, before the loop, and reused for every size; draw_icon only
    // reads them through const references.
    auto ring = std::make_unique<TextureImage>();
    auto skin = std::make_unique<TextureImage>();
    run_program(&TextureProgramB, ring.get());
    run_program(&TextureProgramF, skin.get());
    for (int size : IconSizes) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        fs::path dir = fs::path(argv[1]) / "hicolor" / name / "apps";
        std::error_code ec;
        // The error_code form reports failure instead of throwing, and a directory that already
        // exists is not an error, so reruns into the same DIR succeed.
        fs::create_directories(dir, ec);
        if (ec) {
            std::fprintf(stderr, "make_icons: cannot make '%s': %s\n", dir.c_str(),
                         ec.message().c_str());
            return 1;
        }
        std::string error;
        std::string path = (dir / "brawlbox.png").string();
        // The pixel vector is a temporary that lives until the end of this statement, so its
        // data() stays valid for the whole write.
        if (!write_png_rgba(path.c_str(), size, size, draw_icon(size, *ring, *skin).data(), error)) {
            std::fprintf(stderr, "make_icons: %s\n", error.c_str());
            // Stops at the first failed size, leaving the icons already written in place.
            return 1;
        }
    }
    return 0;
}
