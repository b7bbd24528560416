// write_seeds KIND DIRECTORY: starting inputs for a fuzzer, one file each.
// KIND is modules (the tests' small modules), options (command lines, the
// arguments separated by NUL bytes) or textures (the game's texture
// programs, cut into runs of commands in the texture fuzzer's form) or
// packets (one network message of each kind).
#include "net/net_packet.h"
#include "texgen/generators.h"
#include "texgen/interpreter.h"
#include "texgen/texture_programs.h"
#include "xm_fixtures.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

static bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
        std::fclose(f) != 0) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

static bool write_modules(const std::string& dir) {
    for (const auto& [name, bytes] : bb::fixtures::seed_modules())
        if (!write_file(dir + "/" + name + ".xm", bytes)) return false;
    return true;
}

static bool write_options(const std::string& dir) {
    using namespace std::literals;
    static const std::string_view Lines[] = {
        "--headless\0--ticks\0001000"sv,
        "_\0--scene\0bout\0--two-players\0--input\0walk.txt\0--trace\0t.jsonl"sv,
        "--render-music\0m.wav\0--position\0006\0--seconds\0002.5"sv,
        "--dump-textures\0out"sv,
        "--lights\00012\0--no-shadows\0--fullscreen\0--stats\0--screenshot\000400:a.png"sv,
        "--scene\0demo\0--ticks\0005\0--help"sv,
    };
    int file = 0;
    for (std::string_view line : Lines)
        if (!write_file(dir + "/line" + std::to_string(file++), {line.begin(), line.end()}))
            return false;
    return true;
}

// Three commands at a time, led by their count, as texgen_fuzz takes them.
static bool write_textures(const std::string& dir) {
    int file = 0;
    for (int slot = 0; bb::TextureList[slot]; slot++) {
        const bb::TextureProgram& p = *bb::TextureList[slot];
        uint32_t at = bb::TextureHeaderSize;
        while (at < p.Size) {
            std::vector<uint8_t> seed(1, 0);
            for (; seed[0] < 3 && at < p.Size; seed[0]++) {
                uint32_t n = static_cast<uint32_t>(bb::texture_command_size(p.Bytes[at]));
                if (n > p.Size - at) n = p.Size - at;
                seed.insert(seed.end(), p.Bytes + at, p.Bytes + at + n);
                at += n;
            }
            if (!write_file(dir + "/program" + std::to_string(file++), seed)) return false;
        }
    }
    return true;
}

static bool write_packets(const std::string& dir) {
    using namespace bb;
    NetMessage m;
    for (int kind = NetHello; kind <= NetBye; kind++) {
        std::memset(&m, 0, sizeof m);
        m.Kind = static_cast<NetMessageKind>(kind);
        set_versions(m.Versions, "0.1.0", 1);
        m.Reason = 1;
        m.Tick = 200;
        m.Hash = 0x1234567890ABCDEFull;
        m.Inputs = InputBlock{17, 4, 12, 19, 5000, 4900, 3, {1, 9, 64, 127}};
        uint8_t bytes[MaxPacketBytes];
        int n = encode_message(m, bytes, MaxPacketBytes);
        if (n <= 0 || !write_file(dir + "/packet" + std::to_string(kind), {bytes, bytes + n}))
            return false;
    }
    return true;
}

// Operation sequences of the session fuzzer: a clean bout, one with an empty
// datagram to each side before and during it, and one with old packets again.
static bool write_sessions(const std::string& dir) {
    std::vector<uint8_t> clean, empty = {2, 0, 3, 0}, again;
    for (int i = 0; i < 60; i++) {
        for (uint8_t op : {0, 1, 0, 1, 6}) clean.push_back(op);
        clean.push_back(5);
    }
    empty.insert(empty.end(), clean.begin(), clean.begin() + 120);
    for (uint8_t op : {2, 0, 3, 0}) empty.push_back(op);
    empty.insert(empty.end(), clean.begin() + 120, clean.end());
    for (size_t i = 0; i < clean.size(); i += 6) {
        again.insert(again.end(), clean.begin() + i, clean.begin() + i + 6);
        for (size_t op : {size_t(4), i, size_t(5), i + 1}) again.push_back(static_cast<uint8_t>(op));
    }
    return write_file(dir + "/clean", clean) && write_file(dir + "/empty", empty) &&
           write_file(dir + "/again", again);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: write_seeds modules|options|textures|packets|sessions DIRECTORY\n");
        return 2;
    }
    std::string kind = argv[1], dir = argv[2];
    bool ok = kind == "modules"    ? write_modules(dir)
              : kind == "options"  ? write_options(dir)
              : kind == "textures" ? write_textures(dir)
              : kind == "packets"  ? write_packets(dir)
              : kind == "sessions" ? write_sessions(dir)
                                   : false;
    return ok ? 0 : 1;
}
