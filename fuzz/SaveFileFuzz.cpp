// The save file as the player's disk may hold it: the whole game starts on it, plays a second
// and quits. Whatever the bytes, the game must not crash, and the file it writes must be one the
// next start takes without keeping it aside.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "content/DataFiles.h"
#include "content/GameContent.h"
#include "engine/Engine.h"

namespace {

content::GameContent& Game() {
    static std::unique_ptr<content::GameContent> game = [] {
        auto g = std::make_unique<content::GameContent>();
        std::string error;
        if (!g->Load(content::GameContent::DefaultContentDir(), "", &error)) fuzz::Fail(error.c_str());
        return g;
    }();
    return *game;
}

void Play(const std::filesystem::path& data, int frames) {
    engine::EngineOptions options;
    options.DataFolder = data;
    content::NameDataFiles(options);
    options.ThreadedJobs = false;
    options.TouchFromMouse = false;
    engine::Engine engine(options);
    engine.MakeCurrent();
    Game().BuildScene(engine);
    for (int i = 0; i < frames; ++i) engine.StepFrame(1.0 / 60.0);
    engine.Quit();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& dir = fuzz::Scratch();
    fuzz::Empty(dir);
    fuzz::Put(dir / "SaveFile.es3", std::string_view(reinterpret_cast<const char*>(data), size));
    Play(dir, 60);
    const int aside = fuzz::CountKeptAside(dir);
    Play(dir, 2);
    if (fuzz::CountKeptAside(dir) != aside) fuzz::Fail("the game refused a save file it wrote itself");
    return 0;
}
