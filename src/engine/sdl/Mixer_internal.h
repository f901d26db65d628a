#pragma once
// The sound device behind engine::Audio(): SDL2_mixer with one chunk per clip, loaded on first
// play. Without a device it opens SDL's dummy driver so the game runs on, silently.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace engine::sdl {

class Mixer {
public:
    Mixer() = default;
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Returns whether a real device was opened; `message` says what went wrong otherwise.
    bool Open(std::string* message);
    void Close();
    bool IsOpen() const { return _open; }
    bool IsSilent() const { return _silent; }

    // Whether the clip started on a channel (false when silent or the clip cannot be loaded).
    bool Play(const AudioClip& clip);
    static void PlayHook(void* context, const AudioClip& clip);

private:
    struct Chunk {
        Mix_Chunk* Handle = nullptr;
        std::vector<unsigned char> Samples;  // the converted samples a raw chunk points into
    };
    Mix_Chunk* ChunkFor(const AudioClip& clip);

    bool _open = false;
    bool _silent = true;
    bool _mixerOpen = false;
    int _channels = 16;
    std::unordered_map<const AudioClip*, Chunk> _chunks;
};

}  // namespace engine::sdl
