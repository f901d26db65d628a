#pragma once
// One-shot sound clips and the service that plays them. Without a back end (headless runs, tests)
// nothing is heard: the service only records what it was asked to play. The window layer plugs a
// real player in through `SetBackend`.
//
// The service is one per process, reached through `engine::Audio()`: a sound device is a process
// resource, and clips outlive any one engine.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Scene.h"

namespace engine {

struct AudioClip {
    std::string Name;
    // Seconds; when 0 it is worked out from the samples.
    float Length = 0;
    // A WAV file to load, or empty when the samples are given.
    std::string Path;
    // Signed 16-bit PCM, channels interleaved.
    std::vector<int16_t> Samples;
    int SampleRate = 44100;
    int Channels = 1;
};

class AudioService {
public:
    // Starts the clip on a real device; the clip stays alive for the whole run.
    using PlayHook = void (*)(void* context, const AudioClip& clip);
    void SetBackend(PlayHook play, void* context);

    // Plays the clip to its end on a free channel; overlapping calls overlap.
    void PlayOneShot(const AudioClip& clip);
    float GetLength(const AudioClip& clip) const;

    // Every request since the last `ClearPlayed`; the list keeps the first 256, the count all.
    int GetPlayCount() const { return _playCount; }
    const std::vector<const AudioClip*>& GetPlayed() const { return _played; }
    void ClearPlayed();

private:
    PlayHook _play = nullptr;
    void* _context = nullptr;
    int _playCount = 0;
    std::vector<const AudioClip*> _played;
};

AudioService& Audio();

// An audio player on a scene object: holds a clip and plays it through the process's service.
class AudioSource : public Component {
public:
    void SetClip(const AudioClip* clip) { _clip = clip; }
    const AudioClip* GetClip() const { return _clip; }
    // Does nothing without a clip or while the object is inactive.
    void Play();

private:
    const AudioClip* _clip = nullptr;
};

}  // namespace engine
