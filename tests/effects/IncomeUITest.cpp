// The floating income icon, spawned by the factory from the game's own template.

#include <gtest/gtest.h>

#include "../flowers/FlowerFixture.h"
#include "effects/IncomeUI.h"
#include "engine/Ui.h"

namespace {

using engine::Vector3;
using flowertest::ExpectNear;

// Gives the icon a timeline without overlap: it appears from 0 to 0.4 s, rests, and vanishes from
// 0.6 to 0.8 s, rising all the while.
class IncomeUITest : public flowertest::FlowerFixture {
protected:
    // Static because its result is passed to the base constructor, before the fixture itself
    // exists.
    static content::FlowerTuning Tuning() {
        content::FlowerTuning t = flowertest::TestTuning();
        t.IncomeSpeedUp = 1.f;
        t.IncomeTimeSpeed = 0.2f;
        t.IncomeDelay = 0.6f;
        return t;
    }
    IncomeUITest() : FlowerFixture(Tuning()) {}

    // Spawns through the factory, so the icon may be a pooled one with state left from an earlier
    // show.
    Extension::IncomeUI* Show(const Vector3& at) {
        engine::GameObject* go = factory.AddIncome(at);
        EXPECT_NE(go, nullptr);
        return go->GetComponent<Extension::IncomeUI>();
    }
    Pool& IconPool() { return *factory.GetManagerPool().GetPool(PoolType::Extension); }
};

TEST_F(IncomeUITest, TheIconComesInRisesFadesAndReturnsToItsPool) {
    Extension::IncomeUI* icon = Show(Vector3(2, 1, 3));
    const engine::Color authored = icon->GetFirstColor();
    const Vector3 size = icon->GetFirstSize();
    EXPECT_EQ(authored.a, 1.f);
    ExpectNear(icon->_icon->GetTransform().GetLocalScale(), Vector3(0.f));
    EXPECT_EQ(icon->_icon->GetColor().a, 0.f);
    ExpectNear(icon->_canvas->GetPosition(), Vector3(2, 1, 3));

    Seconds(0.4);  // the appearance takes twice 0.2 s
    ExpectNear(icon->_icon->GetTransform().GetLocalScale(), size, 1e-3f);
    EXPECT_NEAR(icon->_icon->GetColor().a, 1.f, 1e-3f);
    EXPECT_NEAR(icon->_canvas->GetPosition().y, 1.4f, 0.02f) << "a unit a second, straight up";

    // 0.7 s after the start the icon is halfway through vanishing, so it is partly faded but still
    // active; at 0.85 s it has to be back in its pool.
    Seconds(0.3);  // vanishing since 0.6 s
    EXPECT_LT(icon->_icon->GetColor().a, 1.f);
    EXPECT_LT(icon->_icon->GetTransform().GetLocalScale().x, size.x);
    EXPECT_TRUE(icon->GetGameObject().IsActiveSelf());
    Seconds(0.15);  // the show lasts 0.6 + 0.2 s
    EXPECT_TRUE(IconPool().IsIdle(icon->GetGameObject()));
    EXPECT_EQ(icon->_icon->GetColor(), icon->_targetColor);
}

TEST_F(IncomeUITest, AReusedIconStartsAgainFromItsOriginWithTheLookOfItsFirstShow) {
    Extension::IncomeUI* icon = Show(Vector3(0, 1, 0));
    const engine::Color authored = icon->GetFirstColor();
    // Longer than the 0.8 s show, so the icon is idle and the next request can reuse it.
    Seconds(1);
    ASSERT_TRUE(IconPool().IsIdle(icon->GetGameObject()));
    Extension::IncomeUI* again = Show(Vector3(5, 1, 0));
    ASSERT_EQ(again, icon);
    ExpectNear(again->_canvas->GetPosition(), Vector3(5, 1, 0));
    EXPECT_EQ(again->GetFirstColor(), authored);
    EXPECT_EQ(again->_icon->GetColor().a, 0.f);
    ExpectNear(again->_icon->GetTransform().GetLocalScale(), Vector3(0.f));
    Seconds(0.4);
    // The full colour returns although the first show ended faded, so the reuse did not take the
    // faded colour for the original.
    EXPECT_EQ(again->_icon->GetColor(), authored);
}

class ShortDelayIncomeUITest : public flowertest::FlowerFixture {
protected:
    static content::FlowerTuning Tuning() {
        content::FlowerTuning t = flowertest::TestTuning();
        t.IncomeTimeSpeed = 0.3f;
        t.IncomeDelay = 0.1f;
        return t;
    }
    ShortDelayIncomeUITest() : FlowerFixture(Tuning()) {}
};

TEST_F(ShortDelayIncomeUITest, TheVanishingStartsBesideTheUnfinishedAppearanceAndNeitherIsStopped) {
    engine::GameObject* go = factory.AddIncome(Vector3(0, 1, 0));
    auto* icon = go->GetComponent<Extension::IncomeUI>();
    float peak = 0;
    // 24 frames are 0.4 s, the moment the vanishing ends and the icon goes back to its pool.
    for (int i = 0; i < 24; ++i) {
        Frames(1);
        peak = std::max(peak, icon->_icon->GetColor().a);
    }
    EXPECT_GT(peak, 0.05f) << "the appearance had begun";
    EXPECT_LT(peak, 0.5f) << "and was overtaken by the vanishing";
    EXPECT_TRUE(factory.GetManagerPool().GetPool(PoolType::Extension)->IsIdle(*go)) << "0.1 + 0.3 s after the start";
    // The appearance's own tween runs to its end, 0.6 s after the start, on the pooled icon.
    Seconds(0.25);
    // At 0.65 s the appearance has finished too, leaving the idle icon opaque; a new show
    // therefore has to reset the alpha itself.
    EXPECT_NEAR(icon->_icon->GetColor().a, 1.f, 1e-3f);
}

}  // namespace
