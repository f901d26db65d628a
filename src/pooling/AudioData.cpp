#include "pooling/AudioData.h"

#include "engine/Engine.h"
#include "engine/Random.h"

const engine::AudioClip* AudioData::GetAudio(TypeAudio typeAudio) const {
    for (const AudioSettings& settings : _allSettings) {
        if (settings.TypeAudio != typeAudio) continue;
        const auto& clips = settings.AudioClip;
        if (clips.empty()) return nullptr;
        // A single clip draws no number, so the random stream of the rest of the game is unchanged.
        if (clips.size() == 1) return clips.front().get();
        const int index = engine::Engine::Current().GetRandom().Range(0, static_cast<int>(clips.size()));
        return clips[static_cast<size_t>(index)].get();
    }
    return nullptr;
}
