/*
 * Checks the life of pooled copies in Pool and in ManagerPool, which keeps one pool per type. A
 * copy is built from a template by Spawn, switched off and stacked by Despawn, and handed out
 * again by a later Spawn of the same template. Most templates here carry a Probe, which records
 * the calls a copy received and its state at that moment. Frames are stepped just for the pre-fill
 * tests, since the other operations finish within their call. The misuse tests capture stderr,
 * where the pool reports refused requests in builds without NDEBUG.
 */
#include <gtest/gtest.h>

#include "PoolTestSupport.h"
#include "pooling/ManagerPool.h"
#include "pooling/Pool.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using pooltest::ExpectNear;
using pooltest::ProbeOf;

namespace {

const Quaternion kIdentity(1, 0, 0, 0);

class PoolTest : public pooltest::EngineFixture {
protected:
    // Both templates are declared before manager and so destroyed after it, which keeps them alive
    // as long as the pools that were given references to them.
    std::unique_ptr<engine::Template> a = pooltest::MakeTemplate("A");
    std::unique_ptr<engine::Template> b = pooltest::MakeTemplate("B");
    ManagerPool manager;
};

TEST_F(PoolTest, FirstSpawnCreatesWithoutOnSpawnAndAReturnedCopyComesBackActiveAtTheNewPlace) {
    Pool& pool = manager.AddPool(PoolType::Bee, true);
    GameObject* first = pool.Spawn(*a, Vector3(1, 2, 3), kIdentity, nullptr);
    ASSERT_NE(first, nullptr);
    // A newly built copy gets no OnSpawn; that call marks reuse, which is why the count reaches 1
    // further down.
    EXPECT_EQ(ProbeOf(first).Spawns, 0);
    EXPECT_TRUE(first->IsActiveSelf());
    ExpectNear(first->GetTransform().GetPosition(), Vector3(1, 2, 3));

    pool.Despawn(first);
    EXPECT_FALSE(first->IsActiveSelf());
    EXPECT_EQ(ProbeOf(first).Despawns, 1);
    // OnDespawn comes after the deactivation and before the move under the holder.
    EXPECT_FALSE(ProbeOf(first).ActiveAtDespawn);
    // ParentAtDespawn starts out as nullptr as well, so this check relies on the Despawns count
    // above to show that OnDespawn really ran.
    EXPECT_EQ(ProbeOf(first).ParentAtDespawn, nullptr);

    const Quaternion turned = engine::Euler(Vector3(0, 90, 0));
    GameObject* again = pool.Spawn(*a, Vector3(4, 5, 6), turned, nullptr);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(again->IsActiveSelf());
    EXPECT_EQ(again->GetTransform().GetParent(), nullptr);
    ExpectNear(again->GetTransform().GetPosition(), Vector3(4, 5, 6));
    // Compares the turned forward axis instead of the quaternion's components, because q and -q
    // describe the same rotation.
    ExpectNear(again->GetTransform().Forward(), turned * Vector3(0, 0, 1));
    EXPECT_EQ(ProbeOf(again).Spawns, 1);
    // The copy wakes up before it is moved: its OnEnable still sees where it was parked.
    EXPECT_EQ(ProbeOf(again).Enables, 2);
    // One enable came from the creation and one from the reuse. The position seen is still the
    // first one, so parking the copy under the holder did not change its place in the world.
    ExpectNear(ProbeOf(again).PositionAtEnable, Vector3(1, 2, 3));
}

TEST_F(PoolTest, SpawnOfTypedComponentReturnsTheComponentOfTheSpawnedObject) {
    manager.AddPool(PoolType::Fx, false);
    pooltest::Probe* probe = manager.Spawn<pooltest::Probe>(PoolType::Fx, *a, Vector3(0, 0, 0), kIdentity, nullptr);
    ASSERT_NE(probe, nullptr);
    // MakeTemplate names the object after its template, so the name ties the component to a copy
    // of a.
    EXPECT_EQ(probe->GetGameObject().GetName(), "A");
}

TEST_F(PoolTest, CopiesReturnedInTurnComeBackLastReturnedFirst) {
    Pool& pool = manager.AddPool(PoolType::Bee, true);
    GameObject* x = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    GameObject* y = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    ASSERT_NE(x, y);
    pool.Despawn(x);
    pool.Despawn(y);
    // The stack holds x below y, so y comes off first and x second.
    EXPECT_EQ(pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr), y);
    EXPECT_EQ(pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr), x);
    // Both returned copies are out again and the stack is empty, so this call has to build a third
    // one.
    GameObject* fresh = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    EXPECT_NE(fresh, x);
    EXPECT_NE(fresh, y);
}

