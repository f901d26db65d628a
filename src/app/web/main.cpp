// hexhive in a browser: the same game on the web back end. The page packs the content at
// /content and the fonts at /fonts; the player's files live in /hexhive, kept in IndexedDB.
// main() returns at once: the data folder loads, then the browser's frames run the game.

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "content/DataFiles.h"
#include "content/GameContent.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/web/Backend.h"
#include "engine/web/Storage.h"

extern "C" void web_page_event(const char* kind, const char* detail);

namespace {

constexpr const char* kContentFolder = "/content";
constexpr const char* kDataFolder = "/hexhive";

// Lives as long as the page: the content first (its data assets outlive the scene), the page's
// canvas, then the engine.
struct WebGame {
    content::GameContent Game;
    engine::web::Backend Page;
    std::unique_ptr<engine::Engine> Engine;
};

void Fail(const std::string& message) {
    std::fprintf(stderr, "hexhive: %s\n", message.c_str());
    web_page_event("error", message.c_str());
}

void Start(void*, bool ok, const std::string& message) {
    if (!ok) {
        Fail(message);
        return;
    }
    if (!message.empty()) std::fprintf(stderr, "hexhive: %s\n", message.c_str());
    static WebGame* web = new WebGame();
    std::string error;
    if (!web->Game.Load(kContentFolder, "", &error)) {
        Fail(error);
        return;
    }
    if (!web->Page.Open(engine::web::BackendOptions{}, &error)) {
        Fail(error);
        return;
    }
    engine::EngineOptions options;
    options.DataFolder = kDataFolder;
    content::NameDataFiles(options);
    options.Seed = static_cast<uint64_t>(std::time(nullptr));
    // The page has one thread: background jobs run at the end of the frame instead.
    options.ThreadedJobs = false;
    web->Engine = std::make_unique<engine::Engine>(options);
    engine::Engine& engine = *web->Engine;
    engine.MakeCurrent();
    web->Page.Attach(engine);
    web->Game.BuildScene(engine);
    web->Page.Run(engine);
}

}  // namespace

int main() {
    engine::web::Storage::Mount(kDataFolder, content::BrowserLock, &Start, nullptr);
    return 0;
}
