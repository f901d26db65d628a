/*
 * Checks how sounds and visual effects are chosen, shown and handed back to their pools. The first
 * group asks AudioData for clips and compares its picks with the random stream of the current
 * engine. The second sends requests through a PoolObject, steps the fixture's engine at 60 frames
 * a second and looks at whether a copy is still out or parked. A sound player goes back when its
 * clip ends, an effect when its timer runs out or its particles stop. The last test drives an
 * AudioService without a fixture.
 */
#include <gtest/gtest.h>

#include <map>

#include "PoolTestSupport.h"
#include "content/GameContent.h"
#include "engine/Audio.h"
#include "engine/Random.h"
#include "pooling/AudioData.h"
#include "pooling/AudioObj.h"
#include "pooling/PoolObject.h"
#include "pooling/TypeFX.h"

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

namespace {

std::shared_ptr<const engine::AudioClip> Clip(const std::string& name, float length) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->Name = name;
    clip->Length = length;
    return clip;
}

AudioSettings Entry(TypeAudio type, std::vector<std::shared_ptr<const engine::AudioClip>> clips) {
    AudioSettings settings;
    settings.TypeAudio = type;
    settings.AudioClip = std::move(clips);
    return settings;
}

// ---- clip choice ----

class PoolAudioDataTest : public pooltest::EngineFixture {
protected:
    std::shared_ptr<const engine::AudioClip> one = Clip("one", 1), two = Clip("two", 1), three = Clip("three", 1),
                                             other = Clip("other", 1);
};

TEST_F(PoolAudioDataTest, TheFirstEntryOfTheTypeDecidesAndAMissingTypeGivesNone) {
    AudioData data;
    data._allSettings = {Entry(TypeAudio::Upgrade, {one}), Entry(TypeAudio::Upgrade, {other}),
                         Entry(TypeAudio::OpenHex, {})};
    // Repeated because a random choice between the two Upgrade entries would pass a single call
    // half the time.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(data.GetAudio(TypeAudio::Upgrade), one.get());
    EXPECT_EQ(data.GetAudio(TypeAudio::NewBuild), nullptr);
    EXPECT_EQ(data.GetAudio(TypeAudio::OpenHex), nullptr);  // an entry left without clips
    EXPECT_EQ(AudioData().GetAudio(TypeAudio::OpenHex), nullptr);
}

// A single clip is returned without drawing, so the game's random stream stays as it was.
TEST_F(PoolAudioDataTest, ASingleClipDrawsNoRandomNumber) {
    AudioData data;
    data._allSettings = {Entry(TypeAudio::OpenHex, {one})};
    engine::Engine twin(pooltest::TestOptions());
    // The twin has the same default seed as the fixture's engine, so its first draw is the number
    // that engine must still give if the five calls below draw nothing.
    twin.MakeCurrent();
    const int twinDraw = twin.GetRandom().Range(0, 1000000);
    // GetAudio draws from the current engine, so a stray draw would come from the twin and go
    // unnoticed without this switch back.
    engine.MakeCurrent();
    for (int i = 0; i < 5; ++i) data.GetAudio(TypeAudio::OpenHex);
    EXPECT_EQ(engine.GetRandom().Range(0, 1000000), twinDraw);
}

TEST_F(PoolAudioDataTest, ThreeClipsAreDrawnUniformlyFromTheSeededRandom) {
    AudioData data;
    data._allSettings = {Entry(TypeAudio::NewBuild, {one, two, three})};
    const int calls = 600;
    std::vector<const engine::AudioClip*> picks;
    std::map<const engine::AudioClip*, int> counts;
    for (int i = 0; i < calls; ++i) {
        picks.push_back(data.GetAudio(TypeAudio::NewBuild));
        ++counts[picks.back()];
    }
    ASSERT_EQ(counts.size(), 3u);
    // One clip's count has a standard deviation of sqrt(600 * 1/3 * 2/3), about 11.5, so the
    // margin of 60 is about 5.2 of them.
    for (const auto* clip : {one.get(), two.get(), three.get()}) {
        // 200 expected; the bounds lie more than five standard deviations out.
        EXPECT_GT(counts[clip], 140) << clip->Name;
        EXPECT_LT(counts[clip], 260) << clip->Name;
    }

    // The same seed repeats the same choices; another seed does not.
    for (uint64_t seed : {uint64_t{1}, uint64_t{2}}) {
        // Seed 1 is the fixture's default, and picks began with the first draw of the fixture's
        // engine, so this replay starts at the same point of the stream.
        engine::Engine replay(pooltest::TestOptions(seed));
        replay.MakeCurrent();
        std::vector<const engine::AudioClip*> again;
        for (int i = 0; i < calls; ++i) again.push_back(data.GetAudio(TypeAudio::NewBuild));
        if (seed == 1) {
            EXPECT_EQ(again, picks);
        } else {
            EXPECT_NE(again, picks);
        }
    }
    engine.MakeCurrent();
}

// ---- sound players and pooled effects, through the factory ----

