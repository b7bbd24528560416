/*
 * Tests the PNG writer and the texture dump by writing files into scratch directories under the
 * system temp directory and reading them back as RGBA bytes with libpng's simplified API.
 * scratch_dir only names and empties a directory, so each test creates it when it needs it and
 * removes it at the end. The dump test compares every written file against the generated slot
 * textures and the uploaded images. Both are converted with texture_pixels_to_rgba for the
 * comparison. The failure tests check that the error text names the path and that no file is left
 * behind.
 */
#include "output/png_file.h"
#include "output/texture_dump.h"
#include "render/texture_setup.h"
#include "texgen/texture_programs.h"

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace bb;
namespace fs = std::filesystem;

namespace {

// A fresh, empty directory for one test.
fs::path scratch_dir(const char* name) {
    // The process id in the name keeps concurrent runs of the same test out of each other's
    // directories.
    fs::path dir = fs::temp_directory_path() /
                   ("brawlbox_test_" + std::string(name) + "_" + std::to_string(getpid()));
    // Only leftovers are cleared and the directory is not created, so a test can first use it as a
    // parent that does not exist.
    fs::remove_all(dir);
    return dir;
}

// Reads a PNG back as RGBA bytes; false if it is no readable PNG.
bool read_png_rgba(const fs::path& path, int& width, int& height, std::vector<uint8_t>& rgba) {
    png_image image;
    // The simplified API needs a zeroed png_image with its version set before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Setting the format after begin_read makes libpng convert whatever the file holds to 8-bit
    // RGBA, so PNG_IMAGE_SIZE is width * height * 4, 24 bytes for 3 by 2.
    image.format = PNG_FORMAT_RGBA;
    width = int(image.width);
    height = int(image.height);
    rgba.resize(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

} // namespace

TEST(PngFile, WritesWhatReadsBack) {
    fs::path dir = scratch_dir("png");
    fs::create_directories(dir);
    std::vector<uint8_t> rgba(3 * 2 * 4);
    // Multiplying by 37 and truncating to a byte varies every channel, alpha included: byte 7 is
    // 259 mod 256 = 3, so lost or forced alpha would not read back equal.
    for (size_t i = 0; i < rgba.size(); i++) rgba[i] = uint8_t(i * 37);
    std::string error;
    fs::path file = dir / "small.png";
    ASSERT_TRUE(write_png_rgba(file.c_str(), 3, 2, rgba.data(), error)) << error;
    int w = 0, h = 0;
    std::vector<uint8_t> back;
    ASSERT_TRUE(read_png_rgba(file, w, h, back));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back, rgba);
    fs::remove_all(dir);
}

TEST(PngFile, FailuresSayWhichFileAndLeaveNothing) {
    fs::path dir = scratch_dir("png_fail");
    std::vector<uint8_t> rgba(4, 255);
    std::string error;
    fs::path missing = dir / "no_such_dir" / "x.png";
    EXPECT_FALSE(write_png_rgba(missing.c_str(), 1, 1, rgba.data(), error));
    // The message must hold the path and the system's text for a missing directory, all on one
    // line.
    EXPECT_NE(error.find(missing.string()), std::string::npos) << error;
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);

    fs::create_directories(dir);
    fs::path file = dir / "empty.png";
    // A zero width and a null pixel pointer are both refused without leaving an empty file.
    EXPECT_FALSE(write_png_rgba(file.c_str(), 0, 1, rgba.data(), error));
    EXPECT_FALSE(write_png_rgba(file.c_str(), 1, 1, nullptr, error));
    EXPECT_FALSE(fs::exists(file));
    // A full disk: the write fails at the close and the partial file goes.
    if (fs::exists("/dev/full")) {
        EXPECT_FALSE(write_png_rgba("/dev/full", 1, 1, rgba.data(), error));
        EXPECT_NE(error.find("/dev/full"), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

TEST(TextureDump, WritesTheSlotsAndWhatIsUploadedAsOpaquePictures) {
    // Two levels below the scratch directory do not exist yet, so dump_textures has to create the
    // whole chain.
    fs::path dir = scratch_dir("dump") / "made" / "here";
    std::string error;
    ASSERT_TRUE(dump_textures(dir.string(), error)) << error;
    std::vector<TextureImage> images = generate_textures(TextureList, nullptr);
    std::vector<std::string> problems;
    std::vector<TextureImage> uploaded = make_texture_images(1, problems);
    auto expect_file = [&](const char* stem, int i, const TextureImage& image) {
        char name[24];
        // Names are the stem plus a two-digit slot index, such as slot03.png.
        std::snprintf(name, sizeof name, "%s%02d.png", stem, i);
        int w = 0, h = 0;
        std::vector<uint8_t> back, want(4 * TexturePixelCount);
        ASSERT_TRUE(read_png_rgba(dir / name, w, h, back)) << name;
        EXPECT_EQ(w, 256);
        EXPECT_EQ(h, 256);
        texture_pixels_to_rgba(image.Pixels, TexturePixelCount, want.data());
        EXPECT_EQ(back, want) << name;
    };
    for (int i = 0; i < TextureSlotCount; i++) {
        expect_file("slot", i, images[i]);
        // Even slots are dumped as relief pictures and odd slots as colour pictures, both from the
        // uploaded images.
        expect_file(i % 2 == 0 ? "relief" : "colour", i, uploaded[i]);
    }
    // Exactly two files per slot and nothing else may appear.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()),
              2 * TextureSlotCount);
    // The top scratch directory is removed, not only the nested one that was dumped into.
    fs::remove_all(scratch_dir("dump"));

    // A path through a regular file cannot become a directory.
    EXPECT_FALSE(dump_textures("/dev/null/textures", error));
    EXPECT_NE(error.find("/dev/null/textures"), std::string::npos) << error;
}

TEST(TextureDump, PixelsBecomeOpaqueRgba) {
    // The top byte is dropped, the rest go out as R, G, B from the most significant byte, and
    // alpha becomes 255: 0x00123456 gives 12 34 56 FF.
    const uint32_t pixels[2] = {0x00123456, 0x00FF0080};
    uint8_t rgba[8];
    texture_pixels_to_rgba(pixels, 2, rgba);
    const uint8_t want[8] = {0x12, 0x34, 0x56, 255, 0xFF, 0x00, 0x80, 255};
    EXPECT_EQ(std::memcmp(rgba, want, 8), 0);
}
