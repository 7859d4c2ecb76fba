#pragma once
// Reads the game's sound clips: RIFF WAVE, 16-bit PCM, mono or stereo. Anything else, or a damaged file,
// is refused with the reason; the caller plays nothing for it.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace gw {

constexpr std::size_t kMaxSoundFileBytes = std::size_t{8} * 1024 * 1024;

struct SoundClip {
    int sampleRate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;  // interleaved
    double seconds() const {
        return sampleRate > 0 && channels > 0 ? static_cast<double>(samples.size()) / channels / sampleRate
                                              : 0;
    }
};

std::optional<SoundClip> ParseWav(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace gw