TEST_F(PoolTest, TwoTemplatesInOnePoolKeepSeparateStacks) {
    Pool& pool = manager.AddPool(PoolType::Flower, true);
    GameObject* copyOfA = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    pool.Despawn(copyOfA);
    GameObject* copyOfB = pool.Spawn(*b, Vector3(0, 0, 0), kIdentity, nullptr);
    EXPECT_NE(copyOfB, copyOfA);
    EXPECT_EQ(copyOfB->GetName(), "B");
    // Spawning b neither took nor dropped the idle copy of a.
    EXPECT_EQ(pool.GetIdleCount(*a), 1);
    pool.Despawn(copyOfB);
    EXPECT_EQ(pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr), copyOfA);
    EXPECT_EQ(pool.Spawn(*b, Vector3(0, 0, 0), kIdentity, nullptr), copyOfB);
}

TEST_F(PoolTest, AnEmptyStackLeadsToANewCopyAndStaysTheTemplatesStack) {
    Pool& pool = manager.AddPool(PoolType::Bee, true);
    GameObject* first = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    // The first Spawn already creates the template's stack, although nothing has been returned to
    // it yet.
    EXPECT_TRUE(pool.HasStack(*a));
    EXPECT_EQ(pool.GetIdleCount(*a), 0);
    GameObject* second = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    EXPECT_NE(second, first);
    // The pool knows its copies while they are out, not just while they are idle. Despawn depends
    // on this to tell its own copies from foreign objects.
    EXPECT_TRUE(pool.IsKnown(*first));
    EXPECT_TRUE(pool.IsKnown(*second));
    pool.Despawn(first);
    pool.Despawn(second);
    EXPECT_EQ(pool.GetIdleCount(*a), 2);
}

TEST_F(PoolTest, AddPoolTwiceReturnsTheSamePoolWithOneHolder) {
    Pool& once = manager.AddPool(PoolType::Bee, true);
    Pool& twice = manager.AddPool(PoolType::Bee, true);
    EXPECT_EQ(&once, &twice);
    EXPECT_EQ(manager.GetPoolCount(), 1);
    // CountNamed walks the whole scene, inactive objects included, so a spare holder left by the
    // second call would be found.
    EXPECT_EQ(CountNamed("Pool:Bee"), 1);
    EXPECT_EQ(CountNamed("[POOLS]"), 1);
    ASSERT_NE(once.GetParentPool(), nullptr);
    EXPECT_EQ(once.GetParentPool()->GetGameObject().GetName(), "Pool:Bee");
}

TEST_F(PoolTest, NewHoldersGoUnderAnExistingPoolsObjectAndWithoutReparentThereIsNone) {
    // Made before the first AddPool, so the manager finds an object of this name and does not add
    // its own.
    GameObject* existing = GetScene().CreateObject("[POOLS]");
    Pool& bees = manager.AddPool(PoolType::Bee, true);
    Pool& sounds = manager.AddPool(PoolType::Sound, true);
    Pool& hexes = manager.AddPool(PoolType::Hex, false);
    EXPECT_EQ(CountNamed("[POOLS]"), 1);
    ASSERT_NE(bees.GetParentPool(), nullptr);
    ASSERT_NE(sounds.GetParentPool(), nullptr);
    EXPECT_EQ(bees.GetParentPool()->GetParent(), &existing->GetTransform());
    EXPECT_EQ(sounds.GetParentPool()->GetParent(), &existing->GetTransform());
    EXPECT_EQ(sounds.GetParentPool()->GetGameObject().GetName(), "Pool:Sound");
    // A pool added without reparenting has a null holder, so code that uses GetParentPool must
    // allow for that.
    EXPECT_EQ(hexes.GetParentPool(), nullptr);
    EXPECT_EQ(CountNamed("Pool:Hex"), 0);
}

