#pragma once
// Reads a 16-bit PCM WAV file into an audio clip (samples, rate, channels, length).

#include <filesystem>
#include <string>

#include "engine/Audio.h"

namespace content {

bool LoadWav(const std::filesystem::path& file, engine::AudioClip& clip, std::string* error);

}  // namespace content
