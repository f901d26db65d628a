// The sound device and the game's clips.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/sdl/Backend.h"
#include "engine/sdl/Mixer_internal.h"

using namespace engine;

namespace {

// Checks the sound path from the shipped files up to the opened device. A small RIFF reader loads
// the clips and the first test measures their length, level and edges without SDL; the other tests
// open a backend or a bare mixer under a driver chosen through SDL_AUDIODRIVER, so that variable
// is set before anything is opened. Stderr is captured around the calls because the number of
// lines printed is part of the result. The play count sits in the service behind Audio(), which is
// shared, so the test that reads it clears it before and after.
const std::string SoundFolder = std::string(HEXHIVE_SOURCE_DIR) + "/content/sounds/";

struct Wav {
    int Channels = 0, Rate = 0, Bits = 0, Format = 0;
    std::vector<int16_t> Samples;
};

// A file that can't be opened reads as zero bytes and so gives nullopt. A RIFF file lacking a "fmt
// " or a complete "data" chunk still returns a value, with the fields at zero or Samples empty.
std::optional<Wav> ReadWav(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return std::nullopt;
    // Copied with memcpy because the offset may not be aligned for the type. The bytes are taken
    // in the host's order, which matches RIFF on little-endian machines.
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, bytes.data() + at, 2); return v; };
    Wav wav;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = u32(at + 4);
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            wav.Format = u16(at + 8);
            wav.Channels = u16(at + 10);
            wav.Rate = static_cast<int>(u32(at + 12));
            wav.Bits = u16(at + 22);
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0 && at + 8 + size <= bytes.size()) {
            // The bytes are taken as 16-bit samples whatever Bits says; an odd last byte is
            // dropped, so a size of 5 gives 2 samples.
            wav.Samples.resize(size / 2);
            std::memcpy(wav.Samples.data(), bytes.data() + at + 8, wav.Samples.size() * 2);
        }
        // RIFF pads chunks to an even length without counting the pad in the size: a size of 5
        // moves on by 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return wav;
}

// Sets (or with no value, removes) an environment variable for one test and puts it back after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : _name(name) {
        // Copied into a string before the change, since setenv may invalidate what getenv
        // returned.
        if (const char* old = std::getenv(name)) _old = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (_old)
            setenv(_name, _old->c_str(), 1);
        else
            unsetenv(_name);
    }

private:
    // Only the pointer is kept, so the name must outlive this object; string literals do.
    const char* _name;
    std::optional<std::string> _old;
};

// 2205 samples at 22050 a second are 0.1 s, or 44 cycles of 440 Hz, peaking near a quarter of full
// scale.
AudioClip ToneClip() {
    AudioClip clip;
    clip.Name = "Tone";
    clip.SampleRate = 22050;
    for (int i = 0; i < 2205; ++i)
        clip.Samples.push_back(static_cast<int16_t>(8000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / 22050.0)));
    return clip;
}

TEST(SoundClipsTest, ShippedClipsAreShortCleanMonoPcm) {
    for (const char* name : {"OpenHex", "Upgrade", "NewBuild"}) {
        const std::optional<Wav> wav = ReadWav(SoundFolder + name + ".wav");
        ASSERT_TRUE(wav.has_value()) << name;
        EXPECT_EQ(wav->Format, 1) << name;  // PCM
        EXPECT_EQ(wav->Channels, 1) << name;
        EXPECT_EQ(wav->Bits, 16) << name;
        EXPECT_EQ(wav->Rate, 44100) << name;
        const double seconds = static_cast<double>(wav->Samples.size()) / wav->Rate;
        EXPECT_GT(seconds, 0.15) << name;
        EXPECT_LT(seconds, 1.0) << name;
        int peak = 0;
        double sum = 0;
        for (int16_t s : wav->Samples) {
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            sum += s;
        }
        // Loud enough to hear, with headroom when several overlap; no offset; no click at either end.
        EXPECT_GT(peak, 32767 * 3 / 10) << name;
        // Integer arithmetic puts the allowed peak between 9830 and 29490, both excluded.
        EXPECT_LT(peak, 32767 * 9 / 10) << name;
        EXPECT_LT(std::abs(sum / static_cast<double>(wav->Samples.size())), 200.0) << name;
        EXPECT_LT(std::abs(wav->Samples.front()), 330) << name;
        EXPECT_LT(std::abs(wav->Samples.back()), 330) << name;
    }
}

TEST(AudioBackendTest, WithoutASoundDeviceTheGamePlaysSilentlyAfterOneMessage) {
    // A driver name SDL doesn't know makes opening fail even on a machine with a sound card.
    ScopedEnv driver("SDL_AUDIODRIVER", "hexhive-no-such-device");
    sdl::Backend backend;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(backend.OpenAudio());
    const std::string said = testing::internal::GetCapturedStderr();
    // Failing to find a device still leaves the audio open, in its silent state, which is why
    // OpenAudio returns false here while IsAudioOpen is true.
    EXPECT_TRUE(backend.IsAudioOpen());
    EXPECT_TRUE(backend.IsAudioSilent());
    EXPECT_NE(said.find("no sound device"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    // Playing goes on without a sound and without a crash; the service still counts the requests.
    const AudioClip clip = ToneClip();
    Audio().ClearPlayed();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; ++i) Audio().PlayOneShot(clip);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Audio().GetPlayCount(), 5);
    backend.Close();
    Audio().ClearPlayed();
}

TEST(AudioBackendTest, TheMachinesOwnDeviceOpensOrFailsWithOneLineOnly) {
    // Where there is no sound card the system's sound libraries have much to say; only the game's
    // own line may reach the player. Where there is one, nothing is said.
    ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    // The null value above removes the variable, so a driver set in the shell can't decide the
    // outcome.
    sdl::Backend backend;
    testing::internal::CaptureStderr();
    const bool real = backend.OpenAudio();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), real ? 0 : 1) << said;
    EXPECT_EQ(backend.IsAudioSilent(), !real);
    backend.Close();
}

TEST(AudioBackendTest, MixerPlaysClipsFromSamplesAndFromFiles) {
    // SDL's dummy driver accepts sound and plays it nowhere, so the mixer opens without a card.
    ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    sdl::Mixer mixer;
    std::string message;
    ASSERT_TRUE(mixer.Open(&message)) << message;
    const AudioClip tone = ToneClip();
    AudioClip file;
    file.Path = SoundFolder + "OpenHex.wav";
    AudioClip missing;
    missing.Path = SoundFolder + "NoSuchClip.wav";
    EXPECT_TRUE(mixer.Play(tone));
    EXPECT_TRUE(mixer.Play(file));
    // Many at once: every one gets a channel up to the mixer's limit.
    int started = 0;
    // Play's true counts as 1. With the two clips started just before, this makes 42 plays in a
    // row.
    for (int i = 0; i < 40; ++i) started += mixer.Play(file);
    EXPECT_EQ(started, 40);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(mixer.Play(missing));
    EXPECT_FALSE(mixer.Play(missing));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;  // reported once, not per play
    mixer.Close();
    EXPECT_FALSE(mixer.Play(tone));
}

}  // namespace
