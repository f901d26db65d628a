/*
 * Walks the chunks of a RIFF/WAVE file, remembers the format from "fmt " and fills the clip from
 * the first "data" chunk, skipping other chunks. The format has to come before the data. Every
 * check precedes the first write to the clip, so a refused file leaves it unchanged.
 */
#include "content/WavFile.h"

#include <cstring>
#include <optional>
#include <vector>

#include "engine/AtomicFile.h"

namespace content {

namespace {
// Little-endian: 44 AC 00 00 in hex gives 44100. The top byte is widened first, because shifting
// 128 or more by 24 would overflow an int.
uint32_t U32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t U16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool LoadWav(const std::filesystem::path& file, engine::AudioClip& clip, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = file.string() + ": " + why;
        return false;
    };
    std::string why;
    const std::optional<std::string> bytes = engine::ReadWholeFile(file, engine::MaxContentBytes, &why);
    if (!bytes) return fail(why);
    const std::vector<unsigned char> data(bytes->begin(), bytes->end());
    // The length is tested first so that the comparisons stay inside the data.
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(data.data() + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");
    int channels = 0, rate = 0, bits = 0;
    bool haveFormat = false;
    size_t pos = 12;
    while (pos + 8 <= data.size()) {
        const uint32_t size = U32(&data[pos + 4]);
        const size_t body = pos + 8;
        if (body + size > data.size()) return fail("a chunk runs past the end of the file");
        if (std::memcmp(&data[pos], "fmt ", 4) == 0 && size >= 16) {
            if (U16(&data[body]) != 1) return fail("only PCM WAV files are supported");
            channels = U16(&data[body + 2]);
            // A rate too large for int turns negative here and is refused by the rate check below.
            rate = static_cast<int>(U32(&data[body + 4]));
            bits = U16(&data[body + 14]);
            haveFormat = true;
        } else if (std::memcmp(&data[pos], "data", 4) == 0) {
            if (!haveFormat) return fail("the data comes before its format");
            if (bits != 16 || channels < 1 || channels > 2 || rate <= 0)
                return fail("expected 16-bit mono or stereo samples");
            const size_t count = size / 2;
            clip.Samples.resize(count);
            // The cast restores the sign: bytes FF FF read as 65535 and become -1.
            for (size_t i = 0; i < count; ++i)
                clip.Samples[i] = static_cast<int16_t>(U16(&data[body + 2 * i]));
            clip.SampleRate = rate;
            clip.Channels = channels;
            // Samples of all channels are counted together: 88200 stereo samples are 44100 frames,
            // one second at 44100 Hz.
            clip.Length = static_cast<float>(count / static_cast<size_t>(channels)) / static_cast<float>(rate);
            clip.Path = file.string();
            clip.Name = file.stem().string();
            return true;
        }
        // Chunks are padded to even length: one of 5 bytes at 12 puts the next at 26.
        pos = body + size + (size & 1);
    }
    return fail("no sample data");
}

}  // namespace content
