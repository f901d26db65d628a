/*
 * The pulse count rises even when no backend is set to play it.
 */
#include "engine/Haptics.h"

namespace engine {

void Haptics::SetBackend(Backend backend, void* context) {
    _backend = backend;
    _context = context;
}

void Haptics::LightImpact() {
    ++_pulseCount;
    if (_backend) _backend(_context);
}

}  // namespace engine
