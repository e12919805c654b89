#include "asset_output.hpp"

#include <stdexcept>
#include <string>
#include <system_error>

#include "images.hpp"
#include "png_writer.hpp"
#include "sounds.hpp"
#include "synth.hpp"
#include "wav_writer.hpp"

namespace assets {

std::filesystem::path imageFileName(std::string_view name, int scale) {
    // Appended piece by piece: GCC 12 at -O2 and above warns (-Wrestrict) about a copy it builds
    // itself for "@" + std::to_string(...), a false positive that stops a build with -Werror.
    std::string file(name);
    if (scale != 1) {
        file += '@';
        file += std::to_string(scale);
        file += 'x';
    }
    file += ".png";
    return file;
}

void writeAllAssets(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        const std::string reason = error ? error.message() : "not a folder";
        throw std::runtime_error("cannot create folder " + folder.string() + ": " + reason);
    }
    for (const ImageEntry& image : allImages()) {
        for (int scale : kScales) {
            writePng(folder / imageFileName(image.name, scale), render(image, scale));
        }
    }
    for (const SoundEntry& sound : allSounds()) {
        writeWav(folder / (std::string(sound.name) + ".wav"), sound.make(), kSampleRate);
    }
}

}  // namespace assets
