#pragma once
// The clips of every sound type (a data asset, set in the editor).

#include <vector>

#include "engine/Audio.h"
#include "pooling/AudioSettings.h"
#include "pooling/TypeAudio.h"

class AudioData {
public:
    std::vector<AudioSettings> _allSettings;

    // The first entry of the type decides; among several clips one is drawn from the game's random
    // source at every call. None when the type has no entry or its entry no clips.
    const engine::AudioClip* GetAudio(TypeAudio typeAudio) const;
};
