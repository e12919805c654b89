#include "platform/sdl/font_cache.hpp"

#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "engine/log.hpp"

namespace sdlfront {

struct FontCache::Mapped {
    void* data = MAP_FAILED;
    size_t size = 0;
    ~Mapped() {
        if (data != MAP_FAILED) munmap(data, size);
    }
};

FontCache::FontCache() = default;

FontCache::~FontCache() {
    // Before the files they read from are unmapped.
    for (auto& [key, font] : fonts_) {
        if (font) TTF_CloseFont(font);
    }
}

const FontCache::Mapped* FontCache::mapped(const std::string& file) {
    auto it = files_.find(file);
    if (it != files_.end()) return it->second.get();
    auto map = std::make_unique<Mapped>();
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        st.st_size <= INT_MAX) {
        map->size = static_cast<size_t>(st.st_size);
        map->data = mmap(nullptr, map->size, PROT_READ, MAP_PRIVATE, fd, 0);
    }
    if (fd >= 0) close(fd);
    // Whatever cannot be mapped is opened as a file, which tells why it cannot be read.
    if (map->data == MAP_FAILED) map.reset();
    return files_.emplace(file, std::move(map)).first->second.get();
}

TTF_Font* FontCache::get(const std::string& file, int pixelSize) {
    auto key = std::make_pair(file, pixelSize);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // 72 dpi: points are pixels.
    TTF_Font* font = nullptr;
    if (const Mapped* m = mapped(file)) {
        SDL_RWops* rw = SDL_RWFromConstMem(m->data, static_cast<int>(m->size));
        font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
    } else {
        font = TTF_OpenFont(file.c_str(), pixelSize);
    }
    if (font) {
        // Light hinting keeps the advances close to the unhinted widths the layout was made with.
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    } else if (failed_.insert(file).second) {
        engine::logLine(std::string("cannot open the font ") + file + ": " + TTF_GetError() +
                        "; its texts are not drawn");
    }
    fonts_.emplace(key, font);
    return font;
}

}  // namespace sdlfront
