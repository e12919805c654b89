#include "platform/sdl/frame_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sdlfront {

namespace {
constexpr double kDegrees = 180.0 / std::numbers::pi;

Uint8 alphaByte(double alpha) {
    return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}
Uint8 channel(int v) { return static_cast<Uint8>(std::clamp(v, 0, 255)); }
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
        case engine::Kind::Group: {
            for (const auto& member : static_cast<const engine::Group&>(o).members()) {
                drawObject(*member, m, alpha);
            }
            break;
        }
        case engine::Kind::Image: {
            const auto& img = static_cast<const engine::Image&>(o);
            Picture pic = images_.get(img.file(), viewport_.scale());
            drawTexture(pic.texture, pic.opaque, m, ownBox(o), o.tint(), alpha);
            break;
        }
        case engine::Kind::Rect:
            drawTexture(white_, true, m, ownBox(o), o.tint(), alpha);
            break;
        case engine::Kind::Text:
            drawText(static_cast<const engine::Text&>(o), m, alpha);
            break;
        case engine::Kind::Button: {
            const auto& b = static_cast<const engine::Button&>(o);
            Quad box = ownBox(o);
            if (!b.face().empty()) {
                Picture pic = images_.get(b.face(), viewport_.scale());
                drawTexture(pic.texture, pic.opaque, m, box, o.tint(), alpha);
            }
            if (const engine::Text* label = b.label()) {
                double cx = box.left + box.width / 2, cy = box.top + box.height / 2;
                drawText(*label, m.then(cx, cy, 0, 1, 1), alpha);
            }
            break;
        }
    }
}

void FrameRenderer::drawText(const engine::Text& t, const Affine& m, double alpha) {
    const RenderedText& img = texts_.get(t, viewport_.scale());
    const auto& lines = t.lines();
    Quad box = ownBox(t);
    double ascent = metrics_->ascent(t.style().font, t.style().size);
    double upp = img.unitsPerPixel;
    for (size_t i = 0; i < lines.size() && i < img.lines.size(); ++i) {
        const RenderedLine& r = img.lines[i];
        if (!r.texture) continue;
        // The layout's measured width places the line, so it sits where the layout says.
        double left = box.left + (box.width - lines[i].width) / 2;
        double baseline = box.top + static_cast<double>(i) * t.lineHeight() + ascent;
        Quad q{left, baseline - img.fontAscent * upp, r.width * upp, r.height * upp};
        drawTexture(r.texture, false, m, q, t.tint(), alpha);
    }
}

void FrameRenderer::drawTexture(SDL_Texture* tex, bool opaque, const Affine& m, const Quad& q,
                                engine::Rgb tint, double alpha) {
    if (!tex) return;
    double sx = std::hypot(m.a, m.b);
    if (sx <= 0) return;
    double sy = (m.a * m.d - m.b * m.c) / sx;
    bool flip = sy < 0;
    sy = std::abs(sy);
    double pw = q.width * sx, ph = q.height * sy;
    if (pw <= 0 || ph <= 0) return;
    double cx, cy;
    m.apply(q.left + q.width / 2, q.top + q.height / 2, cx, cy);
    double angle = std::atan2(m.b, m.a) * kDegrees;

    SDL_SetTextureColorMod(tex, channel(tint.r), channel(tint.g), channel(tint.b));
    SDL_SetTextureAlphaMod(tex, alphaByte(alpha));
    SDL_SetTextureBlendMode(tex, opaque && alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (!flip && std::abs(angle) < 1e-6) {
        // Unrotated: whole pixels, so images stay sharp and neighbours meet without seams.
        double x0 = std::round(cx - pw / 2), y0 = std::round(cy - ph / 2);
        double x1 = std::round(cx + pw / 2), y1 = std::round(cy + ph / 2);
        if (x1 <= x0 || y1 <= y0) return;
        SDL_Rect dst{static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                     static_cast<int>(y1 - y0)};
        if (tex == white_) {
            // A plain fill is much cheaper than stretching a texture on the software renderer.
            SDL_SetRenderDrawBlendMode(renderer_, alpha >= 1 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, channel(tint.r), channel(tint.g), channel(tint.b),
                                   alphaByte(alpha));
            SDL_RenderFillRect(renderer_, &dst);
        } else {
            SDL_RenderCopy(renderer_, tex, nullptr, &dst);
        }
        return;
    }
    SDL_FRect dst{static_cast<float>(cx - pw / 2), static_cast<float>(cy - ph / 2),
                  static_cast<float>(pw), static_cast<float>(ph)};
    SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, angle, nullptr,
                      flip ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
}

}  // namespace sdlfront
