// The health bar as its template builds it: a hit fades the bar in, drains the fill to the new
// hit points, lingers a second and fades the bar out; a second hit, the floor, healing, and a bar
// with no graphics to fade.

#include <gtest/gtest.h>

#include <functional>

#include "content/HealthBarTemplate.h"
#include "effects/HealthBar.h"
#include "effects/ViewHealthBar.h"
#include "engine/Engine.h"
#include "engine/Scene.h"
#include "engine/Ui.h"

namespace {

using Mode = Extension::ViewHealthBar::TypeMode;

class HealthBarTest : public ::testing::Test {
protected:
    HealthBarTest() : engine(Options()) {
        engine.MakeCurrent();
        // Full 100 hit points; the fill drains half the bar a second, the graphics fade in or
        // out in half a second.
        content::HealthBarTuning tuning;
        tuning.TotalHP = 100.f;
        tuning.SpeedDecrease = 0.5f;
        tuning.SpeedColor = 2.f;
        barTemplate = content::MakeHealthBarTemplate(tuning);
        engine::GameObject* root = engine.GetScene().Instantiate(*barTemplate);
        health = root->GetComponent<Extension::HealthBar>();
        view = root->GetComponentInChildren<Extension::ViewHealthBar>();
    }
    static engine::EngineOptions Options() {
        engine::EngineOptions o;
        o.ThreadedJobs = false;
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine.StepFrame(1.0 / 60.0);
    }
    // Steps frames until `done` holds (at most `limit` seconds); the seconds it took.
    double Until(const std::function<bool()>& done, double limit = 5.0) {
        const double start = engine.GetTime().GameTime;
        while (!done() && engine.GetTime().GameTime - start < limit) Frames(1);
        EXPECT_TRUE(done()) << "not within " << limit << " s";
        return engine.GetTime().GameTime - start;
    }
    float Fill() const { return view->_image->GetFillAmount(); }
    float Alpha(size_t i) const { return view->_allImages[i]->GetColor().a; }

    engine::Engine engine;
    std::unique_ptr<engine::Template> barTemplate;
    Extension::HealthBar* health = nullptr;
    Extension::ViewHealthBar* view = nullptr;
};

}  // namespace

TEST_F(HealthBarTest, AHitFadesInDrainsLingersASecondAndFadesOut) {
    ASSERT_TRUE(health && view);
    // Hidden as created: nothing in the game deals damage, so it stays so.
    ASSERT_EQ(view->_allImages.size(), 2u);
    EXPECT_FALSE(view->IsEnabled());
    EXPECT_EQ(Fill(), 1.f);
    EXPECT_EQ(Alpha(0), 0.f);
    EXPECT_EQ(Alpha(1), 0.f);
    EXPECT_EQ(view->GetTotalHP(), 100.f);
    Frames(60);
    EXPECT_FALSE(view->IsEnabled());

    health->TakeDamage(30.f);
    EXPECT_FALSE(health->IsZeroHP());
    EXPECT_TRUE(view->IsEnabled());
    EXPECT_EQ(view->GetMode(), Mode::colorUp);
    EXPECT_EQ(view->GetTargetCount(), 70.f);
    // Fading in keeps the fill; then the fill drains at its speed to 0.7 exactly.
    EXPECT_NEAR(Until([&] { return view->GetMode() == Mode::decrease; }), 0.5, 0.05);
    EXPECT_EQ(Fill(), 1.f);
    EXPECT_GE(Alpha(0), 1.f);
    EXPECT_NEAR(Until([&] { return Fill() <= 0.7f; }), 0.6, 0.05);
    // The step that passes the target is followed by one that sets it exactly.
    Frames(1);
    EXPECT_EQ(Fill(), 0.7f);
    // The linger: a second at full colour, still in the drain phase.
    Frames(54);
    EXPECT_EQ(view->GetMode(), Mode::decrease);
    EXPECT_GE(Alpha(1), 1.f);
    EXPECT_NEAR(Until([&] { return view->GetMode() == Mode::colorDown; }), 0.1, 0.06);
    // The fade-out ends hidden, at alpha 0 exactly, with no wait left to fire.
    EXPECT_NEAR(Until([&] { return !view->IsEnabled(); }), 0.5, 0.06);
    EXPECT_EQ(Alpha(0), 0.f);
    EXPECT_EQ(Alpha(1), 0.f);
    EXPECT_EQ(Fill(), 0.7f);
    EXPECT_EQ(view->GetRoutineCount(), 0);
}

