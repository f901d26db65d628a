#pragma once
// The haptics service: light-impact pulses, counted, and passed to a device when the window back
// end has one.

namespace engine {

class Haptics {
public:
    // Set by the window back end (a rumble device); none in headless runs and tests.
    using Backend = void (*)(void* context);
    void SetBackend(Backend backend, void* context);

    void LightImpact();
    // Pulses sent this run (shown in the developer overlay).
    int GetPulseCount() const { return _pulseCount; }

private:
    Backend _backend = nullptr;
    void* _context = nullptr;
    int _pulseCount = 0;
};

}  // namespace engine
