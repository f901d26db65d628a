#pragma once
// The game's one seedable random source: integer ranges exclude their upper end, float ranges
// include both ends.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : _gen(seed) {}
    void Seed(uint64_t seed) { _gen.seed(seed); }
    // min <= result < max; returns min when the range is empty.
    int Range(int min, int max);
    // min <= result <= max.
    float Range(float min, float max);
    float Value() { return Range(0.f, 1.f); }

private:
    std::mt19937_64 _gen;
};

}  // namespace engine