TEST_F(PoolTest, AReturnedCopyIsParkedUnderTheHolderOrStaysWhereItWasWithoutOne) {
    GameObject* owner = GetScene().CreateObject("owner");
    owner->GetTransform().SetPosition(Vector3(10, 0, 0));
    struct Case {
        bool reparent;
        PoolType type;
    };
    // The cases use different types because a second AddPool for the same type returns the first
    // pool, and both cases would then run with a holder.
    for (const Case c : {Case{true, PoolType::Bee}, Case{false, PoolType::Fx}}) {
        SCOPED_TRACE(c.reparent ? "with a holder" : "without a holder");
        Pool& pool = manager.AddPool(c.type, c.reparent);
        GameObject* copy = pool.Spawn(*a, Vector3(1, 0, 0), kIdentity, &owner->GetTransform());
        pool.Despawn(copy);
        EXPECT_FALSE(copy->IsActiveSelf());
        EXPECT_TRUE(pool.IsIdle(*copy));
        engine::Transform* expectedParent = c.reparent ? pool.GetParentPool() : &owner->GetTransform();
        EXPECT_EQ(copy->GetTransform().GetParent(), expectedParent);
        // The copy was built at 1 relative to the owner at 10, so it stands at 11 in the world and
        // keeps that place with or without the move to a holder.
        ExpectNear(copy->GetTransform().GetPosition(), Vector3(11, 0, 0));
    }
}

