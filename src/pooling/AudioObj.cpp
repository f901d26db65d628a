#include "pooling/AudioObj.h"

#include <cassert>

#include "engine/Engine.h"
#include "pooling/PoolObject.h"
#include "pooling/PoolType.h"

void AudioObj::Init(const engine::AudioClip& clip) {
    assert(_audioSource && _poolObject && "the sound player's template wires its audio source and factory");
    _audioSource->SetClip(&clip);
    _audioSource->Play();
    const float length = engine::Audio().GetLength(clip);
    _returnCall = engine::Engine::Current().Tweens().DelayedCall(length, [this] {
        _returnCall = {};
        _poolObject->RemoveObject(PoolType::Sound, &GetGameObject());
    });
}

// A player destroyed with its scene must not be returned by a call still waiting.
void AudioObj::OnDestroy() {
    if (_returnCall && engine::Engine::HasCurrent()) engine::Engine::Current().Tweens().Kill(_returnCall);
    _returnCall = {};
}
