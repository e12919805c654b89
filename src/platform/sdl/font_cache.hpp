#pragma once
// SDL_ttf fonts by file and pixel size, opened on first use. A font that cannot be opened is
// reported once on stderr; its texts are then not drawn.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace sdlfront {

class FontCache {
  public:
    FontCache();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // pixelSize is the em in pixels. Null when the file cannot be opened. Owned by the cache.
    TTF_Font* get(const std::string& file, int pixelSize);

  private:
    // A font file mapped into memory, once for all its sizes: glyphs are read from there, not
    // sought and read through the file one by one.
    struct Mapped;
    const Mapped* mapped(const std::string& file);

    std::map<std::string, std::unique_ptr<Mapped>> files_;  // null: read through the file
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> failed_;  // files already reported
};

}  // namespace sdlfront
