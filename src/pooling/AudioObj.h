#pragma once
// A one-shot sound player: plays its clip and goes back to the sound pool when the clip has ended.

#include "engine/Audio.h"
#include "engine/Scene.h"
#include "engine/Tween.h"

class PoolObject;

class AudioObj : public engine::Component {
public:
    // Set in the editor.
    PoolObject* _poolObject = nullptr;
    engine::AudioSource* _audioSource = nullptr;

    // The return is a delayed call in real time, so it comes when the clip ends whatever the
    // game's time scale.
    void Init(const engine::AudioClip& clip);

    void ListRequired(engine::RequiredRefs& refs) const override;
    void OnDestroy() override;

private:
    engine::TweenHandle _returnCall;
};
