#pragma once
// The sound device behind engine::Audio() in the browser: emscripten's OpenAL on a Web Audio
// context. Browsers let a page start sound only from a player's gesture, so the device is
// opened on the first touch, click or key; sounds asked for before that are not heard.

#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

namespace engine::web {

class SoundPlayer {
public:
    SoundPlayer() = default;
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

    // Inside a gesture's event handler. Returns whether a device is open.
    bool Open();
    void Close();
    bool IsOpen() const { return _context != nullptr; }

    // Whether the clip started (false before the device is open or for a clip without samples).
    bool Play(const AudioClip& clip);
    static void PlayHook(void* context, const AudioClip& clip);

private:
    unsigned BufferFor(const AudioClip& clip);

    void* _device = nullptr;
    void* _context = nullptr;
    std::vector<unsigned> _sources;
    std::unordered_map<const AudioClip*, unsigned> _buffers;  // 0: the clip cannot be played
    int _started = 0;
};

}  // namespace engine::web
