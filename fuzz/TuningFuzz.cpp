// tuning.json from --content: the game's content loads with it or is refused with one line.

#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "content/GameContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& dir = fuzz::Scratch();
    // The static initialiser links the shipped files once per process, as create_symlink throws
    // when the name already exists. For the same reason the folder is not emptied between inputs
    // here: the links would go and not be made again.
    static const bool linked = [&] {
        const std::filesystem::path shipped = content::GameContent::DefaultContentDir();
        for (const char* name : {"levels", "sounds", "PlayerInput.json"})
            std::filesystem::create_symlink(shipped / name, dir / name);
        return true;
    }();
    (void)linked;
    // Put truncates, so nothing of a longer previous input remains.
    fuzz::Put(dir / "tuning.json", std::string_view(reinterpret_cast<const char*>(data), size));
    content::GameContent game;
    std::string error;
    if (!game.Load(dir, "", &error) && (error.empty() || error.find('\n') != std::string::npos))
        fuzz::Fail("refused without a one-line reason");
    return 0;
}