TEST_F(HealthBarTest, DamageBeyondTheFloorDrainsTheBarToEmpty) {
    health->TakeDamage(150.f);
    EXPECT_TRUE(health->IsZeroHP());
    EXPECT_EQ(view->GetTargetCount(), 0.f);
    Until([&] { return view->GetMode() == Mode::colorDown; });
    EXPECT_EQ(Fill(), 0.f);
    health->TakeDamage(10.f);
    EXPECT_EQ(view->GetTargetCount(), 0.f);
    EXPECT_TRUE(health->IsZeroHP());
}

// A hit during the linger fades in again (at once, as the bar is still opaque) and drains on
// from where the fill stands; a wait started before it still fades the bar out on its own time.
TEST_F(HealthBarTest, AHitDuringTheLingerDrainsOnAndTheEarlierWaitStillEndsIt) {
    health->TakeDamage(30.f);
    Until([&] { return Fill() <= 0.7f; });
    const double lingerFrom = engine.GetTime().GameTime;
    Frames(18);
    health->TakeDamage(20.f);
    EXPECT_EQ(view->GetMode(), Mode::colorUp);
    Frames(1);
    EXPECT_EQ(view->GetMode(), Mode::decrease);
    Frames(1);
    EXPECT_LT(Fill(), 0.7f);
    Until([&] { return view->GetMode() == Mode::colorDown; });
    // Within the first wait's second, not a full second after the second drain.
    EXPECT_LT(engine.GetTime().GameTime - lingerFrom, 1.05);
    EXPECT_EQ(Fill(), 0.5f);
    Until([&] { return !view->IsEnabled(); });
    EXPECT_EQ(view->GetRoutineCount(), 0);
}

TEST_F(HealthBarTest, WithNoGraphicsBothFadesFinishAtOnce) {
    view->_allImages.clear();
    health->TakeDamage(50.f);
    Frames(1);
    EXPECT_EQ(view->GetMode(), Mode::decrease);
    Until([&] { return view->GetMode() == Mode::colorDown; });
    Frames(1);
    EXPECT_FALSE(view->IsEnabled());
}

// Healing raises the target above the fill: the first drain step sets the fill to it at once.
TEST_F(HealthBarTest, HealingSetsTheFillToTheHigherValueAtOnce) {
    health->TakeDamage(40.f);
    Until([&] { return !view->IsEnabled(); });
    EXPECT_EQ(Fill(), 0.6f);
    health->TakeDamage(-25.f);
    EXPECT_EQ(view->GetTargetCount(), 85.f);
    Until([&] { return view->GetMode() == Mode::decrease; });
    Frames(1);
    EXPECT_EQ(Fill(), 0.85f);
}

#include "harness/GameHarness.h"

// The shipped game carries the template and places no bar: nothing in it deals damage.
TEST(HealthBarInGameTest, TheShippedGameCarriesTheTemplateAndPlacesNoBar) {
    harness::GameHarness game;
    game.Seconds(3.0);
    EXPECT_EQ(game.Game().GetHealthBarTemplate().GetName(), "HealthBar");
    std::vector<Extension::HealthBar*> bars;
    for (engine::GameObject* root : game.Engine().GetScene().GetRootObjects())
        root->GetComponentsInChildren<Extension::HealthBar>(bars, true);
    EXPECT_TRUE(bars.empty());
}
