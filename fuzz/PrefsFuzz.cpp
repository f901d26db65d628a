// prefs.json as a hand edit may leave it: the store opens it, takes a change and writes it back;
// what it wrote must open again without being kept aside, with the values it held.

#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "engine/PrefsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& dir = fuzz::Scratch();
    fuzz::Empty(dir);
    const std::filesystem::path file = dir / "prefs.json";
    fuzz::Put(file, std::string_view(reinterpret_cast<const char*>(data), size));
    int level = 0;
    float coins = 0;
    {
        engine::PrefsStore prefs;
        prefs.Open(file);
        level = prefs.GetInt("level", -1);
        coins = prefs.GetFloat("TotalCoin", -1.f);
        prefs.SetInt("fuzz", 1);
        prefs.Flush();
    }
    const int aside = fuzz::CountKeptAside(dir);
    engine::PrefsStore again;
    again.Open(file);
    if (fuzz::CountKeptAside(dir) != aside) fuzz::Fail("the store refused a file it wrote itself");
    if (again.GetInt("level", -1) != level || again.GetFloat("TotalCoin", -1.f) != coins)
        fuzz::Fail("a value changed on its way through the file");
    return 0;
}
