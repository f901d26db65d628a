#pragma once
// What the pool, factory and sound tests share: a real engine stepped at 60 frames a second, tiny
// templates, and a component that records what the pool tells it.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "pooling/IPoolable.h"

namespace pooltest {

// Records the pool's calls and what the object looked like when each arrived.
class Probe : public engine::Component, public IPoolable {
public:
    int Spawns = 0;
    int Despawns = 0;
    int Enables = 0;
    engine::Vector3 PositionAtEnable{0, 0, 0};
    bool ActiveAtDespawn = true;
    engine::Transform* ParentAtDespawn = nullptr;

    void OnEnable() override {
        ++Enables;
        PositionAtEnable = GetTransform().GetPosition();
    }
    void OnSpawn() override { ++Spawns; }
    void OnDespawn() override {
        ++Despawns;
        ActiveAtDespawn = GetGameObject().IsActiveSelf();
        ParentAtDespawn = GetTransform().GetParent();
    }
};

// A template whose object carries a Probe and has the template's name.
inline std::unique_ptr<engine::Template> MakeTemplate(const std::string& name) {
    return std::make_unique<engine::Template>(name, [name](engine::Scene& scene) {
        engine::GameObject* obj = scene.CreateObject(name);
        obj->AddComponent<Probe>();
        return obj;
    });
}

inline Probe& ProbeOf(engine::GameObject* obj) {
    Probe* probe = obj->GetComponent<Probe>();
    EXPECT_NE(probe, nullptr);
    return *probe;
}

inline engine::EngineOptions TestOptions(uint64_t seed = 1) {
    engine::EngineOptions options;
    options.ThreadedJobs = false;
    options.Seed = seed;
    return options;
}

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() : engine(TestOptions()) {
        engine.MakeCurrent();
        engine::Audio().ClearPlayed();
    }
    ~EngineFixture() override { engine::Audio().ClearPlayed(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.StepFrame(1.0 / 60.0);
    }
    engine::Scene& GetScene() { return engine.GetScene(); }
    // Objects with this name anywhere in the scene, active or not.
    int CountNamed(const std::string& name) {
        int count = 0;
        for (engine::GameObject* root : GetScene().GetRootObjects()) count += CountNamedUnder(root->GetTransform(), name);
        return count;
    }

    engine::Engine engine;

private:
    static int CountNamedUnder(engine::Transform& t, const std::string& name) {
        int count = t.GetGameObject().GetName() == name ? 1 : 0;
        for (int i = 0; i < t.GetChildCount(); ++i) count += CountNamedUnder(*t.GetChild(i), name);
        return count;
    }
};

inline void ExpectNear(const engine::Vector3& actual, const engine::Vector3& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

}  // namespace pooltest
