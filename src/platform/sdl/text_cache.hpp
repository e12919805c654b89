#pragma once
// Textures of the texts on the display, one per line, in the text's own colour (a colour
// modulation at every draw would send each glyph pixel through the renderer's slowest path). A
// text's textures are kept while the text is drawn and remade only when its revision, its colour
// or the pixel size changes, so a counter set every frame to the same number costs nothing. A text
// hidden for a moment keeps them for some frames; a text taken off the display loses them at the
// end of the frame.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/display_object.hpp"
#include "engine/text_metrics.hpp"
#include "platform/sdl/font_cache.hpp"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace sdlfront {

struct RenderedLine {
    SDL_Texture* texture = nullptr;  // null for an empty line
    int width = 0, height = 0;       // texture pixels
};

struct RenderedText {
    std::vector<RenderedLine> lines;  // as engine::Text::lines()
    int fontAscent = 0;               // texture pixels from a line's top to its baseline
    double unitsPerPixel = 1;         // content units per texture pixel, before object scaling
};

class TextCache {
  public:
    TextCache(SDL_Renderer* renderer, std::shared_ptr<const engine::TextMetrics> metrics);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    const RenderedText& get(const engine::Text& text, double pixelsPerUnit);
    // Drops the textures of texts removed or gone, and of texts not asked for in the last few
    // calls: call once at the end of every frame drawn.
    void endFrame();
    size_t size() const { return entries_.size(); }

  private:
    // What a text's lines are drawn for: its revision, pixel size and colour.
    struct Version {
        std::uint32_t revision = 0;
        int pixelSize = 0;
        engine::Rgb colour;
        bool operator==(const Version&) const = default;
    };
    struct Entry {
        Version version;
        RenderedText image;
        bool used = false;
        int unusedFrames = 0;
        std::weak_ptr<const engine::DisplayObject> text;
    };
    static Version versionOf(const engine::Text& text, double pixelsPerUnit);
    void release(Entry& e);
    void render(const engine::Text& text, const Version& version, Entry& e);

    SDL_Renderer* renderer_;
    std::shared_ptr<const engine::TextMetrics> metrics_;
    FontCache fonts_;
    std::map<std::uint64_t, Entry> entries_;  // by the text's serial: addresses are reused
};

}  // namespace sdlfront
