#pragma once
// The clips one sound type may play (set in the editor); one is picked at each play.

#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "pooling/TypeAudio.h"

struct AudioSettings {
    ::TypeAudio TypeAudio = ::TypeAudio::OpenHex;
    std::vector<std::shared_ptr<const engine::AudioClip>> AudioClip;
};
