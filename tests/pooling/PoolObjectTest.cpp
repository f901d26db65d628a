/*
 * Drives the object factory through spawning, release, destruction and scene reload, and checks
 * what it hands out against its record lists and its pools. The fixture wires one factory with
 * tiny templates and initialises it before each test body, so a test calls an Add operation, then
 * reads the record list, the pool and the scene hierarchy. A spawn adds an entry to a record, a
 * release parks the object under its pool's holder but keeps the entry, and destroying the object
 * removes both. The last test also uses a second factory that is never initialised.
 */
#include <gtest/gtest.h>

#include "PoolTestSupport.h"
#include "content/GameContent.h"
#include "engine/Audio.h"
#include "engine/PrefsStore.h"
#include "frame/SettingsData.h"
#include "pooling/AudioObj.h"
#include "pooling/PoolObject.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;
using pooltest::ExpectNear;
using pooltest::MakeTemplate;
using pooltest::ProbeOf;

namespace {

// Order matters: entry i is compared with the name of child i under the pools root, after the
// prefix "Pool:", so the first child must be "Pool:Fx" and the last "Pool:Sound".
const char* const kTypeNames[] = {"Fx", "Extension", "Bee", "Hex", "Flower", "Sound"};

// A factory wired as the content layer wires it, with tiny templates and one clip per sound type
// except Upgrade.
class PoolObjectTest : public pooltest::EngineFixture {
protected:
    // Fills the factory before Init, so a test can spawn at once. The factory is handed raw
    // pointers, while the fixture's own members keep the templates and clips alive. Those members
    // are declared before the factory and so outlive it.
    PoolObjectTest() {
        // Built here rather than in a member initialiser because it takes the factory, which is
        // declared last and is constructed only by the time this body runs.
        soundPlayer = content::MakeSoundPlayerTemplate(factory);
        AudioSettings openHex;
        openHex.TypeAudio = TypeAudio::OpenHex;
        openHex.AudioClip.push_back(openHexClip);
        AudioSettings newBuild;
        newBuild.TypeAudio = TypeAudio::NewBuild;
        newBuild.AudioClip.push_back(newBuildClip);
        audio._allSettings = {openHex, newBuild};

        factory._audioData = &audio;
        factory._lineConnect = line.get();
        factory._bee = bee.get();
        factory._incomeUI = income.get();
        factory._hex = hex.get();
        factory._flower = flower.get();
        factory._hive = hive.get();
        factory._aimFX = aim.get();
        factory._audioObj = soundPlayer.get();
        // Level 2 is listed twice on purpose: a request for it must give flowerLvl2, the earlier
        // entry, and not flowerLvl2Other. The hive list below stops at level 1, so a level 2 hive
        // has no model even though a flower of that level does.
        factory._allFlowerModels = {{1, flowerLvl1.get()}, {2, flowerLvl2.get()}, {2, flowerLvl2Other.get()}};
        factory._allHivesModels = {{1, hiveLvl1.get()}};
        factory.Init();
    }

    // Static because the member initialisers below call it while the fixture is still being
    // constructed.
    static std::shared_ptr<const engine::AudioClip> Clip(const char* name, float length) {
        auto clip = std::make_shared<engine::AudioClip>();
        clip->Name = name;
        clip->Length = length;
        return clip;
    }

    // The transform that idle copies of this type hang under. The pool is dereferenced unchecked,
    // so the factory must have been initialised first.
    engine::Transform* Holder(PoolType type) { return factory.GetManagerPool().GetPool(type)->GetParentPool(); }