class PoolSoundFxTest : public pooltest::EngineFixture {
protected:
    // The clips are declared further down, but their initialisers run before this body, so the
    // settings can use them here. Init comes last, once the data and both templates are wired in.
    PoolSoundFxTest() {
        player = content::MakeSoundPlayerTemplate(factory);
        effect = std::make_unique<engine::Template>("aimFX", [this](engine::Scene& scene) {
            GameObject* obj = scene.CreateObject("aimFX");
            auto* fx = obj->AddComponent<TypeFX>();
            fx->_poolObject = &factory;
            fx->_currentType = PoolType::Fx;
            // Read when a copy is built, not when the template is made, so a test that wants timed
            // effects must set timed before its first AddAim.
            fx->isTimedDeactivate = timed;
            fx->timer = 0.5f;
            return obj;
        });
        audio._allSettings = {Entry(TypeAudio::OpenHex, {clip}), Entry(TypeAudio::NewBuild, {shortClip})};
        factory._audioData = &audio;
        factory._audioObj = player.get();
        factory._aimFX = effect.get();
        factory.Init();
    }

    // This helper and the next dereference what GetPool returns, so the factory must already hold
    // a pool of that type.
    Pool& SoundPool() { return *factory.GetManagerPool().GetPool(PoolType::Sound); }
    Pool& FxPool() { return *factory.GetManagerPool().GetPool(PoolType::Fx); }
    // Parked means three things at once: switched off, on the pool's idle stack and moved under
    // its holder.
    bool IsParked(GameObject* obj, Pool& pool) {
        return !obj->IsActiveSelf() && pool.IsIdle(*obj) && obj->GetTransform().GetParent() == pool.GetParentPool();
    }

    std::shared_ptr<const engine::AudioClip> clip = Clip("open", 1.5f);
    std::shared_ptr<const engine::AudioClip> shortClip = Clip("build", 0.25f);
    // Declared before the factory and so destroyed after it, as is audio, because the factory
    // holds plain pointers to them.
    std::unique_ptr<engine::Template> player, effect;
    bool timed = false;
    AudioData audio;
    PoolObject factory;
};

TEST_F(PoolSoundFxTest, ASoundPlayerPlaysItsClipAndIsBackInThePoolWhenTheClipEnds) {
    factory.AddAudio(TypeAudio::OpenHex);
    ASSERT_EQ(factory.GetAllSounds().size(), 1u);
    GameObject* sound = factory.GetAllSounds().back();
    ASSERT_EQ(engine::Audio().GetPlayed().size(), 1u);
    EXPECT_EQ(engine::Audio().GetPlayed()[0], clip.get());
    EXPECT_EQ(sound->GetComponent<engine::AudioSource>()->GetClip(), clip.get());

    // The 1.5 s clip ends at frame 90. Checking at frames 88 and 91 leaves room for rounding in
    // the summed frame times.
    Frames(88);  // 1.467 s
    EXPECT_TRUE(sound->IsActiveSelf());
    EXPECT_FALSE(SoundPool().IsIdle(*sound));
    Frames(3);  // 1.517 s
    EXPECT_TRUE(IsParked(sound, SoundPool()));
    EXPECT_EQ(engine::Audio().GetPlayCount(), 1);
}

TEST_F(PoolSoundFxTest, SoundsInQuickSuccessionGetTheirOwnPlayersAndAReturnedOneIsReused) {
    factory.AddAudio(TypeAudio::OpenHex);
    factory.AddAudio(TypeAudio::NewBuild);
    factory.AddAudio(TypeAudio::OpenHex);
    // A copy of the list, so these indexes still name the first three players after the fourth
    // request.
    const std::vector<GameObject*> players = factory.GetAllSounds();
    ASSERT_EQ(players.size(), 3u);
    EXPECT_NE(players[0], players[1]);
    EXPECT_NE(players[1], players[2]);
    EXPECT_NE(players[0], players[2]);
    EXPECT_EQ(engine::Audio().GetPlayCount(), 3);

    Frames(20);  // the short clip has ended, the long ones have not
    EXPECT_TRUE(IsParked(players[1], SoundPool()));
    EXPECT_TRUE(players[0]->IsActiveSelf());
    factory.AddAudio(TypeAudio::OpenHex);
    // The list gets an entry per request, not per player, so the reused player now stands in it
    // twice.
    ASSERT_EQ(factory.GetAllSounds().size(), 4u);
    EXPECT_EQ(factory.GetAllSounds().back(), players[1]);
    EXPECT_TRUE(players[1]->IsActiveSelf());
    EXPECT_EQ(players[1]->GetComponent<engine::AudioSource>()->GetClip(), clip.get());

    // The reused player keeps its new clip's length, not the old one's.
    Frames(30);
    // Half a second after the reuse: past the old 0.25 s clip, well short of the new 1.5 s one.
    EXPECT_TRUE(players[1]->IsActiveSelf());
    // That makes 110 frames, or 1.83 s, since the reuse, so the last of the long clips has ended
    // too.
    Frames(80);
    for (GameObject* p : players) EXPECT_TRUE(IsParked(p, SoundPool())) << p->GetInstanceID();
}

