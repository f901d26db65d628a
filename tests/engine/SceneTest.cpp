/*
 * Checks in which order a scene calls the hooks of its components, how transforms follow their
 * parents, and how a scene lists moved transforms. The lifecycle tests attach probes that append
 * their hook calls to one list, step the scene with Frame and compare the whole list, so a
 * missing, extra or misplaced call fails. Awake and OnEnable appear during the call that adds,
 * activates or instantiates, while Start and Update need a Frame. The transform tests build small
 * hierarchies and compare world values with ones worked out by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Scene.h"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

// Turns each hook call into a line such as "p.Awake". Probes on several objects can share one log,
// which is what makes their relative order comparable.
class Probe : public Component {
public:
    Probe(Lines& log, std::string name) : _log(log), _name(std::move(name)) {}
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void OnDisable() override { Say("OnDisable"); }
    void Start() override { Say("Start"); }
    void Update() override {
        Say("Update");
        // The line is logged first, so whatever the callback triggers appears after this Update.
        // An empty std::function throws when called, hence the test; assigning nullptr turns the
        // callback off again.
        if (OnUpdate) OnUpdate();
    }
    void OnDestroy() override { Say("OnDestroy"); }
    std::function<void()> OnUpdate;

private:
    void Say(const char* hook) { _log.push_back(_name + "." + hook); }
    Lines& _log;
    std::string _name;
};

// A frame of the scene alone: starts, then updates.
void Frame(Scene& s) {
    // Starts run as one pass before the updates, so a component added during an update has to wait
    // for the next Frame to start.
    s.RunStarts();
    s.RunUpdate();
    s.FlushDestroyed();
}

}  // namespace

TEST(SceneLifecycle, AwakeWaitsForAnInactiveObjectUntilItIsActivated) {
    Scene scene;
    Lines log;
    GameObject* go = scene.CreateObject("a");
    // Must come before AddComponent: on an active object the component would log Awake at once and
    // the empty-log check would fail.
    go->SetActive(false);
    go->AddComponent<Probe>(log, "p");
    Frame(scene);
    EXPECT_TRUE(log.empty());
    go->SetActive(true);
    EXPECT_EQ(log, (Lines{"p.Awake", "p.OnEnable"}));
    log.clear();
    Frame(scene);
    EXPECT_EQ(log, (Lines{"p.Start", "p.Update"}));
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(log, (Lines{"p.Start", "p.Update", "p.OnDisable", "p.OnEnable"}));  // Awake once
}

TEST(SceneLifecycle, ChildOfInactiveParentWakesWithTheParent) {
    Scene scene;
    Lines log;
    GameObject* parent = scene.CreateObject("parent");
    parent->SetActive(false);
    GameObject* child = scene.CreateObject("child", &parent->GetTransform());
    child->AddComponent<Probe>(log, "c");
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    EXPECT_EQ(log, (Lines{"c.Awake", "c.OnEnable"}));
}

TEST(SceneLifecycle, InstantiateWakesEveryComponentInHierarchyOrderBeforeReturning) {
    Scene scene;
    Lines log;
    Template tmpl("tree", [&log](Scene& s) {
        GameObject* root = s.CreateObject("root");
        root->AddComponent<Probe>(log, "root");
        GameObject* a = s.CreateObject("a", &root->GetTransform());
        a->AddComponent<Probe>(log, "a");
        GameObject* b = s.CreateObject("b", &root->GetTransform());
        // b is off through its own flag, so waking the tree passes it by and its Awake comes with
        // the SetActive at the end.
        b->SetActive(false);
        b->AddComponent<Probe>(log, "b");
        GameObject* a1 = s.CreateObject("a1", &a->GetTransform());
        a1->AddComponent<Probe>(log, "a1");
        // Wiring done by the builder is visible to Awake: nothing ran yet.
        EXPECT_TRUE(log.empty());
        return root;
    });
    GameObject* root = scene.Instantiate(tmpl);
    EXPECT_EQ(log, (Lines{"root.Awake", "root.OnEnable", "a.Awake", "a.OnEnable", "a1.Awake", "a1.OnEnable"}));
    EXPECT_NE(tmpl.GetInstanceID(), root->GetInstanceID());
    log.clear();
    root->GetTransform().Find("b")->GetGameObject().SetActive(true);
    EXPECT_EQ(log, (Lines{"b.Awake", "b.OnEnable"}));
}

TEST(SceneLifecycle, StartRunsBeforeTheFirstUpdateAndOnlyForRunningComponents) {
    Scene scene;
    Lines log;
    GameObject* go = scene.CreateObject("a");
    Probe* p = go->AddComponent<Probe>(log, "p");
    p->SetEnabled(false);
    log.clear();
    Frame(scene);
    EXPECT_TRUE(log.empty());
    p->SetEnabled(true);
    Frame(scene);
    // Start was put off while the component was disabled, not lost: enabling logs OnEnable at
    // once, and the next Frame brings Start ahead of Update.
    EXPECT_EQ(log, (Lines{"p.OnEnable", "p.Start", "p.Update"}));
}

TEST(SceneLifecycle, ObjectsAddedDuringUpdateStartNextFrame) {
    Scene scene;
    Lines log;
    GameObject* go = scene.CreateObject("spawner");
    Probe* spawner = go->AddComponent<Probe>(log, "s");
    int spawned = 0;
    spawner->OnUpdate = [&] {
        if (spawned++ == 0) scene.CreateObject("new")->AddComponent<Probe>(log, "n");
    };
    Frame(scene);
    EXPECT_EQ(log, (Lines{"s.Awake", "s.OnEnable", "s.Start", "s.Update", "n.Awake", "n.OnEnable"}));
    log.clear();
    Frame(scene);
    // n.Start precedes s.Update although s is older, because the starts of a frame run before its
    // updates.
    EXPECT_EQ(log, (Lines{"n.Start", "s.Update", "n.Update"}));
}

TEST(SceneLifecycle, DeactivatingAndDestroyingFromInsideUpdateIsSafe) {
    Scene scene;
    Lines log;
    GameObject* a = scene.CreateObject("a");
    GameObject* b = scene.CreateObject("b");
    GameObject* c = scene.CreateObject("c");
    Probe* pa = a->AddComponent<Probe>(log, "a");
    b->AddComponent<Probe>(log, "b");
    c->AddComponent<Probe>(log, "c");
    Frame(scene);
    log.clear();
    pa->OnUpdate = [&] {
        b->SetActive(false);
        scene.Destroy(c);
    };
    Frame(scene);
    // b is skipped once inactive; c still updates this frame and is destroyed at its end.
    EXPECT_EQ(log, (Lines{"a.Update", "b.OnDisable", "c.Update", "c.OnDisable", "c.OnDestroy"}));
    log.clear();
    // c is gone by now, so the callback must not run again and pass its old pointer to Destroy.
    pa->OnUpdate = nullptr;
    Frame(scene);
    EXPECT_EQ(log, (Lines{"a.Update"}));
    // a and the inactive b remain: being inactive does not take an object out of the count.
    EXPECT_EQ(scene.GetObjectCount(), 2);
}

TEST(SceneLifecycle, UpdateOrderIsCreationOrderAcrossReactivation) {
    Scene scene;
    Lines log;
    GameObject* a = scene.CreateObject("a");
    a->AddComponent<Probe>(log, "a");
    scene.CreateObject("b")->AddComponent<Probe>(log, "b");
    Frame(scene);
    // Switching a off and on would put it behind b if updates ran in order of enabling; the
    // expected list shows that it keeps its place.
    a->SetActive(false);
    a->SetActive(true);
    log.clear();
    Frame(scene);
    EXPECT_EQ(log, (Lines{"a.Update", "b.Update"}));
}

TEST(Transform, WorldAndLocalFollowTheParent) {
    Scene scene;
    GameObject* parent = scene.CreateObject("p");
    GameObject* child = scene.CreateObject("c", &parent->GetTransform());
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetLocalPosition({0, 0, 1});
    // +z of a parent turned 90 degrees about y points to +x; scale 2 doubles the offset.
    const Vector3 p = child->GetTransform().GetPosition();
    // The offset (0, 0, 1) scales to (0, 0, 2), turns to (2, 0, 0) and is added to the parent's
    // (10, 0, 0), giving x = 12 and z = 0.
    EXPECT_NEAR(p.x, 12.f, 1e-5f);
    EXPECT_NEAR(p.z, 0.f, 1e-5f);
    parent->GetTransform().SetPosition({0, 0, 0});
    EXPECT_NEAR(child->GetTransform().GetPosition().x, 2.f, 1e-5f);

    child->GetTransform().SetParent(nullptr, true);  // keeps its world placement
    // Without a parent local equals world, so the offset and the scale of 2 taken from the old
    // parent must now be in the child's own values.
    EXPECT_NEAR(child->GetTransform().GetLocalPosition().x, 2.f, 1e-5f);
    EXPECT_NEAR(child->GetTransform().GetLossyScale().x, 2.f, 1e-5f);
}

// Children beyond the first two live in a block of their own: their order holds as they are
// added, moved away, moved last and destroyed, and a move of the parent still reaches every one.
TEST(Transform, ChildrenKeepTheirOrderAsTheyComeAndGo) {
    Scene scene;
    Transform& parent = scene.CreateObject("p")->GetTransform();
    Transform& elsewhere = scene.CreateObject("elsewhere")->GetTransform();
    std::vector<GameObject*> kids;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) kids.push_back(scene.CreateObject(name, &parent));
    auto names = [&] {
        std::string out;
        for (int i = 0; i < parent.GetChildCount(); ++i) out += parent.GetChild(i)->GetGameObject().GetName();
        return out;
    };
    EXPECT_EQ(names(), "abcdef");
    // c leaves, giving "abdef"; then a moves to the end, giving "bdefa". The kids vector keeps
    // creation order, so kids[3] is still d, now at index 1.
    kids[2]->GetTransform().SetParent(&elsewhere);
    kids[0]->GetTransform().SetAsLastSibling();
    EXPECT_EQ(names(), "bdefa");
    EXPECT_EQ(kids[0]->GetTransform().GetSiblingIndex(), 4);
    EXPECT_EQ(kids[3]->GetTransform().GetSiblingIndex(), 1);
    scene.Destroy(kids[4]);
    scene.FlushDestroyed();
    EXPECT_EQ(names(), "bdfa");
    EXPECT_EQ(parent.Find("c"), nullptr);
    EXPECT_EQ(elsewhere.Find("c"), &kids[2]->GetTransform());
    for (int i = 0; i < parent.GetChildCount(); ++i) parent.GetChild(i)->GetPosition();  // matrices made
    // World positions were just read, so this also checks that values kept from before the move
    // are renewed. The children sit at local zero, so each lands on x = 5.
    parent.SetPosition({5, 0, 0});
    for (int i = 0; i < parent.GetChildCount(); ++i) EXPECT_EQ(parent.GetChild(i)->GetPosition().x, 5.f) << i;
}

TEST(Transform, EulerOrderIsZThenXThenY) {
    // Z 90 then Y 90: +x goes to +y (z turn), then stays +y under the y turn.
    const Vector3 v = Euler({0, 90, 90}) * Vector3(1, 0, 0);
    EXPECT_NEAR(v.y, 1.f, 1e-5f);
    // X 90 then Y 90: +y goes to +z (x turn, left-handed), then to +x.
    const Vector3 w = Euler({90, 90, 0}) * Vector3(0, 1, 0);
    EXPECT_NEAR(w.x, 1.f, 1e-5f);
    for (Vector3 e : {Vector3(10, 20, 30), Vector3(350, 100, 5), Vector3(45, 0, 270)}) {
        const Quaternion q = Euler(e);
        const Quaternion back = Euler(ToEuler(q));
        // q and -q are the same rotation, so a dot product of 1 or -1 is a match. Comparing angles
        // would not do, as different triples can describe one rotation.
        EXPECT_NEAR(std::fabs(glm::dot(q, back)), 1.f, 1e-5f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST(Transform, LookAtTurnsForwardTowardTheTarget) {
    Scene scene;
    Transform& t = scene.CreateObject("t")->GetTransform();
    t.SetPosition({1, 0, 1});
    t.LookAt({1, 0, -5});
    EXPECT_NEAR(t.Forward().z, -1.f, 1e-5f);
    EXPECT_NEAR(t.Up().y, 1.f, 1e-5f);
}

// Each scene lists the moves of its own tracked transforms, once until taken, also while other
// scenes live and in the place of one that is gone.
TEST(Transform, EachSceneListsTheMovesOfItsOwnTrackedTransforms) {
    auto taken = [](Scene& scene) {
        std::vector<Transform*> moved;
        scene.TakeMoved([&](Transform& t) { moved.push_back(&t); });
        return moved;
    };
    auto first = std::make_unique<Scene>();
    Scene second;
    Transform& a = first->CreateObject("a")->GetTransform();
    Transform& b = second.CreateObject("b")->GetTransform();
    Transform& untracked = second.CreateObject("untracked")->GetTransform();
    a.SetTracker(1);
    b.SetTracker(2);
    // Nothing has set a position yet: being given a tracker is enough to be listed once.
    EXPECT_EQ(taken(*first), std::vector<Transform*>{&a});
    EXPECT_EQ(taken(second), std::vector<Transform*>{&b});
    b.SetLocalPosition(Vector3(1, 0, 0));
    a.SetLocalPosition(Vector3(1, 0, 0));
    a.SetLocalPosition(Vector3(2, 0, 0));
    untracked.SetLocalPosition(Vector3(1, 0, 0));
    // a moved twice since the last take but is listed once.
    EXPECT_EQ(taken(*first), std::vector<Transform*>{&a});
    EXPECT_EQ(taken(second), std::vector<Transform*>{&b});
    EXPECT_TRUE(taken(second).empty());
    first.reset();
    Scene third;
    Transform& c = third.CreateObject("c")->GetTransform();
    c.SetTracker(3);
    b.SetLocalPosition(Vector3(2, 0, 0));
    c.SetLocalPosition(Vector3(1, 0, 0));
    EXPECT_EQ(taken(third), std::vector<Transform*>{&c});
    EXPECT_EQ(taken(second), std::vector<Transform*>{&b});
}

TEST(Rounding, HalvesGoToEven) {
    // A half rounds to the even neighbour: 2.5 gives 2 but 3.5 gives 4, where std::round would
    // give 3 and 4. 2.4 and 2.6 show that other values go to the nearest.
    const std::pair<float, int> cases[] = {{0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {2.4f, 2}, {2.6f, 3}};
    for (auto [v, expected] : cases) EXPECT_EQ(RoundToInt(v), expected) << v;
}
