/*
 * Builds the whole WAV image in memory, a 44-byte header and then the samples, and writes it in
 * one call; sizes come from the sample count, so nothing is patched afterwards.
 */
#include "wav_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

namespace assets {
namespace {

// WAV is little-endian whatever the host is, so bytes are laid out by hand.
void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}

// Low half first: 44100 (0xAC44) goes out as 44 AC 00 00.
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

}  // namespace

void writeWav(const std::filesystem::path& path, const std::vector<float>& samples,
              int sampleRate) {
    constexpr std::uint32_t kChannels = 1;
    constexpr std::uint32_t kBytesPerSample = 2;
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);

    std::string bytes = "RIFF";
    // Counts what follows this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data chunk's
    // header, then the samples.
    put32(bytes, 36 + dataBytes);
    bytes += "WAVEfmt ";
    put32(bytes, 16);
    put16(bytes, 1);  // PCM
    put16(bytes, kChannels);
    put32(bytes, rate);
    put32(bytes, rate * kChannels * kBytesPerSample);
    put16(bytes, kChannels * kBytesPerSample);
    put16(bytes, kBytesPerSample * 8);
    bytes += "data";
    put32(bytes, dataBytes);
    for (float s : samples) {
        // Clamping first keeps the result within -32767..32767, so the 16-bit cast cannot wrap.
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        put16(bytes, static_cast<std::uint32_t>(static_cast<std::int16_t>(v)) & 0xffff);
    }

    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes buffered bytes, so a late write failure still reaches the check below.
    if (file) file.close();
    if (!file)
        throw std::runtime_error("cannot write " + path.string() + ": " + std::strerror(errno));
}

}  // namespace assets
