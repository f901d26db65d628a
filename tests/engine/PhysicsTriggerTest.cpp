/*
 * Moves trigger colliders about a scene and checks which contacts the physics world reports. The
 * path is the same throughout: a test sets transforms, physics.Step() looks for contacts along the
 * way from the trigger's last stepped place to its present one, and new contacts arrive as
 * OnTriggerEnter calls that a logging component stores. Many tests step once before moving,
 * because a freshly placed trigger has no earlier place to sweep from. Setting a position raises
 * no event by itself, so the checks come after a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/Collider.h"
#include "engine/Physics.h"
#include "engine/Scene.h"

using namespace engine;

namespace {

constexpr float kFixedStep = 0.02f;

// Records the entered colliders in call order. The entry is stored before OnEnter runs, so a hook
// that switches its own object off still leaves that event in the count. Entered holds plain
// pointers, so an entry can outlive the collider it points to.
class EnterLog : public Component {
public:
    void OnTriggerEnter(Collider& other) override {
        Entered.push_back(&other);
        if (OnEnter) OnEnter(other);
    }
    std::vector<Collider*> Entered;
    std::function<void(Collider&)> OnEnter;
};

class Triggers : public ::testing::Test {
protected:
    // Must stay declared before physics: members are built in declaration order and destroyed in
    // reverse, and the world takes the scene in its constructor.
    Scene scene;
    PhysicsWorld physics{scene};

    // Sets the position before adding the component, so a collider already stands in its place
    // when it is created. The remaining arguments go on to AddComponent, for example a radius or a
    // box size.
    template <class T, class... Args>
    T* Put(const Vector3& position, Args&&... args) {
        GameObject* go = scene.CreateObject("node");
        go->GetTransform().SetPosition(position);
        return go->AddComponent<T>(std::forward<Args>(args)...);
    }

    // A bee: a trigger sphere with a log of what it enters.
    EnterLog* Bee(const Vector3& position, float radius = 0.1f) {
        GameObject* go = scene.CreateObject("bee");
        go->GetTransform().SetPosition(position);
        go->AddComponent<SphereCollider>(radius)->SetTrigger(true);
        return go->AddComponent<EnterLog>();
    }

    static void MoveTo(EnterLog* bee, const Vector3& p) { bee->GetTransform().SetPosition(p); }
};

TEST_F(Triggers, ABeeAtAThousandUnitsASecondEntersASmallNodeExactlyOnce) {
    // 20 units per fixed step past a node of radius 0.3: the node lies inside one step's
    // segment, or exactly at a step's end, depending on where the flight starts.
    SphereCollider* node = Put<SphereCollider>(Vector3(0, 0, 0), 0.3f);
    const float speed = 1000.f, r = 0.05f;
    struct Flight {
        float StartX, Side;
        size_t Events;
    };
    // Starting from -70, one step runs from -10 to 10 with the node in its middle. From -60 the
    // third step ends at exactly 0, and the fourth starts in contact and must not count again. The
    // radii add up to 0.35, so a side offset of 0.349 grazes the node and 0.351 misses it.
    const Flight flights[] = {{-70.f, 0.f, 1},          {-73.3f, 0.f, 1},        {-60.f, 0.f, 1},
                              {-79.99f, 0.2f, 1},        {-70.f, 0.3f + r - 1e-3f, 1},
                              {-70.f, 0.3f + r + 1e-3f, 0}};
    for (const Flight& f : flights) {
        EnterLog* bee = Bee(Vector3(f.StartX, 0, f.Side), r);
        // Settles the bee at its start, so that the first move below is swept from there and not
        // taken as a new placement.
        physics.Step();
        for (int step = 1; step <= 8; ++step) {
            MoveTo(bee, Vector3(f.StartX + speed * kFixedStep * step, 0, f.Side));
            physics.Step();
        }
        EXPECT_EQ(bee->Entered.size(), f.Events) << "from " << f.StartX << " beside " << f.Side;
        for (Collider* c : bee->Entered) EXPECT_EQ(c, node);
        bee->GetGameObject().SetActive(false);
    }
}

TEST_F(Triggers, StayingInContactSendsNothingMoreAndTouchingAgainSendsAgain) {
    BoxCollider* road = Put<BoxCollider>(Vector3(0, 0, 0), Vector3(2, 1, 1));
    EnterLog* bee = Bee(Vector3(-2, 0, 0), 0.1f);
    // Positions step by step, and the enter events counted after each.
    struct Beat {
        float X;
        size_t Total;
    };
    // The road's faces are at x -1 and 1, so a bee of radius 0.1 touches it while its centre is
    // within 1.1 of the middle. It is clear at -1.15, in contact at -1.05, and stays so up to
    // 1.09. At 1.2 the contact has ended, which makes the return to 1.09 the second event. The
    // move to 3 starts in contact and adds nothing; the jump from 3 back to 0 is the third.
    const Beat beats[] = {{-2.f, 0},  {-1.15f, 0}, {-1.05f, 1}, {-0.5f, 1}, {0.5f, 1}, {1.f, 1},
                          {1.09f, 1}, {1.2f, 1},   {1.09f, 2},  {0.f, 2},   {3.f, 2},  {0.f, 3}};
    for (const Beat& b : beats) {
        MoveTo(bee, Vector3(b.X, 0, 0));
        physics.Step();
        EXPECT_EQ(bee->Entered.size(), b.Total) << "at x " << b.X;
    }
    for (Collider* c : bee->Entered) EXPECT_EQ(c, road);
}

TEST_F(Triggers, NewContactsOfOneStepComeInOrderAlongTheSweepThenById) {
    // Made out of order along the path, so ids and path order differ.
    auto* third = Put<SphereCollider>(Vector3(3, 0, 0), 0.2f);
    auto* first = Put<SphereCollider>(Vector3(1, 0, 0), 0.2f);
    auto* second = Put<SphereCollider>(Vector3(2, 0, 0), 0.2f);
    // Two at the same distance along the path: the lower id first, whichever slot it holds.
    GameObject* spare = scene.CreateObject("spare");
    spare->AddComponent<SphereCollider>(0.1f);
    auto* tieLow = Put<SphereCollider>(Vector3(4, 0, 0.25f), 0.2f);
    // Frees a slot older than tieLow's before tieHigh is made. If tieHigh takes it, an order by
    // slot would put tieHigh first, while an order by id still puts it last.
    scene.Destroy(spare);
    scene.FlushDestroyed();
    auto* tieHigh = Put<SphereCollider>(Vector3(4, 0, -0.25f), 0.2f);
    ASSERT_LT(tieLow->GetInstanceID(), tieHigh->GetInstanceID());

    EnterLog* bee = Bee(Vector3(0, 0, 0), 0.1f);
    physics.Step();
    MoveTo(bee, Vector3(6, 0, 0));
    physics.Step();
    // The radii add up to 0.3, so the first three are met with the bee at x 0.7, 1.7 and 2.7. Both
    // ties lie 0.25 to the side and are met at about 3.83, which leaves the id to decide.
    EXPECT_EQ(bee->Entered, (std::vector<Collider*>{first, second, third, tieLow, tieHigh}));
}

TEST_F(Triggers, EveryRunningComponentOfTheTriggersObjectHearsTheEnter) {
    SphereCollider* node = Put<SphereCollider>(Vector3(1, 0, 0), 0.3f);
    auto* nodeLog = node->GetGameObject().AddComponent<EnterLog>();
    EnterLog* bee = Bee(Vector3(0, 0, 0));
    auto* second = bee->GetGameObject().AddComponent<EnterLog>();
    // Added like the others but disabled before the first step, so it must miss an event that both
    // running logs on the same object get.
    auto* disabled = bee->GetGameObject().AddComponent<EnterLog>();
    disabled->SetEnabled(false);
    physics.Step();
    MoveTo(bee, Vector3(2, 0, 0));
    physics.Step();
    EXPECT_EQ(bee->Entered.size(), 1u);
    EXPECT_EQ(second->Entered.size(), 1u);
    EXPECT_TRUE(disabled->Entered.empty());
    EXPECT_TRUE(nodeLog->Entered.empty()) << "only the trigger's object is told";
}

TEST_F(Triggers, ABeeTakenFromThePoolStartsWhereItIsPlaced) {
    // Parked far away; between the parking place and the road lies a node it must not "pass".
    SphereCollider* between = Put<SphereCollider>(Vector3(-50, 0, 0), 0.5f);
    SphereCollider* atSpawn = Put<SphereCollider>(Vector3(10, 0, 0), 0.5f);
    SphereCollider* ahead = Put<SphereCollider>(Vector3(2.5f, 0, 0), 0.5f);
    struct Spawn {
        const char* How;
        bool PlaceFirst;
        Vector3 Place;
        std::vector<Collider*> OnSpawn;
    };
    // The first two cases differ in whether the bee is active for a moment at its old place before
    // it is moved. No step runs in that moment, so the outcome must be the same. The third spawns
    // in contact and expects that contact at once.
    const Spawn spawns[] = {{"placed, then activated", true, {0, 0, 0}, {}},
                            {"activated, then placed", false, {0, 0, 0}, {}},
                            {"placed inside a node", true, {10, 0, 0}, {atSpawn}}};
    for (const Spawn& s : spawns) {
        EnterLog* bee = Bee(Vector3(-100, 0, 0));
        physics.Step();
        bee->GetGameObject().SetActive(false);  // back in the pool
        // A step passes with the bee switched off, after which its place at -100 must no longer
        // count as the start of a sweep. If it did, the way to 0 would cross the node at -50 and
        // log it.
        physics.Step();
        if (s.PlaceFirst) MoveTo(bee, s.Place);
        bee->GetGameObject().SetActive(true);
        if (!s.PlaceFirst) MoveTo(bee, s.Place);
        physics.Step();
        EXPECT_EQ(bee->Entered, s.OnSpawn) << s.How;
        bee->Entered.clear();
        // From there on it sweeps as usual.
        MoveTo(bee, s.Place + Vector3(5, 0, 0));
        physics.Step();
        // From 0 to 5 the bee crosses the node at 2.5. From 10 to 15 it starts inside atSpawn, a
        // contact already reported on spawning, so nothing is new.
        EXPECT_EQ(bee->Entered.size(), s.Place.x == 0.f ? 1u : 0u) << s.How;
        if (!bee->Entered.empty()) {
            EXPECT_EQ(bee->Entered[0], ahead);
        }
        bee->GetGameObject().SetActive(false);
    }
    (void)between;
}

// A step with one side switched off ends the contact, and the next step with both sides on reports
// it afresh. Nothing moves here, so each rise in the count comes from switching alone.
TEST_F(Triggers, DeactivatingEitherSideEndsTheContact) {
    SphereCollider* node = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    EnterLog* bee = Bee(Vector3(0, 0, 0));
    physics.Step();
    ASSERT_EQ(bee->Entered.size(), 1u);
    node->GetGameObject().SetActive(false);
    physics.Step();
    node->GetGameObject().SetActive(true);
    physics.Step();
    EXPECT_EQ(bee->Entered.size(), 2u) << "the node came back under the bee";
    // Disabling just the collider has to end the contact as deactivating its whole object did.
    node->SetEnabled(false);
    physics.Step();
    node->SetEnabled(true);
    physics.Step();
    EXPECT_EQ(bee->Entered.size(), 3u);
    bee->GetGameObject().SetActive(false);
    physics.Step();
    bee->GetGameObject().SetActive(true);
    physics.Step();
    EXPECT_EQ(bee->Entered.size(), 4u) << "the bee came back inside the node";
}

TEST_F(Triggers, ANodeMovedOntoAStillBeeIsEntered) {
    SphereCollider* node = Put<SphereCollider>(Vector3(5, 0, 0), 0.5f);
    EnterLog* bee = Bee(Vector3(0, 0, 0));
    physics.Step();
    // The centres are now 0.3 apart and the radii add up to 0.6. The bee itself has not moved, so
    // a world that looked only at triggers that moved would miss this.
    node->GetTransform().SetPosition(Vector3(0.3f, 0, 0));
    physics.Step();
    EXPECT_EQ(bee->Entered, std::vector<Collider*>{node});
}

// A bee creeping in small steps keeps what lies around it between steps: it must still meet
// every node of a crowded row in order (beside a second row it passes without touching), and,
// standing still after, a node made where it stands and one moved onto it.
TEST_F(Triggers, ACreepingBeeMeetsEveryNodeOfACrowdedRowAndOnesPutWhereItStands) {
    std::vector<Collider*> expected;
    for (int i = 0; i < 12; ++i) {
        expected.push_back(Put<SphereCollider>(Vector3(0.5f + 0.2f * i, 0, 0.3f), 0.05f));
        // The second row is 0.15 to the side of the bee's path, while the radii add up to 0.1, so
        // it is close by but out of reach.
        Put<SphereCollider>(Vector3(0.5f + 0.2f * i, 0, 0.45f), 0.05f);
    }
    EnterLog* bee = Bee(Vector3(0, 0, 0.3f), 0.05f);
    SphereCollider* moved = Put<SphereCollider>(Vector3(0, 0, 5), 0.05f);
    for (int step = 0; step <= 340; ++step) {
        // Moves 0.01 a step up to x 3; from step 300 on, the minimum holds the bee there for the
        // two late arrivals.
        MoveTo(bee, Vector3(0.01f * static_cast<float>(std::min(step, 300)), 0, 0.3f));
        // Lies 0.05 from the resting bee with radii adding up to 0.07, so it is in contact as soon
        // as it exists.
        if (step == 310) expected.push_back(Put<SphereCollider>(Vector3(3.05f, 0, 0.3f), 0.02f));
        if (step == 320) moved->GetTransform().SetPosition(Vector3(2.95f, 0, 0.3f));
        physics.Step();
    }
    // Appended after the loop because its contact comes at step 320, later than that of the node
    // made at step 310.
    expected.push_back(moved);
    EXPECT_EQ(bee->Entered, expected);
}

// The trigger follows its parent's moves, also when a query between steps has seen them first.
TEST_F(Triggers, ATriggerCarriedByItsParentEntersWhatItIsCarriedThrough) {
    std::vector<Collider*> nodes;
    for (int i = 1; i <= 3; ++i) nodes.push_back(Put<SphereCollider>(Vector3(2.f * i, 0, 0), 0.3f));
    GameObject* carrier = scene.CreateObject("carrier");
    EnterLog* bee = Bee(Vector3(0, 0, 0));
    bee->GetTransform().SetParent(&carrier->GetTransform());
    RaycastHit hit;
    for (int step = 0; step <= 14; ++step) {
        carrier->GetTransform().SetPosition(Vector3(0.5f * step, 0, 0));
        if (step % 2 == 1) {
            // The ray's result does not matter. The query lets the world see the carrier partway
            // through its move, and the carrier then goes another 0.25 before the step. The sweep
            // must still start from the last step, not from what the query saw.
            physics.Raycast(Vector3(0, 5, 0), Vector3(0, -1, 0), hit);
            carrier->GetTransform().SetPosition(Vector3(0.5f * step + 0.25f, 0, 0));
        }
        physics.Step();
    }
    EXPECT_EQ(bee->Entered, nodes);
}

TEST_F(Triggers, OtherTriggersTheBeesOwnCollidersAndSwitchedOffCollidersAreNotEntered) {
    EnterLog* bee = Bee(Vector3(0, 0, 0), 0.2f);
    bee->GetGameObject().AddComponent<BoxCollider>();  // the bee's own body
    Put<SphereCollider>(Vector3(1, 0, 0), 0.3f)->SetTrigger(true);
    Put<SphereCollider>(Vector3(2, 0, 0), 0.3f)->SetEnabled(false);
    Put<SphereCollider>(Vector3(3, 0, 0), 0.3f)->GetGameObject().SetActive(false);
    physics.Step();
    // One sweep passes the places of the three nodes at x 1, 2 and 3. Each is ruled out for a
    // different reason: a trigger itself, a disabled collider, an inactive object.
    MoveTo(bee, Vector3(4, 0, 0));
    physics.Step();
    EXPECT_TRUE(bee->Entered.empty());
}

TEST_F(Triggers, AHookThatSendsTheBeeBackStopsItsLaterEventsOfThatStep) {
    Put<SphereCollider>(Vector3(1, 0, 0), 0.3f);
    Put<SphereCollider>(Vector3(2, 0, 0), 0.3f);
    EnterLog* bee = Bee(Vector3(0, 0, 0));
    // The sweep to x 3 crosses both nodes, so two events are due in one step. The first one's hook
    // deactivates the bee, and the second must then be dropped although its contact was found in
    // the same step.
    bee->OnEnter = [bee](Collider&) { bee->GetGameObject().SetActive(false); };
    physics.Step();
    MoveTo(bee, Vector3(3, 0, 0));
    physics.Step();
    EXPECT_EQ(bee->Entered.size(), 1u);
}

TEST_F(Triggers, ANewColliderInTheSlotOfADestroyedOneIsANewContact) {
    SphereCollider* node = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    EnterLog* bee = Bee(Vector3(0, 0, 0));
    physics.Step();
    scene.Destroy(&node->GetGameObject());
    scene.FlushDestroyed();
    SphereCollider* replacement = Put<SphereCollider>(Vector3(0, 0, 0), 0.5f);
    // No step ran between the destroy and the new node, so the world gets no step in which the
    // contact is absent. A contact remembered by slot alone would look unchanged here and the
    // second event would be lost.
    physics.Step();
    ASSERT_EQ(bee->Entered.size(), 2u);
    EXPECT_EQ(bee->Entered[1], replacement);
}

TEST_F(Triggers, TriggersOfOtherShapesSweepToo) {
    SphereCollider* node = Put<SphereCollider>(Vector3(0, 0, 0), 0.3f);
    struct Shape {
        const char* Name;
        std::function<Collider*(GameObject&)> Make;
    };
    // The lambdas return different collider types, which std::function converts to Collider*, so
    // one loop can serve them all.
    const Shape shapes[] = {
        {"box", [](GameObject& g) { return g.AddComponent<BoxCollider>(Vector3(0.1f, 0.1f, 0.1f)); }},
        {"capsule", [](GameObject& g) { return g.AddComponent<CapsuleCollider>(0.05f, 0.3f, CapsuleAxis::Z); }},
        {"hex prism", [](GameObject& g) { return g.AddComponent<HexPrismCollider>(0.1f, 0.1f); }},
    };
    for (const Shape& s : shapes) {
        GameObject* go = scene.CreateObject(s.Name);
        go->GetTransform().SetPosition(Vector3(-20, 0, 0));
        s.Make(*go)->SetTrigger(true);
        auto* log = go->AddComponent<EnterLog>();
        physics.Step();
        // A single jump of 40 units. The shapes are far from the node at both ends, so it is found
        // only if the space between is swept for that shape too.
        go->GetTransform().SetPosition(Vector3(20, 0, 0));
        physics.Step();
        EXPECT_EQ(log->Entered, std::vector<Collider*>{node}) << s.Name;
        go->SetActive(false);
    }
}

}  // namespace