    std::unique_ptr<engine::Template> line = MakeTemplate("line"), bee = MakeTemplate("bee"),
                                      income = MakeTemplate("income"), hex = MakeTemplate("hex"),
                                      flower = MakeTemplate("flower"), hive = MakeTemplate("hive"),
                                      aim = MakeTemplate("aim"), flowerLvl1 = MakeTemplate("flowerLvl1"),
                                      flowerLvl2 = MakeTemplate("flowerLvl2"),
                                      flowerLvl2Other = MakeTemplate("flowerLvl2Other"),
                                      hiveLvl1 = MakeTemplate("hiveLvl1");
    std::unique_ptr<engine::Template> soundPlayer;
    std::shared_ptr<const engine::AudioClip> openHexClip = Clip("open", 0.5f);
    std::shared_ptr<const engine::AudioClip> newBuildClip = Clip("build", 0.5f);
    AudioData audio;
    PoolObject factory;
};

void ExpectAllRecordsEmpty(const PoolObject& factory) {
    EXPECT_TRUE(factory.GetAllExtensions().empty());
    EXPECT_TRUE(factory.GetAllFx().empty());
    EXPECT_TRUE(factory.GetAllBees().empty());
    EXPECT_TRUE(factory.GetAllHexes().empty());
    EXPECT_TRUE(factory.GetAllFlowers().empty());
    EXPECT_TRUE(factory.GetAllSounds().empty());
}

// A failed ASSERT leaves only this helper, not the test that called it. The exact child count is
// asserted before the loop, so that GetChild(i) stays in range.
void ExpectSixHolders(engine::Scene& scene) {
    GameObject* root = scene.Find("[POOLS]");
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetTransform().GetChildCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(root->GetTransform().GetChild(i)->GetGameObject().GetName(), std::string("Pool:") + kTypeNames[i]);
}

TEST_F(PoolObjectTest, InitInAFreshSceneLeavesEmptyRecordsAndSixHolders) {
    ExpectAllRecordsEmpty(factory);
    ExpectSixHolders(GetScene());

    // A played level, then a scene reload and a new start.
    factory.AddBee(Vector3(0, 0, 0), Quaternion(1, 0, 0, 0), nullptr);
    factory.AddAim(Vector3(0, 0, 0));
    factory.AddLineConnect(Vector3(0, 0, 0));
    factory.AddFlowerTemplate(true);
    factory.AddHex();
    factory.AddAudio(TypeAudio::OpenHex);
    // The records still point at objects of the scene that goes here, so the Init that follows has
    // to start the lists and holders afresh.
    engine.ClearScene();
    factory.Init();
    ExpectAllRecordsEmpty(factory);
    ExpectSixHolders(GetScene());
    // The second Init must not leave another root beside its own, which the search by name in
    // ExpectSixHolders would not notice.
    EXPECT_EQ(CountNamed("[POOLS]"), 1);
    // Nothing of the old scene is handed out again.
    GameObject* newBee = factory.AddBee(Vector3(0, 0, 0), Quaternion(1, 0, 0, 0), nullptr);
    ASSERT_NE(newBee, nullptr);
    // A single enable shows that this bee is new and not the one spawned before the reload.
    EXPECT_EQ(ProbeOf(newBee).Enables, 1);
}

TEST_F(PoolObjectTest, EachAddOperationSpawnsItsTemplateInItsPoolAndRecordsIt) {
    const Vector3 at(3, 0, 4);
    struct Case {
        const char* name;
        // A function rather than a ready object, so that the spawn happens inside the loop, after
        // the record's size has been noted.
        std::function<GameObject*()> add;
        PoolType type;
        // Refers to the factory's own list, so the growth shows here after the spawn. Two cases
        // can share a list: the hive node finds the flower node already recorded and takes the
        // size from 1 to 2.
        const std::vector<GameObject*>& record;
        std::string templateName;
    };
    const Case cases[] = {
        {"aim", [&] { return factory.AddAim(at); }, PoolType::Fx, factory.GetAllFx(), "aim"},
        {"flower node", [&] { return factory.AddFlowerTemplate(true); }, PoolType::Flower, factory.GetAllFlowers(), "flower"},
        {"hive node", [&] { return factory.AddFlowerTemplate(false); }, PoolType::Flower, factory.GetAllFlowers(), "hive"},
        {"hex", [&] { return factory.AddHex(); }, PoolType::Hex, factory.GetAllHexes(), "hex"},
        {"income", [&] { return factory.AddIncome(at); }, PoolType::Extension, factory.GetAllExtensions(), "income"},
        {"bee", [&] { return factory.AddBee(at, Quaternion(1, 0, 0, 0), nullptr); }, PoolType::Bee, factory.GetAllBees(), "bee"},
        {"road piece", [&] { return &factory.AddLineConnect(at)->GetGameObject(); }, PoolType::Extension,
         factory.GetAllExtensions(), "line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = c.record.size();
        GameObject* obj = c.add();
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->GetName(), c.templateName);
        ASSERT_EQ(c.record.size(), before + 1);
        EXPECT_EQ(c.record.back(), obj);
        // An object in use stands at the scene's top level. Only its release, below, switches it
        // off and moves it under the holder of its type.
        EXPECT_EQ(obj->GetTransform().GetParent(), nullptr);
        EXPECT_TRUE(factory.GetManagerPool().GetPool(c.type)->IsKnown(*obj));
        factory.RemoveObject(c.type, obj);
        EXPECT_FALSE(obj->IsActiveSelf());
        EXPECT_EQ(obj->GetTransform().GetParent(), Holder(c.type));
    }
    // Every object was released in the loop, yet the entries remain: flower and hive node make 2,
    // income and road piece make 2. A record tells what was spawned, not what is in use now.
    EXPECT_EQ(factory.GetAllFlowers().size(), 2u);
    EXPECT_EQ(factory.GetAllExtensions().size(), 2u);
}

TEST_F(PoolObjectTest, PlacementIsAWorldPositionAndRotation) {
    const Quaternion turned = engine::Euler(Vector3(0, 45, 0));
    GameObject* b = factory.AddBee(Vector3(1, 2, 3), turned, nullptr);
    ExpectNear(b->GetTransform().GetPosition(), Vector3(1, 2, 3));
    // The turn has to differ from the identity, which would leave forward at (0, 0, 1) and hide a
    // rotation that was ignored.
    ExpectNear(b->GetTransform().Forward(), turned * Vector3(0, 0, 1));
    ExpectNear(factory.AddAim(Vector3(-1, 0, 2))->GetTransform().GetPosition(), Vector3(-1, 0, 2));
    ExpectNear(factory.AddLineConnect(Vector3(5, 0, 5))->GetPosition(), Vector3(5, 0, 5));
    // AddHex takes no position, so the tile is expected at the world origin.
    ExpectNear(factory.AddHex()->GetTransform().GetPosition(), Vector3(0, 0, 0));
}

TEST_F(PoolObjectTest, ARemovedBeeSpawnedAgainIsTheSameObjectRecordedTwice) {
    GameObject* first = factory.AddBee(Vector3(0, 0, 0), Quaternion(1, 0, 0, 0), nullptr);
    factory.RemoveObject(PoolType::Bee, first);
    GameObject* again = factory.AddBee(Vector3(7, 0, 7), Quaternion(1, 0, 0, 0), nullptr);
    EXPECT_EQ(again, first);
    // Records gain an entry per spawn, not per object, so code that walks the list can meet the
    // same bee twice.
    ASSERT_EQ(factory.GetAllBees().size(), 2u);
    EXPECT_EQ(factory.GetAllBees()[0], first);
    EXPECT_EQ(factory.GetAllBees()[1], first);
    EXPECT_TRUE(again->IsActiveSelf());
    ExpectNear(again->GetTransform().GetPosition(), Vector3(7, 0, 7));
    EXPECT_EQ(ProbeOf(again).Spawns, 1);
}

// A copy destroyed while idle or in use leaves its pool and the records: the next spawn makes a
// fresh copy instead of handing out the one that went.
TEST_F(PoolObjectTest, ACopyDestroyedIdleOrInUseLeavesItsPoolAndTheRecords) {
    // Both bees are out at the same time, which makes them two separate objects. Releasing only
    // the first gives one idle copy and one in use.
    GameObject* idle = factory.AddBee(Vector3(0, 0, 0), Quaternion(1, 0, 0, 0), nullptr);
    GameObject* flying = factory.AddBee(Vector3(1, 0, 0), Quaternion(1, 0, 0, 0), nullptr);
    factory.RemoveObject(PoolType::Bee, idle);
    // The ids are read while the objects still exist. Later the pointers are dead, and a new
    // object could get an old address, so only ids can tell them apart.
    const int idleId = idle->GetInstanceID(), flyingId = flying->GetInstanceID();
    GetScene().Destroy(idle);
    GetScene().Destroy(flying);
    // The lists are checked after a full frame, so the test does not demand that they are cleaned
    // up within the Destroy call itself.
    Frames(1);
    EXPECT_TRUE(factory.GetAllBees().empty());
    EXPECT_TRUE(factory.GetManagerPool().GetPool(PoolType::Bee)->GetCopies().empty());
    GameObject* fresh = factory.AddBee(Vector3(2, 0, 0), Quaternion(1, 0, 0, 0), nullptr);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->GetInstanceID(), idleId);
    EXPECT_NE(fresh->GetInstanceID(), flyingId);
    EXPECT_TRUE(fresh->IsActiveSelf());
    EXPECT_EQ(factory.GetAllBees(), std::vector<GameObject*>{fresh});
}

