#pragma once
// The textures of the asset images, loaded on first use for one renderer. An image is asked for by
// its file name and a density; the variant ("@2x", "@4x") is chosen as the display configuration
// says, falling back to a smaller one that exists. A file that is not there draws as nothing and
// is reported once on stderr.
//
// The software renderer stretches an image on every draw, which costs more than the rest of a
// frame together; for it the cache keeps a copy of each image at each pixel size it is drawn at,
// made once and dropped when a frame no longer uses it.

#include <map>
#include <string>
#include <utility>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace sdlfront {

class ImageCache {
    struct Entry;

  public:
    // A loaded image; null when the image cannot be had. Owned by the cache.
    class Picture {
      public:
        explicit operator bool() const { return entry_ != nullptr; }

      private:
        friend class ImageCache;
        Entry* entry_ = nullptr;
    };

    ImageCache(SDL_Renderer* renderer, std::string assetDir);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    Picture get(const std::string& file, double pixelsPerUnit);
    SDL_Texture* texture(Picture p) const;
    // The picture to draw unrotated at exactly width x height pixels.
    SDL_Texture* atSize(Picture p, int width, int height);
    // An opaque image may be drawn without blending while its object is fully opaque.
    bool opaque(Picture p) const;
    // Drops the sized copies that were not drawn since the last call: call once per frame.
    void endFrame();

  private:
    struct Sized {
        SDL_Texture* texture = nullptr;
        bool used = true;
    };
    struct Entry {
        SDL_Surface* source = nullptr;  // kept for sized copies, software renderer only
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        bool opaque = false;
        std::map<std::pair<int, int>, Sized> sized;
    };
    bool load(const std::string& path, const std::string& file, Entry& e);

    SDL_Renderer* renderer_;
    std::string dir_;
    bool software_ = false;
    std::map<std::string, Entry> byPath_;        // an entry without texture: failed, reported once
    std::map<std::string, std::string> chosen_;  // file + density tier -> path
};

}  // namespace sdlfront
