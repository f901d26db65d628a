/*
 * Plays audio clips through SDL_mixer and keeps running without a sound card by falling back to
 * SDL's dummy driver. Open must come first, since Play refuses until a mixer device is open. Play
 * gets its chunk from ChunkFor, which converts or loads a clip on first use and then serves it
 * from the map. Close undoes all of this and may be called twice.
 */
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "engine/Application.h"
#include "engine/sdl/Mixer_internal.h"

namespace engine::sdl {

namespace {

bool OpenDevice(std::string* reason) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (reason) *reason = SDL_GetError();
        return false;
    }
    // Asks for 44100 Hz stereo with 1024-frame buffers, about 23 ms each. On failure the subsystem
    // is released again, so the dummy driver attempt starts from a fresh SDL_InitSubSystem.
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (reason) *reason = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

// Sound libraries (ALSA above all) print their own complaints when there is no card; the game
// says it once in its own words instead, so their output is held back while a device is tried.
class QuietStderr {
public:
    QuietStderr() {
        // Text already buffered must reach the real stderr before descriptor 2 is redirected.
        std::fflush(stderr);
        _saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (_saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (_saved >= 0) {
            dup2(_saved, STDERR_FILENO);
            close(_saved);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int _saved = -1;
};

}  // namespace

Mixer::~Mixer() { Close(); }

bool Mixer::Open(std::string* message) {
    // A repeated call only reports whether sound is audible; it leaves `message` untouched.
    if (_open) return !_silent;
    std::string reason;
    bool opened = false;
    {
        QuietStderr quiet;
        opened = OpenDevice(&reason);
    }
    if (opened) {
        _open = _mixerOpen = true;
        _silent = false;
    } else {
        // No sound card: SDL's dummy driver takes the sound and plays it nowhere.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string dummyReason;
        _mixerOpen = OpenDevice(&dummyReason);
        _open = true;
        _silent = true;
        if (message) *message = "no sound device (" + reason + "); playing silently";
    }
    if (_mixerOpen) Mix_AllocateChannels(_channels);
    return !_silent;
}

void Mixer::Close() {
    if (!_open) return;
    if (_mixerOpen) {
        // Order matters: playback stops before the chunks are freed, and they are freed before the
        // device closes. The sample buffers go last, with the map.
        Mix_HaltChannel(-1);
        for (auto& [clip, chunk] : _chunks)
            if (chunk.Handle) Mix_FreeChunk(chunk.Handle);
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    _chunks.clear();
    _open = _mixerOpen = false;
    _silent = true;
}

Mix_Chunk* Mixer::ChunkFor(const AudioClip& clip) {
    // The key is the clip's address, so later changes to its samples or path have no effect until
    // Close empties the map.
    auto it = _chunks.find(&clip);
    if (it != _chunks.end()) return it->second.Handle;
    Chunk chunk;
    if (!clip.Samples.empty() && clip.Channels > 0 && clip.SampleRate > 0) {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        Mix_QuerySpec(&frequency, &format, &channels);
        SDL_AudioCVT cvt;
        const size_t bytes = clip.Samples.size() * sizeof(int16_t);
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip.Channels), clip.SampleRate, format,
                              static_cast<Uint8>(channels), frequency) >= 0) {
            // Conversion happens in place, so the buffer needs room for the largest stage: 1,000
            // mono samples at 22050 Hz are 2,000 bytes, but about 8,000 as 16-bit stereo at 44100
            // Hz.
            chunk.Samples.resize(bytes * static_cast<size_t>(cvt.len_mult > 0 ? cvt.len_mult : 1));
            std::memcpy(chunk.Samples.data(), clip.Samples.data(), bytes);
            cvt.buf = chunk.Samples.data();
            cvt.len = static_cast<int>(bytes);
            if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                const int length = cvt.needed ? cvt.len_cvt : static_cast<int>(bytes);
                chunk.Samples.resize(static_cast<size_t>(length));
                // SDL_mixer plays straight from this memory without copying it, so Samples must
                // keep its buffer as long as the handle is in use.
                chunk.Handle = Mix_QuickLoad_RAW(chunk.Samples.data(), static_cast<Uint32>(chunk.Samples.size()));
            }
        }
    } else if (!clip.Path.empty()) {
        chunk.Handle = Mix_LoadWAV(clip.Path.c_str());
        if (!chunk.Handle)
            std::fprintf(stderr, "%s: cannot load sound %s: %s\n", ProgramName(), clip.Path.c_str(), Mix_GetError());
    }
    // A clip that failed to load stays in the map without a chunk, so it is tried only once.
    return _chunks.emplace(&clip, std::move(chunk)).first->second.Handle;
}

bool Mixer::Play(const AudioClip& clip) {
    if (!_mixerOpen) return false;
    Mix_Chunk* chunk = ChunkFor(clip);
    if (!chunk) return false;
    if (Mix_PlayChannel(-1, chunk, 0) >= 0) return true;
    // The limit is tested before doubling: 32 channels become 64, and then a further sound is
    // refused while all are busy.
    if (_channels >= 64) return false;
    // Every channel busy: overlapping sounds get more channels.
    _channels *= 2;
    Mix_AllocateChannels(_channels);
    return Mix_PlayChannel(-1, chunk, 0) >= 0;
}

void Mixer::PlayHook(void* context, const AudioClip& clip) { static_cast<Mixer*>(context)->Play(clip); }

}  // namespace engine::sdl