TEST_F(PoolObjectTest, AddFlowerUsesTheFirstModelOfTheLevelFromTheRightList) {
    struct Case {
        int lvl;
        bool isFlower;
        const char* expected;  // none: nothing spawned
    };
    // The second row has two candidates and expects the first. The rows without a name ask for
    // levels missing from the chosen list, and no nearby level may stand in. A level 2 hive would
    // find a model only if the flower list were searched by mistake.
    const Case cases[] = {
        {1, true, "flowerLvl1"}, {2, true, "flowerLvl2"}, {1, false, "hiveLvl1"},
        {3, true, nullptr},      {2, false, nullptr},     {0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.lvl << (c.isFlower ? " flower" : " hive"));
        const size_t before = factory.GetAllFlowers().size();
        // Counting the whole scene also catches a copy that was spawned but neither returned nor
        // recorded.
        const int objectsBefore = GetScene().GetObjectCount();
        GameObject* model = factory.AddFlower(c.lvl, c.isFlower);
        if (!c.expected) {
            EXPECT_EQ(model, nullptr);
            EXPECT_EQ(factory.GetAllFlowers().size(), before);
            EXPECT_EQ(GetScene().GetObjectCount(), objectsBefore);
            continue;
        }
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->GetName(), c.expected);
        EXPECT_EQ(factory.GetAllFlowers().back(), model);
    }
}

