// The bee emitter: when its cycle starts, how many bees a burst holds, the pauses, which road a
// burst takes, and what a deactivation does.

#include <gtest/gtest.h>

#include <map>

#include "FlowerFixture.h"

namespace {

using engine::Vector3;

class FlowerSpawnerTest : public flowertest::FlowerFixture {
protected:
    void SetUp() override {
        node = Node(false, Vector3(0, 0, 0));
        spawner = SpawnerOf(node);
        Frames(1);
    }

    // A road toward a point where no node stands: bees fly off it and nobody pays.
    Roads::Road* LayRoad(const Vector3& toward) {
        const size_t before = spawner->GetAllRoads().size();
        node->_flowerConnection->Init(toward);
        node->_flowerConnection->AddRoadView(toward, true);
        EXPECT_EQ(spawner->GetAllRoads().size(), before + 1);
        return spawner->GetAllRoads().back();
    }

    // The frame numbers at which bees left the emitter, over `frames` frames.
    std::vector<int> SpawnFrames(int frames) {
        std::vector<int> at;
        int seen = BeesSpawned();
        for (int f = 1; f <= frames; ++f) {
            Frames(1);
            for (; seen < BeesSpawned(); ++seen) at.push_back(f);
        }
        return at;
    }

    Flowers::Flower* node = nullptr;
    Flowers::FlowerSpawner* spawner = nullptr;
};

TEST_F(FlowerSpawnerTest, BurstSizeGrowsEveryOtherLevel) {
    const std::pair<int, int> table[] = {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {5, 3}, {6, 4}, {7, 4}};
    for (auto [lvl, bees] : table) {
        Flowers::Flower* n = Node(false, Vector3(20.f * static_cast<float>(lvl), 0, 0));
        Flowers::FlowerSpawner* s = SpawnerOf(n);
        s->_lvl = lvl;
        s->_coolDown = 1000.f;  // one burst only
        const int before = BeesSpawned();
        n->_flowerConnection->AddRoadView(n->GetTransform().GetPosition() + Vector3(0, 0.3f, 5), true);
        // The road's growth, then at most 1.5 s after each bee.
        Seconds(1.0 + 1.5 * bees + 0.5);
        EXPECT_EQ(BeesSpawned() - before, bees) << "level " << lvl;
    }
}

TEST_F(FlowerSpawnerTest, TheFirstBurstWaitsTheRoadsBuildTimeAndEachBeeIsFollowedByARandomPause) {
    spawner->_lvl = 4;
    spawner->_coolDown = 2.f;
    LayRoad(Vector3(0, 0.3f, 10));
    const std::vector<int> at = SpawnFrames(60 * 12);
    ASSERT_GE(at.size(), 6u);
    EXPECT_GE(at[0], 60);
    EXPECT_LE(at[0], 61);
    // Three bees a burst; after the third the pause and then the 2 s cooldown.
    for (size_t i = 1; i < at.size(); ++i) {
        const float gap = static_cast<float>(at[i] - at[i - 1]) / 60.f;
        if (i % 3 == 0) {
            EXPECT_GE(gap, 0.75f + 2.f - 1.f / 60.f) << "bee " << i;
            EXPECT_LE(gap, 1.5f + 2.f + 2.f / 60.f) << "bee " << i;
        } else {
            EXPECT_GE(gap, 0.75f - 1.f / 60.f) << "bee " << i;
            EXPECT_LE(gap, 1.5f + 1.f / 60.f) << "bee " << i;
        }
    }
}

TEST_F(FlowerSpawnerTest, ALaidRoadThatIsAddedAgainChangesNothingAndLaterRoadsStartNoSecondCycle) {
    Roads::Road* first = LayRoad(Vector3(0, 0.3f, 10));
    spawner->AddRoad(first, 0.f);
    EXPECT_EQ(spawner->GetAllRoads().size(), 1u);
    Seconds(0.5);
    LayRoad(Vector3(10, 0.3f, 0));
    LayRoad(Vector3(-10, 0.3f, 0));
    // One cycle of one-bee bursts: 1 s growth, then a bee every 2.75 to 3.5 s.
    const std::vector<int> at = SpawnFrames(60 * 20);
    ASSERT_GE(at.size(), 5u);
    for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], static_cast<int>(2.75f * 60.f) - 1);
}

TEST_F(FlowerSpawnerTest, OneRoadIsAlwaysTakenAndSeveralAreDrawnAnewForEachBurst) {
    spawner->_coolDown = 0.1f;
    Roads::Road* only = LayRoad(Vector3(0, 0.3f, 10));
    Seconds(12);
    ASSERT_GE(BeesSpawned(), 8);
    // Every bee so far was sent along the only road.
    for (engine::GameObject* bee : factory.GetAllBees())
        EXPECT_LT(glm::distance(bee->GetTransform().Forward(), only->GetSpawn()->Forward()), 1e-4f);

    LayRoad(Vector3(10, 0.3f, 0));
    LayRoad(Vector3(-10, 0.3f, 0));
    const size_t before = factory.GetAllBees().size();
    // Bees keep their heading for life: the heading tells the road a bee was sent along.
    std::vector<Vector3> headings;
    for (int f = 0; f < 60 * 60; ++f) {
        Frames(1);
        while (headings.size() + before < factory.GetAllBees().size())
            headings.push_back(factory.GetAllBees()[headings.size() + before]->GetTransform().Forward());
    }
    std::map<Roads::Road*, int> perRoad;
    for (const Vector3& h : headings)
        for (Roads::Road* r : spawner->GetAllRoads())
            if (glm::distance(h, r->GetSpawn()->Forward()) < 1e-3f) ++perRoad[r];
    ASSERT_EQ(perRoad.size(), 3u) << "each of the three roads came up";
    int total = 0;
    for (auto& [road, n] : perRoad) total += n;
    EXPECT_EQ(total, static_cast<int>(headings.size()));
    for (auto& [road, n] : perRoad) EXPECT_GT(n, total / 6) << "draws are spread over the roads";
}

TEST_F(FlowerSpawnerTest, DeactivatingTheNodeMidBurstEndsTheBurstAndTheCycleDoesNotResume) {
    spawner->_lvl = 6;  // four bees a burst
    LayRoad(Vector3(0, 0.3f, 10));
    Seconds(1.05);
    ASSERT_EQ(BeesSpawned(), 1);
    EXPECT_EQ(spawner->GetRoutineCount(), 1);
    node->GetGameObject().SetActive(false);
    EXPECT_EQ(spawner->GetRoutineCount(), 0);
    Seconds(10);
    EXPECT_EQ(BeesSpawned(), 1);
    node->GetGameObject().SetActive(true);
    Seconds(10);
    EXPECT_EQ(BeesSpawned(), 1) << "no cooldown was scheduled, so nothing starts a new burst";
}

TEST_F(FlowerSpawnerTest, UpgradeShortensTheCooldownAndRaisesTheLevel) {
    spawner->_coolDown = 2.f;
    spawner->_decreasingCooldown = 0.8f;
    spawner->Upgrade();
    spawner->Upgrade();
    EXPECT_FLOAT_EQ(spawner->GetCoolDown(), 2.f * 0.8f * 0.8f);
    EXPECT_EQ(spawner->GetLvl(), 3);
    EXPECT_FLOAT_EQ(spawner->GetMinDelayLvl(), 0.75f);
    EXPECT_FLOAT_EQ(spawner->GetMaxDelayLvl(), 1.5f);
}

}  // namespace
