/*
 * Records each play request and passes it to the back end's hook when one is set;
 * AudioSource::Play reaches the same shared service through Audio().
 */
#include "engine/Audio.h"

namespace engine {

namespace {
constexpr size_t kPlayedKept = 256;
}

void AudioService::SetBackend(PlayHook play, void* context) {
    _play = play;
    _context = context;
}

void AudioService::PlayOneShot(const AudioClip& clip) {
    ++_playCount;
    // Bounded so that a long run does not keep growing the list.
    if (_played.size() < kPlayedKept) _played.push_back(&clip);
    if (_play) _play(_context, clip);
}

float AudioService::GetLength(const AudioClip& clip) const {
    if (clip.Length > 0) return clip.Length;
    if (clip.SampleRate <= 0 || clip.Channels <= 0) return 0;
    // Samples counts the values of all channels together, so 88200 values in 2 channels at 44100
    // per second last 1 second.
    return static_cast<float>(clip.Samples.size()) / static_cast<float>(clip.Channels) /
           static_cast<float>(clip.SampleRate);
}

void AudioService::ClearPlayed() {
    _playCount = 0;
    _played.clear();
}

AudioService& Audio() {
    static AudioService service;
    return service;
}

void AudioSource::Play() {
    if (!_clip || !GetGameObject().IsActiveInHierarchy()) return;
    Audio().PlayOneShot(*_clip);
}

}  // namespace engine