// With a parent, a new copy takes the position relative to the parent and a reused one as a world
// position; without a parent both land at the world position.
TEST_F(PoolTest, PlacementOfNewAndReusedCopies) {
    GameObject* owner = GetScene().CreateObject("owner");
    owner->GetTransform().SetPosition(Vector3(10, 0, 0));
    struct Case {
        const char* name;
        bool withParent;
        Vector3 newWorld;
        Vector3 reusedWorld;
    };
    // The owner stands at x = 10. A new copy placed at x = 1 under it ends up at 11, while a
    // reused one ends up at 1 in the world, which is -9 relative to the owner.
    const Case cases[] = {
        {"under a parent", true, Vector3(11, 2, 0), Vector3(1, 2, 0)},
        {"at the root", false, Vector3(1, 2, 0), Vector3(1, 2, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A registry of its own gives each case an empty pool, so the first Spawn builds a copy
        // whatever the case before left behind.
        ManagerPool registry;
        Pool& pool = registry.AddPool(PoolType::Extension, true);
        engine::Transform* parent = c.withParent ? &owner->GetTransform() : nullptr;
        GameObject* copy = pool.Spawn(*a, Vector3(1, 2, 0), kIdentity, parent);
        EXPECT_EQ(copy->GetTransform().GetParent(), parent);
        ExpectNear(copy->GetTransform().GetPosition(), c.newWorld);
        pool.Despawn(copy);
        // Stops the test if another copy comes back, since the checks below would then read an
        // object that was not reused.
        ASSERT_EQ(pool.Spawn(*a, Vector3(1, 2, 0), kIdentity, parent), copy);
        EXPECT_EQ(copy->GetTransform().GetParent(), parent);
        ExpectNear(copy->GetTransform().GetPosition(), c.reusedWorld);
    }
}

TEST_F(PoolTest, PopulateWithFillsOverFramesAtMostAmountPerTickAtATime) {
    Pool& pool = manager.AddPool(PoolType::Bee, true);
    EXPECT_EQ(&pool.PopulateWith(*a, 5, 2, 3), &pool);
    // The call itself makes nothing; the first batch waits for its tick.
    EXPECT_EQ(pool.GetIdleCount(*a), 0);
    EXPECT_EQ(CountNamed("A"), 0);

    // Idle copies after each of the first 12 frames.
    const int expected[] = {0, 0, 2, 2, 2, 4, 4, 4, 5, 5, 5, 5};
    // The arguments ask for 5 copies, at most 2 at a time, every 3 frames. Frame 3 brings 2, frame
    // 6 brings 2 more, and frame 9 brings the 1 that is left.
    for (int frame = 0; frame < 12; ++frame) {
        Frames(1);
        EXPECT_EQ(pool.GetIdleCount(*a), expected[frame]) << "after frame " << frame + 1;
        EXPECT_EQ(CountNamed("A"), expected[frame]) << "after frame " << frame + 1;
    }
    // Ten more intervals of 3 frames, to show that the fill has ended and does not start over.
    Frames(30);
    EXPECT_EQ(CountNamed("A"), 5);

    engine::Transform* holder = pool.GetParentPool();
    ASSERT_EQ(holder->GetChildCount(), 5);
    for (int i = 0; i < holder->GetChildCount(); ++i) {
        GameObject& copy = holder->GetChild(i)->GetGameObject();
        EXPECT_FALSE(copy.IsActiveSelf());
        EXPECT_TRUE(pool.IsIdle(copy));
        ExpectNear(copy.GetTransform().GetLocalPosition(), Vector3(0, 0, 0));
    }
    // The pre-filled copies are handed out before any new one is made, the last made first.
    GameObject* handed = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    EXPECT_EQ(handed, &holder->GetChild(4)->GetGameObject());
    // A pre-filled copy gets OnSpawn the first time it is handed out, unlike a copy that Spawn
    // builds on the spot.
    EXPECT_EQ(ProbeOf(handed).Spawns, 1);
    // These four calls use up the remaining pre-filled copies, so the count stays at 5 and the
    // next Spawn is the first to build one.
    for (int i = 0; i < 4; ++i) pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    EXPECT_EQ(CountNamed("A"), 5);
    pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    EXPECT_EQ(CountNamed("A"), 6);
}

TEST_F(PoolTest, APreFillStopsAddingOnceItsPoolIsDisposed) {
    Pool& pool = manager.AddPool(PoolType::Bee, true);
    pool.PopulateWith(*a, 5, 2, 3);
    Frames(3);
    // Stops the test unless the fill is under way, with 3 of the 5 copies still to come; otherwise
    // the checks after Dispose would prove nothing.
    ASSERT_EQ(CountNamed("A"), 2);
    pool.Dispose();
    Frames(12);
    EXPECT_EQ(CountNamed("A"), 2);
    EXPECT_EQ(pool.GetIdleCount(*a), 0);

    // The same when the registry drops the pool altogether (the pool object is gone).
    Pool& other = manager.AddPool(PoolType::Fx, true);
    // One copy per frame, so a single frame leaves three pending. Using b keeps the count apart
    // from the two copies of a still in the scene.
    other.PopulateWith(*b, 4, 1, 1);
    Frames(1);
    ASSERT_EQ(CountNamed("B"), 1);
    // This ends the life of both pools, so the check that follows counts scene objects and does
    // not touch the references.
    manager.Dispose();
    Frames(10);
    EXPECT_EQ(CountNamed("B"), 1);
}

TEST_F(PoolTest, DisposeForgetsCopiesAndHolderButLeavesThemInTheScene) {
    Pool& pool = manager.AddPool(PoolType::Bee, true);
    GameObject* idle = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    GameObject* inUse = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    pool.Despawn(idle);
    // Fetched beforehand, because Dispose clears the pool's pointer to its holder.
    engine::Transform* holder = pool.GetParentPool();

    pool.Dispose();
    EXPECT_EQ(pool.GetParentPool(), nullptr);
    EXPECT_FALSE(pool.IsKnown(*idle));
    EXPECT_FALSE(pool.HasStack(*a));
    EXPECT_FALSE(idle->IsActiveSelf());
    EXPECT_EQ(idle->GetTransform().GetParent(), holder);
    EXPECT_TRUE(inUse->IsActiveSelf());
    // A disposed pool still serves Spawn, but it starts from nothing: the parked copy is forgotten
    // and a new one is built.
    GameObject* fresh = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    EXPECT_NE(fresh, idle);
    EXPECT_NE(fresh, inUse);
}

class PoolMisuseTest : public PoolTest {};

// A foreign object, or one returned twice, must leave the pool exactly as it was: in particular the
// same copy must never be handed out twice.
TEST_F(PoolMisuseTest, ReturningAnObjectThePoolDidNotCreateIsIgnored) {
    Pool& bees = manager.AddPool(PoolType::Bee, true);
    Pool& fx = manager.AddPool(PoolType::Fx, true);
    GameObject* stranger = GetScene().CreateObject("stranger");
    GameObject* bee = bees.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);

    testing::internal::CaptureStderr();
    // Three refusals in turn: an object from no pool, one that belongs to another pool, and null.
    fx.Despawn(stranger);
    fx.Despawn(bee);  // made by another pool
    fx.Despawn(nullptr);
    const std::string messages = testing::internal::GetCapturedStderr();

    for (GameObject* obj : {stranger, bee}) {
        EXPECT_TRUE(obj->IsActiveSelf());
        EXPECT_EQ(obj->GetTransform().GetParent(), nullptr);
        EXPECT_FALSE(fx.IsKnown(*obj));
    }
    EXPECT_EQ(ProbeOf(bee).Despawns, 0);
    EXPECT_EQ(fx.GetIdleCount(*a), 0);
    // The bee was built from this same template, so if fx had wrongly stacked it, it would come
    // out here.
    EXPECT_NE(fx.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr), bee);
#ifndef NDEBUG
    EXPECT_NE(messages.find("\"stranger\""), std::string::npos) << messages;
    EXPECT_NE(messages.find("did not create"), std::string::npos) << messages;
#else
    // With NDEBUG defined the pool refuses the same returns without printing.
    EXPECT_TRUE(messages.empty()) << messages;
#endif
}

