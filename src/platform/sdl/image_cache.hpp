#pragma once
// The textures of the asset images for one renderer. An image is asked for by its file name and
// a density; the variant ("@2x", "@4x") is chosen as the display configuration says, falling back
// to a smaller one that exists, and only that variant is ever read. A file that is not there or
// cannot be read draws as nothing and is logged once.
//
// Memory holds one texture per image and pixel size drawn, nothing more: a texture is read from
// its file straight at its size, a band of source rows at a time, so no decoded copy of the file
// is ever kept. The software renderer would stretch an image on every draw, which costs more than
// the rest of a frame together, so there an image drawn upright at another size than its file's
// gets a texture of exactly that size, and the file's own size is made only if something draws
// it so (turned, for one). A large size not drawn in a frame is dropped at its end; a small one
// after some frames without it, so that a button's two faces are not made again at every press.

#include <SDL_stdinc.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace sdlfront {

class ImageCache {
    struct Entry;

  public:
    // A known image file; null when it is not there. Owned by the cache.
    class Picture {
      public:
        explicit operator bool() const { return entry_ != nullptr; }
        // The same for every use of one file for as long as the cache lives.
        const void* id() const { return entry_; }

      private:
        friend class ImageCache;
        Entry* entry_ = nullptr;
    };

    // software: the renderer is SDL's software one, which stretches an image on every draw.
    ImageCache(SDL_Renderer* renderer, std::string assetDir, bool software);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The pixel format of the surface the software renderer draws on: opaque images are kept in
    // it, so that drawing them is a plain copy rather than a conversion of every pixel.
    void setTargetFormat(Uint32 format) { targetFormat_ = format; }

    // Finds the file; reads nothing yet.
    Picture get(const std::string& file, double pixelsPerUnit);
    // The picture at the file's own size, which it sets width and height to; null if it cannot
    // be read.
    SDL_Texture* texture(Picture p, int& width, int& height);
    // The picture to draw unrotated at exactly width x height pixels; null if it cannot be read.
    SDL_Texture* atSize(Picture p, int width, int height);
    // Whether every pixel of the picture at that size is opaque (then it may be drawn without
    // blending). For a file with an alpha channel, known once a texture of that size has been
    // asked for; false before.
    bool opaque(Picture p, int width, int height) const;
    // The same as far as the file's header tells (a file without alpha); reads nothing more.
    bool opaqueByHeader(Picture p);

    // For the first frame of a new screen: reads an opaque picture drawn upright at width x
    // height, with its top left at (to.x, to.y) of target, straight into the part of target
    // inside clip, and makes its texture later (makeDeferred), as reading it into a texture and
    // copying that would take longer than the rest of the frame. Once per picture and size:
    // false, having drawn nothing, when it is held at that size or was drawn so before; then
    // draw it as usual.
    bool drawStraight(Picture p, const SDL_Rect& to, SDL_Surface* target, const SDL_Rect& clip);
    // Makes the texture of one picture the last frame finished drew straight, for the frames to
    // come: call when there is time. False when there was none to make.
    bool makeDeferred();
    // Drops the sizes not drawn lately: call once at the end of every frame drawn.
    void endFrame();

    // Whether drawing the picture at this size would first read a large texture from its file (a
    // full-screen background, on a new screen).
    bool readsLarge(Picture p, int width, int height) const;
    // Textures held, for tests.
    size_t textureCount() const;

  private:
    struct Sized {
        SDL_Texture* texture = nullptr;
        bool used = true;
        int unusedFrames = 0;
        bool opaque = false;
    };
    struct Entry {
        std::string path;
        bool known = false, failed = false;  // known: the size below has been read
        int width = 0, height = 0;
        bool opaque = false;  // by the header: at every size
        std::map<std::pair<int, int>, Sized> sizes;
        std::set<std::pair<int, int>> straight;  // sizes drawn straight into a target once
    };
    // One picture at one size.
    struct AtSize {
        Entry* entry = nullptr;
        int width = 0, height = 0;
    };
    bool readHeader(Entry& e);
    SDL_Texture* make(Entry& e, int width, int height, bool& opaque);

    SDL_Renderer* renderer_;
    std::string dir_;
    bool software_;
    Uint32 targetFormat_ = 0;
    std::map<std::string, Entry> byPath_;        // an entry that failed is reported once
    std::map<std::string, std::string> chosen_;  // file + density tier -> path
    std::vector<AtSize> drawnStraight_;          // in the frame being drawn
    std::vector<AtSize> deferred_;               // in the last frame finished, texture not made yet
};

}  // namespace sdlfront
