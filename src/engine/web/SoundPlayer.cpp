/*
 * Plays clips through OpenAL: a clip's samples are uploaded once to a buffer, and each play takes
 * a source that is not playing from a shared pool. Open must succeed before Play does anything,
 * and Close frees buffers, sources, context and device, after which Open can start again. PlayHook
 * lets a plain function pointer reach the player passed as its context.
 */
#include <AL/al.h>
#include <AL/alc.h>

#include "engine/web/SoundPlayer_internal.h"

extern "C" void web_sound_report(int started);

namespace engine::web {

namespace {
constexpr size_t kFirstSources = 16;
constexpr size_t kMostSources = 64;
}  // namespace

SoundPlayer::~SoundPlayer() { Close(); }

bool SoundPlayer::Open() {
    if (_context) return true;
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) return false;
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (!context) {
        alcCloseDevice(device);
        return false;
    }
    alcMakeContextCurrent(context);
    _device = device;
    _context = context;
    _sources.resize(kFirstSources);
    alGenSources(static_cast<ALsizei>(_sources.size()), _sources.data());
    web_sound_report(_started);
    return true;
}

void SoundPlayer::Close() {
    if (!_context) return;
    // Sources go first, since OpenAL refuses to delete a buffer still attached to one; both
    // deletions need the context still current.
    alDeleteSources(static_cast<ALsizei>(_sources.size()), _sources.data());
    _sources.clear();
    for (auto& [clip, buffer] : _buffers)
        if (buffer) alDeleteBuffers(1, &buffer);
    _buffers.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(static_cast<ALCcontext*>(_context));
    alcCloseDevice(static_cast<ALCdevice*>(_device));
    _context = _device = nullptr;
}

// The cache goes by the clip's address, so samples changed after the first play are not uploaded
// again.
unsigned SoundPlayer::BufferFor(const AudioClip& clip) {
    auto it = _buffers.find(&clip);
    if (it != _buffers.end()) return it->second;
    ALuint buffer = 0;
    if (!clip.Samples.empty() && (clip.Channels == 1 || clip.Channels == 2) && clip.SampleRate > 0) {
        alGenBuffers(1, &buffer);
        alBufferData(buffer, clip.Channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, clip.Samples.data(),
                     static_cast<ALsizei>(clip.Samples.size() * sizeof(int16_t)), clip.SampleRate);
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            buffer = 0;
        }
    }
    // A clip that cannot be played keeps its 0, so it is tried only once.
    _buffers.emplace(&clip, buffer);
    return buffer;
}

bool SoundPlayer::Play(const AudioClip& clip) {
    if (!_context) return false;
    const ALuint buffer = BufferFor(clip);
    if (!buffer) return false;
    ALuint free = 0;
    for (ALuint source : _sources) {
        ALint state = 0;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            free = source;
            break;
        }
    }
    if (!free) {
        // Every source busy: overlapping sounds get more of them.
        if (_sources.size() >= kMostSources) return false;
        const size_t first = _sources.size();
        // Doubling takes the pool from 16 to 32 to 64, where it stops; the first new source sits
        // at the old size, index 16 after the first growth.
        _sources.resize(first * 2);
        alGenSources(static_cast<ALsizei>(first), _sources.data() + first);
        free = _sources[first];
    }
    // OpenAL lets a source's buffer be replaced only while it is not playing, which the search
    // above ensures.
    alSourcei(free, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcePlay(free);
    if (alGetError() != AL_NO_ERROR) return false;
    web_sound_report(++_started);
    return true;
}

void SoundPlayer::PlayHook(void* context, const AudioClip& clip) { static_cast<SoundPlayer*>(context)->Play(clip); }

}  // namespace engine::web
