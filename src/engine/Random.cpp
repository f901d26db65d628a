#include "engine/Random.h"

namespace engine {

int Random::Range(int min, int max) {
    if (max <= min) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(_gen);
}

float Random::Range(float min, float max) {
    if (max <= min) return min;
    // Draw on a grid that reaches both ends.
    constexpr uint64_t kSteps = 1u << 24;
    const uint64_t k = _gen() % (kSteps + 1);
    return min + (max - min) * (static_cast<float>(k) / static_cast<float>(kSteps));
}

}  // namespace engine