// The player's pending return must die with it, or it would run on a freed object.
TEST_F(PoolSoundFxTest, APlayerDestroyedBeforeItsClipEndsIsNotReturnedLater) {
    factory.AddAudio(TypeAudio::OpenHex);
    factory.AddAudio(TypeAudio::OpenHex);
    GameObject* destroyed = factory.GetAllSounds()[0];
    GameObject* kept = factory.GetAllSounds()[1];
    GetScene().Destroy(destroyed);
    testing::internal::CaptureStderr();
    // Two seconds, enough for both 1.5 s clips to end and for a leftover return of the destroyed
    // player to show itself.
    Frames(120);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(messages.empty()) << messages;
    EXPECT_TRUE(IsParked(kept, SoundPool()));
    EXPECT_EQ(SoundPool().GetIdleCount(*player), 1);
}

TEST_F(PoolSoundFxTest, AnEffectWithoutTheTimedReturnStaysUntilItsParticlesStop) {
    GameObject* fx = factory.AddAim(Vector3(0, 0, 0));
    // Five seconds, ten times the effect's timer, which is set but switched off here.
    Frames(300);
    EXPECT_TRUE(fx->IsActiveSelf());
    fx->GetComponent<TypeFX>()->OnParticleSystemStopped();
    EXPECT_TRUE(IsParked(fx, FxPool()));
}

TEST_F(PoolSoundFxTest, ATimedEffectReturnsAfterItsTimeEachTimeItIsShown) {
    timed = true;
    GameObject* fx = factory.AddAim(Vector3(0, 0, 0));
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing == 0 ? "new copy" : "reused copy");
        Frames(27);  // 0.45 s
        EXPECT_TRUE(fx->IsActiveSelf());
        Frames(6);  // 0.55 s
        EXPECT_TRUE(IsParked(fx, FxPool()));
        if (showing == 0) {
            // This call also starts the second showing. Getting the same copy back makes the next
            // pass test that the timer starts afresh on reuse.
            EXPECT_EQ(factory.AddAim(Vector3(1, 0, 0)), fx);
        }
    }
}

// Both triggers fire for one showing: the target goes back once, and the pool sees no second return.
TEST_F(PoolSoundFxTest, AnEffectReturnsItsTargetOnlyOnceWhenBothTriggersFire) {
    timed = true;
    auto targetTemplate = pooltest::MakeTemplate("target");
    GameObject* target =
        factory.GetManagerPool().Spawn(PoolType::Fx, *targetTemplate, Vector3(0, 0, 0), Quaternion(1, 0, 0, 0), nullptr);
    GameObject* fx = factory.AddAim(Vector3(0, 0, 0));
    TypeFX* effectComponent = fx->GetComponent<TypeFX>();
    // With a target set, a trigger returns the target and leaves the effect itself active, as the
    // checks below expect.
    effectComponent->_targetObj = target;

    testing::internal::CaptureStderr();
    // 0.1 s, so the 0.5 s timer is still pending when the particles stop.
    Frames(6);
    effectComponent->OnParticleSystemStopped();
    EXPECT_TRUE(IsParked(target, FxPool()));
    EXPECT_TRUE(fx->IsActiveSelf());
    effectComponent->OnParticleSystemStopped();
    Frames(60);  // the timer fires too
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(messages.empty()) << messages;
    EXPECT_EQ(FxPool().GetIdleCount(*targetTemplate), 1);
    EXPECT_TRUE(fx->IsActiveSelf());
    EXPECT_EQ(pooltest::ProbeOf(target).Despawns, 1);
}

// ---- the audio service ----

TEST(PoolAudioServiceTest, PassesRequestsToTheBackEndAndWorksOutLengthsFromSamples) {
    engine::AudioService service;
    std::vector<std::string> heard;
    // The lambda captures nothing, so the list reaches it through the context pointer.
    service.SetBackend([](void* context, const engine::AudioClip& c) { static_cast<std::vector<std::string>*>(context)->push_back(c.Name); },
                       &heard);
    engine::AudioClip beep;
    beep.Name = "beep";
    beep.SampleRate = 22050;
    beep.Channels = 2;
    // 66150 samples, divided by 22050 * 2 per second, give 1.5.
    beep.Samples.assign(22050 * 2 * 3 / 2, 0);  // 1.5 s of stereo
    EXPECT_FLOAT_EQ(service.GetLength(beep), 1.5f);
    // A length set on the clip wins over the one worked out from its samples.
    beep.Length = 0.25f;
    EXPECT_FLOAT_EQ(service.GetLength(beep), 0.25f);

    for (int i = 0; i < 300; ++i) service.PlayOneShot(beep);
    EXPECT_EQ(heard.size(), 300u);
    EXPECT_EQ(service.GetPlayCount(), 300);
    // The list of played clips stops growing at 256, while the play count and the back end see all
    // 300.
    EXPECT_EQ(service.GetPlayed().size(), 256u);
    service.ClearPlayed();
    EXPECT_EQ(service.GetPlayCount(), 0);
    EXPECT_TRUE(service.GetPlayed().empty());
}

}  // namespace
