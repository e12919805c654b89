#pragma once
// SDL_ttf fonts by file and pixel size, opened on first use. A font that cannot be opened is
// reported once on stderr; its texts are then not drawn.

#include <map>
#include <set>
#include <string>
#include <utility>

typedef struct _TTF_Font TTF_Font;

namespace sdlfront {

class FontCache {
  public:
    FontCache() = default;
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // pixelSize is the em in pixels. Null when the file cannot be opened. Owned by the cache.
    TTF_Font* get(const std::string& file, int pixelSize);

  private:
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    std::set<std::string> failed_;  // files already reported
};

}  // namespace sdlfront
