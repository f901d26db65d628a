#pragma once
// The real game scene over a small level laid out for touch tests, with a finger to press, move
// and lift at tiles' screen points. The level, in axial coordinates:
//   hive (0,0); flower (0,1) beside it;
//   flower (2,0) beyond the closed plain tile (1,0): the line from the hive crosses a closed tile
//   (until a connection of the hive opens its neighbours);
//   flowers (-1,0) and (-2,0) in a row to the left: a drag from the hive toward (-2,0) meets (-1,0) first;
//   flowers (-2,2) and (-3,2) apart from everything: neither is the hive or hive-connected.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "content/HexTemplates.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/PrefsStore.h"
#include "engine/Ui.h"
#include "flowers/Flower.h"
#include "flowers/FlowerPrices.h"
#include "flowers/FlowerSettings.h"
#include "harness/GameHarness.h"

namespace touch {

inline const char* kLevel = R"({
  "name": "Touch",
  "tutorial": false,
  "camera": {"position": [0, 14, -8.1], "rotation": [60, 0, 0], "flightTarget": [0, 14, -8.1],
             "flightOffset": [0, 0, 0], "flightSpeed": 0.5},
  "panBounds": {"minX": -4, "maxX": 4, "minZ": -12, "maxZ": -4},
  "zoom": {"min": 8, "max": 22},
  "tiles": [
    {"q": 0, "r": 0, "type": "Hive", "opened": true},
    {"q": 0, "r": 1, "type": "Flower", "opened": true},
    {"q": 1, "r": 0, "type": "Null", "opened": false},
    {"q": 2, "r": 0, "type": "Flower", "opened": true},
    {"q": -1, "r": 0, "type": "Flower", "opened": true},
    {"q": -2, "r": 0, "type": "Flower", "opened": true},
    {"q": -2, "r": 2, "type": "Flower", "opened": true},
    {"q": -3, "r": 2, "type": "Flower", "opened": true}
  ]
})";

class TouchFixture : public ::testing::Test {
public:
    void SetUp() override {
        std::ofstream(_levelDir.Path() / "touch.json") << kLevel;
        harness::HarnessOptions options;
        options.Level = (_levelDir.Path() / "touch.json").string();
        options.StartNow = false;
        game = std::make_unique<harness::GameHarness>(options);
        game->Start();
        // The lesson bars the camera; most tests play after it.
        engine().Prefs().SetInt("Tutor", 1);
        game->Seconds(2.5);  // the opened tiles have risen and their nodes have grown
        Tap(Centre(parts().StartButton));
        EXPECT_FALSE(parts().Menu->IsActiveSelf());
    }

    engine::Engine& engine() { return game->Engine(); }
    content::GameAssets& assets() { return game->Assets(); }
    const content::SceneParts& parts() { return game->Game().Parts(); }

    Flowers::Flower* Node(int q, int r) {
        const engine::Vector3 at = content::AxialToWorld({q, r});
        for (engine::GameObject* go : assets().PoolObject.GetAllFlowers())
            if (auto* f = go->GetComponent<Flowers::Flower>()) {
                const engine::Vector3 p = go->GetTransform().GetPosition();
                if (go->IsActiveInHierarchy() && std::abs(p.x - at.x) < 0.1f && std::abs(p.z - at.z) < 0.1f) return f;
            }
        ADD_FAILURE() << "no node at " << q << ", " << r;
        return nullptr;
    }
    // Engine screen pixels (bottom-left origin) of a tile's centre.
    engine::Vector2 At(int q, int r) {
        const engine::Vector3 p = engine().GetMainCamera()->WorldToScreenPoint(content::AxialToWorld({q, r}));
        return {p.x, p.y};
    }
    engine::Vector2 Centre(engine::Button* button) {
        return button->GetGameObject().GetComponent<engine::UiRect>()->GetScreenRect().Center();
    }

    // One finger, each call a frame.
    void Press(engine::Vector2 at) { Send(engine::InputEvent::FingerDown(0, at)); }
    void Move(engine::Vector2 at) { Send(engine::InputEvent::FingerMove(0, at)); }
    void Release(engine::Vector2 at) { Send(engine::InputEvent::FingerUp(0, at)); }
    void Send(const engine::InputEvent& e) {
        engine().GetInput().PushEvent(e);
        game->Frames(1);
    }
    // Press at `from`, move there in a few frames, release at `to`.
    void Drag(engine::Vector2 from, engine::Vector2 to) {
        Press(from);
        for (int i = 1; i <= 6; ++i) Move(from + (to - from) * (static_cast<float>(i) / 6.f));
        Release(to);
    }
    void Tap(engine::Vector2 at) {
        Press(at);
        Release(at);
    }
    float Coins() { return assets().CoinData.GetCoin(); }
    void SetCoins(float coins) { assets().CoinData.IncreaseCoins(coins - Coins()); }
    static float Charged(Flowers::Flower* node) {
        return node->GetGameObject().GetComponent<Flowers::FlowerPrices>()->GetChargedPrice();
    }

    harness::TempFolder _levelDir;
    std::unique_ptr<harness::GameHarness> game;
};

}  // namespace touch
