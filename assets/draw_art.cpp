// Draws the animation's pictures and writes them as BMP files into the directory given, and
// the program's icon as PNG files under icons/hicolor/ there, one per theme size.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "assets/art/background_art.h"
#include "assets/art/bmp24_writer.h"
#include "assets/art/icon_art.h"
#include "assets/art/png_writer.h"
#include "assets/art/unicorn_art.h"

// Returns 2 on wrong usage, 1 at the first file that cannot be written (skipping all later files),
// and 0 once every bitmap and icon is written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: draw_art OUTPUT_DIRECTORY\n", stderr);
        return 2;
    }
    const std::string dir = argv[1];
    // All three canvases are drawn when the array is built, before any file is written; frames 0
    // and 1 of the unicorn become the two sprite files.
    const struct {
        const char* name;
        art::Canvas canvas;
    } pictures[] = {
        {"background.bmp", art::draw_background()},
        {"unicorn1.bmp", art::draw_unicorn(0)},
        {"unicorn2.bmp", art::draw_unicorn(1)},
    };
    for (const auto& picture : pictures) {
        const std::string path = dir + "/" + picture.name;
        // The bitmaps go straight into dir, which must already exist; only the icon folders below
        // are created.
        if (!art::write_file(path, art::encode_bmp24(picture.canvas))) {
            std::fprintf(stderr, "draw_art: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    for (const int size : art::icon_sizes) {
        const std::string side = std::to_string(size);
        const std::string folder = dir + "/icons/hicolor/" + side + "x" + side + "/apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        const std::string path = folder + "/unicorn.png";
        // A folder that cannot be made sets error, and that icon's path is reported without trying
        // to write it.
        if (error || !art::write_file(path, art::encode_png(art::draw_icon(size)))) {
            std::fprintf(stderr, "draw_art: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
