#include "platform/sdl/software_canvas.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <stdexcept>

#include "app/saved_file.hpp"

namespace sdlfront {

SoftwareCanvas::SoftwareCanvas(int width, int height, std::string assetDir,
                               std::shared_ptr<const engine::TextMetrics> metrics)
    : width_(width), height_(height) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_)
        throw std::runtime_error(std::string("cannot make a surface: ") + SDL_GetError());
    sdlRenderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!sdlRenderer_) {
        SDL_FreeSurface(surface_);
        throw std::runtime_error(std::string("cannot make a software renderer: ") + SDL_GetError());
    }
    renderer_ =
        std::make_unique<FrameRenderer>(sdlRenderer_, std::move(assetDir), std::move(metrics));
    renderer_->setSoftwareTarget(surface_);
}

SoftwareCanvas::~SoftwareCanvas() {
    renderer_.reset();  // its textures belong to the renderer
    SDL_DestroyRenderer(sdlRenderer_);
    SDL_FreeSurface(surface_);
}

void SoftwareCanvas::render(const engine::Group& root, const engine::Screen& screen) {
    renderer_->begin(Viewport::fit(screen, width_, height_));
    renderer_->draw(root);
    renderer_->finish();
    SDL_RenderPresent(sdlRenderer_);
}

engine::Rgb SoftwareCanvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0};
    SDL_RenderFlush(sdlRenderer_);
    auto* row =
        static_cast<const Uint8*>(surface_->pixels) + static_cast<size_t>(y) * surface_->pitch;
    Uint32 px = *reinterpret_cast<const Uint32*>(row + x * 4);
    Uint8 r, g, b;
    SDL_GetRGB(px, surface_->format, &r, &g, &b);
    return {r, g, b};
}

namespace {
// An SDL stream into memory, so the whole PNG is made before a byte of the file is written.
struct MemoryStream {
    std::string bytes;
    size_t at = 0;

    static MemoryStream& of(SDL_RWops* rw) {
        return *static_cast<MemoryStream*>(rw->hidden.unknown.data1);
    }
    static Sint64 size(SDL_RWops* rw) { return static_cast<Sint64>(of(rw).bytes.size()); }
    static Sint64 seek(SDL_RWops* rw, Sint64 offset, int whence) {
        MemoryStream& m = of(rw);
        Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(m.at)
                                              : static_cast<Sint64>(m.bytes.size());
        if (base + offset < 0) return SDL_SetError("seek before the start");
        m.at = static_cast<size_t>(base + offset);
        return static_cast<Sint64>(m.at);
    }
    static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
    static size_t write(SDL_RWops* rw, const void* data, size_t size, size_t count) {
        MemoryStream& m = of(rw);
        const size_t n = size * count;
        if (m.bytes.size() < m.at + n) m.bytes.resize(m.at + n);
        std::memcpy(m.bytes.data() + m.at, data, n);
        m.at += n;
        return count;
    }
    static int close(SDL_RWops*) { return 0; }
};
}  // namespace

bool SoftwareCanvas::savePng(const std::string& file, std::string& why) const {
    SDL_RenderFlush(sdlRenderer_);
    MemoryStream png;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        why = std::string("cannot make the picture: ") + SDL_GetError();
        return false;
    }
    rw->size = MemoryStream::size;
    rw->seek = MemoryStream::seek;
    rw->read = MemoryStream::read;
    rw->write = MemoryStream::write;
    rw->close = MemoryStream::close;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &png;
    const int made = IMG_SavePNG_RW(surface_, rw, 0);
    SDL_FreeRW(rw);
    if (made != 0) {
        why = "cannot make the picture for " + file + ": " + IMG_GetError();
        return false;
    }
    why = app::writeWholeFile(file, png.bytes);
    return why.empty();
}

}  // namespace sdlfront
