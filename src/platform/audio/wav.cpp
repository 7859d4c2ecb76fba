/*
 * Walks a RIFF WAVE file held in memory chunk by chunk and turns its first data chunk into 16-bit
 * samples. The format chunk has to come before it, since it supplies the channels and rate
 * returned with the samples; chunks of other kinds are stepped over. Each refusal puts its reason
 * in error and returns nothing.
 */
#include "platform/audio/wav.h"

#include <cstring>

namespace gw {

namespace {
std::uint32_t U32(const std::uint8_t* p) {
    // Each byte is widened before its shift: as a plain int, a top byte of 128 or more shifted by
    // 24 would not fit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
}  // namespace

std::optional<SoundClip> ParseWav(std::span<const std::uint8_t> bytes, std::string& error) {
    if (bytes.size() > kMaxSoundFileBytes) {
        error = "larger than " + std::to_string(kMaxSoundFileBytes) + " bytes";
        return std::nullopt;
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAVE file";
        return std::nullopt;
    }
    SoundClip clip;
    bool haveFormat = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* chunk = bytes.data() + at;
        const std::size_t size = U32(chunk + 4);
        // The loop condition keeps at + 8 within the file, so this subtraction can't wrap below
        // zero.
        if (size > bytes.size() - at - 8) {
            error = "a chunk runs past the end of the file";
            return std::nullopt;
        }
        const std::uint8_t* body = chunk + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                error = "format chunk too short";
                return std::nullopt;
            }
            if (U16(body) != 1 || U16(body + 14) != 16) {
                error = "only 16-bit PCM is played";
                return std::nullopt;
            }
            clip.channels = U16(body + 2);
            clip.sampleRate = static_cast<int>(U32(body + 4));
            // A rate too big for int turns negative in the cast and fails the lower bound.
            if ((clip.channels != 1 && clip.channels != 2) || clip.sampleRate < 1000 ||
                clip.sampleRate > 192000) {
                error = "unusable channel count or sample rate";
                return std::nullopt;
            }
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat) {
                error = "sound data before its format";
                return std::nullopt;
            }
            // An odd last byte is dropped: 5 bytes give 2 samples, and 0 or 1 give none, which is
            // refused below.
            clip.samples.resize(size / 2);
            for (std::size_t i = 0; i < clip.samples.size(); ++i)
                clip.samples[i] = static_cast<std::int16_t>(U16(body + i * 2));
            if (clip.samples.empty()) {
                error = "no sound data";
                return std::nullopt;
            }
            return clip;
        }
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    error = haveFormat ? "no sound data" : "no format chunk";
    return std::nullopt;
}

}  // namespace gw
