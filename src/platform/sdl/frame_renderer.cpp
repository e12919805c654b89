#include "platform/sdl/frame_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/sdl/translucent_fill.hpp"

namespace sdlfront {

namespace {
constexpr double kDegrees = 180.0 / std::numbers::pi;
constexpr engine::Rgb kUntinted{255, 255, 255};

Uint8 alphaByte(double alpha) {
    return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}
Uint8 channel(int v) {
    return static_cast<Uint8>(std::clamp(v, 0, 255));
}
}  // namespace

FrameRenderer::Affine FrameRenderer::Affine::then(double x, double y, double degrees, double sx,
                                                  double sy) const {
    double r = degrees / kDegrees;
    double cs = std::cos(r), sn = std::sin(r);
    // The local step maps (u, v) to (x + cs*sx*u - sn*sy*v, y + sn*sx*u + cs*sy*v).
    double na = cs * sx, nb = sn * sx, nc = -sn * sy, nd = cs * sy;
    Affine out;
    out.a = a * na + c * nb;
    out.b = b * na + d * nb;
    out.c = a * nc + c * nd;
    out.d = b * nc + d * nd;
    out.tx = a * x + c * y + tx;
    out.ty = b * x + d * y + ty;
    return out;
}

void FrameRenderer::Affine::apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
}

FrameRenderer::FrameRenderer(SDL_Renderer* renderer, std::string assetDir,
                             std::shared_ptr<const engine::TextMetrics> metrics)
    : renderer_(renderer),
      images_(renderer, std::move(assetDir)),
      texts_(renderer, metrics),
      metrics_(std::move(metrics)) {
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) {
        Uint32 px = 0xffffffffu;
        SDL_UpdateTexture(white_, nullptr, &px, 4);
    }
}

FrameRenderer::~FrameRenderer() {
    if (white_) SDL_DestroyTexture(white_);
}

void FrameRenderer::begin(const Viewport& viewport) {
    viewport_ = viewport;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const PixelRect& v = viewport.visible();
    SDL_Rect clip{v.x, v.y, v.w, v.h};
    SDL_RenderSetClipRect(renderer_, &clip);
}

void FrameRenderer::draw(const engine::Group& root) {
    Affine base;
    base.a = base.d = viewport_.scale();
    base.tx = viewport_.toPixelX(0);
    base.ty = viewport_.toPixelY(0);
    drawObject(root, base, 1.0);
}