TEST_F(PoolMisuseTest, ReturningACopyTwiceIsIgnoredAndItIsHandedOutOnce) {
    Pool& pool = manager.AddPool(PoolType::Bee, true);
    GameObject* copy = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    pool.Despawn(copy);

    testing::internal::CaptureStderr();
    pool.Despawn(copy);
    const std::string messages = testing::internal::GetCapturedStderr();

    EXPECT_EQ(pool.GetIdleCount(*a), 1);
    EXPECT_EQ(ProbeOf(copy).Despawns, 1);
    // A copy stacked twice would come out of this Spawn and of the next one, giving two users the
    // same object.
    EXPECT_EQ(pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr), copy);
    GameObject* next = pool.Spawn(*a, Vector3(0, 0, 0), kIdentity, nullptr);
    EXPECT_NE(next, copy);
    EXPECT_TRUE(copy->IsActiveSelf());
#ifndef NDEBUG
    EXPECT_NE(messages.find("second return"), std::string::npos) << messages;
#else
    EXPECT_TRUE(messages.empty()) << messages;
#endif
    // Handed out again, it can be returned again as usual.
    pool.Despawn(copy);
    // Handing the copy out cleared its idle state, so this return counts. The other copy is still
    // in use, which leaves one idle.
    EXPECT_EQ(pool.GetIdleCount(*a), 1);
}

// A copy whose own OnDisable returns it again (a self-returning effect) is still parked once.
TEST_F(PoolMisuseTest, AReturnFromTheCopysOwnDeactivationIsCaught) {
    struct SelfReturner : engine::Component {
        Pool* pool = nullptr;
        // Runs in the middle of the Despawn below, as that call switches the copy off. The pool
        // must therefore already treat the copy as returned before it deactivates it, or the copy
        // would be stacked twice.
        void OnDisable() override { pool->Despawn(&GetGameObject()); }
    };
    Pool& pool = manager.AddPool(PoolType::Fx, true);
    engine::Template tmpl("selfReturner", [&pool](engine::Scene& scene) {
        GameObject* obj = scene.CreateObject("selfReturner");
        obj->AddComponent<SelfReturner>()->pool = &pool;
        return obj;
    });
    GameObject* copy = pool.Spawn(tmpl, Vector3(0, 0, 0), kIdentity, nullptr);
    testing::internal::CaptureStderr();
    pool.Despawn(copy);
    // Ends the capture and drops the text, so an expected report stays out of the test output. The
    // idle count is what decides.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(pool.GetIdleCount(tmpl), 1);
}

TEST_F(PoolMisuseTest, ATypeWithoutAPoolSpawnsNothingAndReturnsNothing) {
    manager.AddPool(PoolType::Bee, true);
    GameObject* bee = manager.Spawn(PoolType::Bee, *a, Vector3(0, 0, 0), kIdentity, nullptr);
    testing::internal::CaptureStderr();
    GameObject* none = manager.Spawn(PoolType::Sound, *a, Vector3(0, 0, 0), kIdentity, nullptr);
    manager.Despawn(PoolType::Hex, bee);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(none, nullptr);
    // The one copy is the bee, so the failed Spawn did not build an object before giving up.
    EXPECT_EQ(CountNamed("A"), 1);
    EXPECT_TRUE(bee->IsActiveSelf());
#ifndef NDEBUG
    // The report has to name the type that has no pool.
    EXPECT_NE(messages.find("Sound"), std::string::npos) << messages;
    EXPECT_NE(messages.find("Hex"), std::string::npos) << messages;
#endif
}

}  // namespace
