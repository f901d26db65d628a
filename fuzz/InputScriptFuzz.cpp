// A --script file: it is refused with a reason naming its line, or it plays through the input
// device from the first frame to long after its last line.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "app/ScreenTargets.h"
#include "engine/Input.h"
#include "engine/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::InputScript script;
    AddScreenTargetKinds(script);
    std::string error;
    if (!script.Parse(text, "fuzz.txt", &error)) {
        if (error.rfind("fuzz.txt:", 0) != 0) fuzz::Fail("a refusal that does not name the file and line");
        return 0;
    }
    script.SetScreenHeight(1280.f);
    script.SetTargetResolver([](const engine::InputScriptTarget& t) -> std::optional<engine::Vector2> {
        if (t.Kind != static_cast<std::uint8_t>(ScreenTarget::Tile) || (t.Q == 0 && t.R == 0)) return std::nullopt;
        return engine::Vector2(static_cast<float>(t.Q), static_cast<float>(t.R));
    });
    engine::Input input;
    for (double t : {0.0, 0.5, 1.0, 10.0, 1e9, 1e300}) {
        script.Update(t, input);
        input.BeginFrame();
    }
    return 0;
}
