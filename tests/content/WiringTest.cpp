// The check of the scene's wiring: a required reference that a template leaves empty is named,
// with the template, the component, its object and the field, and stops the program before the
// component wakes.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "flowers/FlowerConnection.h"
#include "flowers/FlowerView.h"
#include "harness/GameHarness.h"

namespace {

using Forget = std::function<void(engine::GameObject& root)>;

// The game's own template with one reference its builder forgot; `asleep` keeps the copy
// inactive, so that it is only looked at.
engine::Template Without(const engine::Template& game, Forget forget, bool asleep) {
    return engine::Template(game.GetName(), [&game, forget, asleep](engine::Scene& scene) {
        engine::GameObject* root = game.Build(scene);
        forget(*root);
        if (asleep) root->SetActive(false);
        return root;
    });
}

void ForgetModel(engine::GameObject& root) { root.GetComponent<Flowers::FlowerView>()->_model = nullptr; }

}  // namespace

TEST(Wiring, TheGameSceneLeavesNoRequiredReferenceEmpty) {
    harness::GameHarness game;
    game.Frames(2);
    // Asleep objects too: the settings screen, the idle copies in the pools.
    for (engine::GameObject* root : game.Engine().GetScene().GetRootObjects())
        EXPECT_EQ(engine::FindUnwired(*root), "") << root->GetName();
}

TEST(Wiring, AForgottenReferenceIsNamedWithItsTemplateComponentObjectAndField) {
    harness::GameHarness game;
    const engine::Template& flower = *game.Assets().MapData.Flower;
    const engine::Template& hive = *game.Assets().MapData.Hive;
    struct Case {
        const engine::Template* game;
        Forget forget;
        std::string expected;
    };
    const Case cases[] = {
        {&flower, ForgetModel, "template \"Flower\": Flowers::FlowerView on \"Flower\" has no _model wired"},
        {&hive,
         [](engine::GameObject& root) {
             root.GetComponentInChildren<Roads::FlowerConnection>(true)->_spawnPos = nullptr;
         },
         "template \"Hive\": Roads::FlowerConnection on \"Hive/Roads\" has no _spawnPos wired"},
    };
    for (const Case& c : cases) {
        const engine::Template broken = Without(*c.game, c.forget, true);
        engine::GameObject* root = game.Engine().GetScene().Instantiate(broken);
        EXPECT_EQ(engine::FindUnwired(*root), c.expected);
    }
}

TEST(WiringDeathTest, AForgottenReferenceStopsTheProgramBeforeTheComponentWakes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    harness::GameHarness game;
    const engine::Template broken = Without(*game.Assets().MapData.Flower, ForgetModel, false);
    EXPECT_DEATH(game.Engine().GetScene().Instantiate(broken),
                 "hexhive: wiring: template \"Flower\": Flowers::FlowerView on \"Flower\" has no _model wired");
}
