#pragma once
// The textures of the asset images, loaded on first use for one renderer. An image is asked for by
// its file name and a density; the variant ("@2x", "@4x") is chosen as the display configuration
// says, falling back to a smaller one that exists. A file that is not there draws as nothing and
// is reported once on stderr.

#include <map>
#include <string>

struct SDL_Renderer;
struct SDL_Texture;

namespace sdlfront {

// A loaded image. An opaque one may be drawn without blending while its object is fully opaque.
struct Picture {
    SDL_Texture* texture = nullptr;  // null: nothing to draw
    bool opaque = false;
};

class ImageCache {
public:
    ImageCache(SDL_Renderer* renderer, std::string assetDir);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The texture is owned by the cache and null when the image cannot be had.
    Picture get(const std::string& file, double pixelsPerUnit);

private:
    Picture load(const std::string& path, const std::string& file);
    SDL_Renderer* renderer_;
    std::string dir_;
    std::map<std::string, Picture> byPath_;  // null for what failed, so it fails once
    std::map<std::string, std::string> chosen_;   // file + density tier -> path
};

}  // namespace sdlfront