void FrameRenderer::finish() {
    texts_.endFrame();
    images_.endFrame();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

FrameRenderer::Quad FrameRenderer::ownBox(const engine::DisplayObject& o) {
    double w = o.width(), h = o.height();
    return {-o.anchorX() * w, -o.anchorY() * h, w, h};
}

void FrameRenderer::drawObject(const engine::DisplayObject& o, const Affine& parent, double alpha) {
    if (o.removed() || o.opacity() <= 0) return;
    alpha *= std::min(1.0, o.opacity());
    Affine m = parent.then(o.x(), o.y(), o.rotation(), o.xScale(), o.yScale());
    switch (o.kind()) {
        case engine::Kind::Group:
            for (const auto& member : static_cast<const engine::Group&>(o).members()) {
                drawObject(*member, m, alpha);
            }
            break;
        case engine::Kind::Image:
            drawImage(static_cast<const engine::Image&>(o).file(), m, ownBox(o), o.tint(), alpha);
            break;
        case engine::Kind::Rect:
            drawRect(m, ownBox(o), o.tint(), alpha);
            break;
        case engine::Kind::Text:
            drawText(static_cast<const engine::Text&>(o), m, alpha);
            break;
        case engine::Kind::Button: {
            const auto& b = static_cast<const engine::Button&>(o);
            Quad box = ownBox(o);
            if (!b.face().empty()) drawImage(b.face(), m, box, o.tint(), alpha);
            if (const engine::Text* label = b.label()) {
                double cx = box.left + box.width / 2, cy = box.top + box.height / 2;
                drawText(*label, m.then(cx, cy, 0, 1, 1), alpha);
            }
            break;
        }
    }
}

void FrameRenderer::drawImage(const std::string& file, const Affine& m, const Quad& q,
                              engine::Rgb tint, double alpha) {
    ImageCache::Picture pic = images_.get(file, viewport_.scale());
    Placed at;
    if (!pic || !place(m, q, at)) return;
    SDL_Texture* tex =
        at.upright ? images_.atSize(pic, at.rect.w, at.rect.h) : images_.texture(pic);
    blit(tex, at, tint, alpha, images_.opaque(pic));
}

void FrameRenderer::drawRect(const Affine& m, const Quad& q, engine::Rgb fill, double alpha) {
    Placed at;
    if (!place(m, q, at)) return;
    if (!at.upright) {
        blit(white_, at, fill, alpha, true);
        return;
    }
    if (alpha < 1 && target_) {
        SDL_RenderFlush(renderer_);  // what is queued goes beneath
        const PixelRect& v = viewport_.visible();
        if (fillTranslucent(target_, at.rect, {v.x, v.y, v.w, v.h}, fill, alphaByte(alpha))) return;
    }
    // A plain fill is much cheaper than stretching a texture on the software renderer.
    SDL_SetRenderDrawBlendMode(renderer_, alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, channel(fill.r), channel(fill.g), channel(fill.b),
                           alphaByte(alpha));
    SDL_RenderFillRect(renderer_, &at.rect);
}

void FrameRenderer::drawText(const engine::Text& t, const Affine& m, double alpha) {
    const RenderedText& img = texts_.get(t, viewport_.scale());
    const auto& lines = t.lines();
    Quad box = ownBox(t);
    double ascent = metrics_->ascent(t.style().font, t.style().size);
    // Unscaled and upright, a line is drawn pixel for pixel: the font's whole-pixel size differs
    // from the exact one by less than a pixel, and stretching would only blur it.
    bool plain = std::abs(m.a - viewport_.scale()) < 1e-9 &&
                 std::abs(m.d - viewport_.scale()) < 1e-9 && std::abs(m.b) < 1e-9 &&
                 std::abs(m.c) < 1e-9;
    double upp = plain ? 1 / viewport_.scale() : img.unitsPerPixel;
    for (size_t i = 0; i < lines.size() && i < img.lines.size(); ++i) {
        const RenderedLine& r = img.lines[i];
        if (!r.texture) continue;
        // The layout's measured width places the line, so it sits where the layout says.
        double left = box.left + (box.width - lines[i].width) / 2;
        double baseline = box.top + static_cast<double>(i) * t.lineHeight() + ascent;
        Quad q{left, baseline - img.fontAscent * upp, r.width * upp, r.height * upp};
        Placed at;
        if (place(m, q, at)) blit(r.texture, at, kUntinted, alpha, false);  // drawn in its colour
    }
}

bool FrameRenderer::place(const Affine& m, const Quad& q, Placed& out) {
    double sx = std::hypot(m.a, m.b);
    if (sx <= 0) return false;
    double sy = (m.a * m.d - m.b * m.c) / sx;
    out.flip = sy < 0;
    sy = std::abs(sy);
    double pw = q.width * sx, ph = q.height * sy;
    if (pw <= 0 || ph <= 0) return false;
    double cx, cy;
    m.apply(q.left + q.width / 2, q.top + q.height / 2, cx, cy);
    out.angle = std::atan2(m.b, m.a) * kDegrees;
    out.upright = !out.flip && std::abs(out.angle) < 1e-6;
    if (out.upright) {
        // Whole pixels, and a size rounded once, so that an image drawn at its own pixel size is
        // copied, not resampled.
        out.rect = {static_cast<int>(std::lround(cx - pw / 2)),
                    static_cast<int>(std::lround(cy - ph / 2)), static_cast<int>(std::lround(pw)),
                    static_cast<int>(std::lround(ph))};
        return out.rect.w > 0 && out.rect.h > 0;
    }
    out.turned = {static_cast<float>(cx - pw / 2), static_cast<float>(cy - ph / 2),
                  static_cast<float>(pw), static_cast<float>(ph)};
    return true;
}

void FrameRenderer::blit(SDL_Texture* tex, const Placed& at, engine::Rgb tint, double alpha,
                         bool opaque) {
    if (!tex) return;
    SDL_SetTextureColorMod(tex, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(tex, alphaByte(alpha));
    SDL_SetTextureBlendMode(tex, opaque && alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (at.upright) {
        SDL_RenderCopy(renderer_, tex, nullptr, &at.rect);
    } else {
        SDL_RenderCopyExF(renderer_, tex, nullptr, &at.turned, at.angle, nullptr,
                          at.flip ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    }
}

}  // namespace sdlfront