// Flowers, hives and their models share one pool, each template with its own idle copies.
TEST_F(PoolObjectTest, NodesAndModelsShareTheFlowerPoolWithSeparateStacks) {
    // The released model is the only idle copy in the pool when a node is asked for. With idle
    // copies shared between templates, the node request would get the model.
    GameObject* model = factory.AddFlower(1, true);
    factory.RemoveObject(PoolType::Flower, model);
    GameObject* node = factory.AddFlowerTemplate(true);
    EXPECT_NE(node, model);
    // The model is still idle after the node's spawn, and its own template gets it back.
    EXPECT_EQ(factory.AddFlower(1, true), model);
}

TEST_F(PoolObjectTest, SoundSwitchedOffOrATypeWithoutClipsSpawnsAndPlaysNothing) {
    // OpenHex and NewBuild have clips, so for them only the setting can explain the silence.
    engine.Prefs().SetInt(SettingsData::_audio, SettingsData::_disable);
    ASSERT_FALSE(SettingsData::IsEnableAudio());
    for (TypeAudio type : {TypeAudio::OpenHex, TypeAudio::Upgrade, TypeAudio::NewBuild}) factory.AddAudio(type);
    EXPECT_TRUE(factory.GetAllSounds().empty());
    EXPECT_EQ(CountNamed("AudioObj"), 0);
    EXPECT_EQ(engine::Audio().GetPlayCount(), 0);

    // With sound back on, Upgrade is tried again to show that the lack of clips alone is enough to
    // stop it. NewBuild then plays, which proves that the setting took effect.
    engine.Prefs().SetInt(SettingsData::_audio, SettingsData::_enable);
    factory.AddAudio(TypeAudio::Upgrade);  // no entry for this type
    EXPECT_TRUE(factory.GetAllSounds().empty());
    EXPECT_EQ(CountNamed("AudioObj"), 0);
    EXPECT_EQ(engine::Audio().GetPlayCount(), 0);

    factory.AddAudio(TypeAudio::NewBuild);
    ASSERT_EQ(factory.GetAllSounds().size(), 1u);
    ASSERT_EQ(engine::Audio().GetPlayed().size(), 1u);
    EXPECT_EQ(engine::Audio().GetPlayed()[0], newBuildClip.get());
}

// Spawning from an uninitialised factory or with a template left unset must not crash.
TEST_F(PoolObjectTest, MissingPoolsOrTemplatesSpawnNothing) {
    // The bee template is set but Init is never called, so the absent pool is the only thing that
    // can stop the spawn.
    PoolObject bare;
    bare._bee = bee.get();
    // Captured text is dropped, which keeps it out of the test output. Its wording is not checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(bare.AddBee(Vector3(0, 0, 0), Quaternion(1, 0, 0, 0), nullptr), nullptr);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bare.GetAllBees().empty());

    // The opposite case: the pools exist from the fixture's Init, and only the templates are taken
    // away. OpenHex has a clip, so the missing player template is what is tested.
    factory._hex = nullptr;
    factory._audioObj = nullptr;
    EXPECT_EQ(factory.AddHex(), nullptr);
    factory.AddAudio(TypeAudio::OpenHex);
    EXPECT_TRUE(factory.GetAllHexes().empty());
    EXPECT_TRUE(factory.GetAllSounds().empty());
}

}  // namespace
