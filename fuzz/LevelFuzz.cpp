// A level file from --level: it is refused with a reason, or every value it gives is finite.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "content/LevelFile.h"

// The bytes go into a string with an explicit length, because the input has no terminating zero
// and may hold zero bytes of its own. A refusal ends the run normally; the values are looked at
// only when the parse succeeds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    content::LevelFile level;
    std::string error;
    if (!content::ParseLevelFile(text, "fuzz.json", level, &error)) {
        if (error.empty()) fuzz::Fail("a level was refused without a reason");
        if (error.find('\n') != std::string::npos) fuzz::Fail("a reason of more than one line");
        return 0;
    }
    const float values[] = {level.CameraPosition.x,
                            level.CameraPosition.y,
                            level.CameraPosition.z,
                            level.FlightTarget.x,
                            level.FlightOffset.y,
                            level.FlightSpeed,
                            level.MinX,
                            level.MaxZ,
                            level.ZoomOutMin,
                            level.ZoomOutMax};
    // This catches NaN as well as infinity. A number such as 1e39 fits a double but is infinite as
    // a float.
    for (float v : values)
        if (!std::isfinite(v)) fuzz::Fail("a level value is not finite");
    if (level.Tiles.empty()) fuzz::Fail("a level without tiles was taken");
    return 0;
}
