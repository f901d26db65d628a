/*
 * Plays a clip on the assigned source and books the object's return to the sound pool for when the
 * clip's length has passed. The handle of that call is kept so that destruction can cancel it.
 */
#include "pooling/AudioObj.h"

#include "engine/Engine.h"
#include "pooling/PoolObject.h"
#include "pooling/PoolType.h"

void AudioObj::ListRequired(engine::RequiredRefs& refs) const {
    refs.Need("_audioSource", _audioSource);
    refs.Need("_poolObject", _poolObject);
}

void AudioObj::Init(const engine::AudioClip& clip) {
    _audioSource->SetClip(&clip);
    _audioSource->Play();
    const float length = engine::Audio().GetLength(clip);
    _returnCall = engine::Engine::Current().Tweens().DelayedCall(length, [this] {
        // Cleared first: the call has fired, so nothing is left to cancel.
        _returnCall = {};
        _poolObject->RemoveObject(PoolType::Sound, &GetGameObject());
    });
}

// A player destroyed with its scene must not be returned by a call still waiting.
void AudioObj::OnDestroy() {
    if (_returnCall && engine::Engine::HasCurrent()) engine::Engine::Current().Tweens().Kill(_returnCall);
    _returnCall = {};
}
