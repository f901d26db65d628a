// Renders the interface atlas's glyphs during the build into the file the game reads at start
// (the build folder's "uiatlas.glyphs"), so that even a first start does not render them.
//
//     make_atlas_glyphs FONT_FOLDER OUT_FILE
//
// Without the fonts it writes an empty file, which the game passes over: it then renders the
// glyphs at its first start and keeps them in the data folder's cache, as it does when the fonts
// have changed since the build.

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/AtomicFile.h"
#include "engine/sdl/UiAtlas_internal.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_atlas_glyphs FONT_FOLDER OUT_FILE\n");
        return 2;
    }
    const std::string out = argv[2];
    std::error_code ec;
    std::filesystem::remove(out, ec);  // else an older file of the same fonts would only be read back
    engine::sdl::UiAtlas atlas;
    std::string error;
    if (!atlas.Build(argv[1], &error, out) || !std::filesystem::exists(out)) {
        std::fprintf(stderr, "make_atlas_glyphs: %s; the game renders the glyphs at its first start\n",
                     error.empty() ? ("cannot write " + out).c_str() : error.c_str());
        return engine::WriteFileAtomic(out, "") ? 0 : 1;
    }
    return 0;
}
