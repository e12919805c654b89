#include "platform/sdl/frame_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/usable_threads.hpp"

namespace sdlfront {

namespace {
constexpr double kDegrees = 180.0 / std::numbers::pi;

Uint8 alphaByte(double alpha) {
    return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}
Uint8 channel(int v) {
    return static_cast<Uint8>(std::clamp(v, 0, 255));
}
bool inside(const SDL_Rect& outer, const PixelRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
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
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    layerCaching_ = software_ && (info.flags & SDL_RENDERER_TARGETTEXTURE);
    white_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    if (white_) {
        Uint32 px = 0xffffffffu;
        SDL_UpdateTexture(white_, nullptr, &px, 4);
    }
}

FrameRenderer::~FrameRenderer() {
    releaseLayer();
    if (band_) SDL_DestroyTexture(band_);
    if (white_) SDL_DestroyTexture(white_);
}

void FrameRenderer::setSoftwareTarget(SDL_Surface* target) {
    target_ = target;
    targetFormat_ = target ? target->format->format : 0;
    images_.setTargetFormat(targetFormat_);
}

void FrameRenderer::setLayerCaching(bool on) {
    layerCaching_ = on && software_;
    if (!layerCaching_) releaseLayer();
}

void FrameRenderer::begin(const Viewport& viewport) {
    viewport_ = viewport;
    const PixelRect& v = viewport.visible();
    view_ = {
        viewport.scale(),       viewport.toPixelX(0),   viewport.toPixelY(0), v.x, v.y, v.w, v.h,
        viewport.targetWidth(), viewport.targetHeight()};
    ops_.clear();
}

void FrameRenderer::draw(const engine::Group& root) {
    Affine base;
    base.a = base.d = viewport_.scale();
    base.tx = viewport_.toPixelX(0);
    base.ty = viewport_.toPixelY(0);
    gather(root, base, 1.0);
}

FrameRenderer::Quad FrameRenderer::ownBox(const engine::DisplayObject& o) {
    double w = o.width(), h = o.height();
    return {-o.anchorX() * w, -o.anchorY() * h, w, h};
}

void FrameRenderer::gather(const engine::DisplayObject& o, const Affine& parent, double alpha) {
    if (o.removed() || o.opacity() <= 0) return;
    alpha *= std::min(1.0, o.opacity());
    // A fully transparent draw leaves every pixel as it was.
    const Uint8 byte = alphaByte(alpha);
    if (byte == 0) return;
    Affine m = parent.then(o.x(), o.y(), o.rotation(), o.xScale(), o.yScale());
    switch (o.kind()) {
        case engine::Kind::Group:
            for (const auto& member : static_cast<const engine::Group&>(o).members()) {
                gather(*member, m, alpha);
            }
            break;
        case engine::Kind::Image:
            addImage(static_cast<const engine::Image&>(o).file(), m, ownBox(o), o.tint(), byte);
            break;
        case engine::Kind::Rect:
            addRect(m, ownBox(o), o.tint(), byte);
            break;
        case engine::Kind::Text:
            addText(static_cast<const engine::Text&>(o), m, byte);
            break;
        case engine::Kind::Button: {
            const auto& b = static_cast<const engine::Button&>(o);
            Quad box = ownBox(o);
            if (!b.face().empty()) addImage(b.face(), m, box, o.tint(), byte);
            if (const engine::Text* label = b.label()) {
                double cx = box.left + box.width / 2, cy = box.top + box.height / 2;
                addText(*label, m.then(cx, cy, 0, 1, 1), byte);
            }
            break;
        }
    }
}

// Puts where an image or rectangle lands into its key, so a moved one is a changed frame.
void FrameRenderer::pushPlaced(Op& op) {
    op.key.upright = op.at.upright;
    op.key.flip = op.at.flip;
    if (op.at.upright) {
        op.key.x = op.at.rect.x, op.key.y = op.at.rect.y;
        op.key.w = op.at.rect.w, op.key.h = op.at.rect.h;
        op.covers = inside(op.at.rect, viewport_.visible());
    } else {
        const SDL_FRect& t = op.at.turned;
        op.key.turned[0] = t.x, op.key.turned[1] = t.y, op.key.turned[2] = t.w;
        op.key.turned[3] = t.h;
        op.key.angle = op.at.angle;
    }
    ops_.push_back(op);
}

void FrameRenderer::addImage(const std::string& file, const Affine& m, const Quad& q,
                             engine::Rgb tint, Uint8 alpha) {
    Op op;
    op.picture = images_.get(file, viewport_.scale());
    if (!op.picture || !place(m, q, op.at)) return;
    op.key.what = What::Image;
    op.key.image = op.picture.id();
    op.key.r = tint.r, op.key.g = tint.g, op.key.b = tint.b;
    op.key.alpha = alpha;
    pushPlaced(op);
}

void FrameRenderer::addRect(const Affine& m, const Quad& q, engine::Rgb fill, Uint8 alpha) {
    Op op;
    if (!place(m, q, op.at)) return;
    op.key.what = What::Rect;
    op.key.r = fill.r, op.key.g = fill.g, op.key.b = fill.b;
    op.key.alpha = alpha;
    pushPlaced(op);
}

void FrameRenderer::addText(const engine::Text& t, const Affine& m, Uint8 alpha) {
    if (t.lines().empty()) return;
    Op op;
    op.key.what = What::Text;
    op.key.alpha = alpha;
    op.key.text = t.serial();
    op.key.revision = t.revision();
    const engine::Rgb c = t.tint();
    op.key.r = c.r, op.key.g = c.g, op.key.b = c.b;
    op.key.anchorX = t.anchorX();
    op.key.anchorY = t.anchorY();
    op.key.m[0] = m.a, op.key.m[1] = m.b, op.key.m[2] = m.c, op.key.m[3] = m.d;
    op.key.m[4] = m.tx, op.key.m[5] = m.ty;
    op.text = &t;
    op.m = m;
    ops_.push_back(op);
}

bool FrameRenderer::place(const Affine& m, const Quad& q, Placed& out) const {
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

bool FrameRenderer::changed() const {
    if (!shownAny_ || !(view_ == shownView_) || ops_.size() != shown_.size()) return true;
    for (size_t i = 0; i < ops_.size(); ++i) {
        if (!(ops_[i].key == shown_[i])) return true;
    }
    return false;
}

std::vector<FrameRenderer::Key> FrameRenderer::keysOf(size_t from, size_t to) const {
    std::vector<Key> keys;
    keys.reserve(to - from);
    for (size_t i = from; i < to; ++i) keys.push_back(ops_[i].key);
    return keys;
}

bool FrameRenderer::opaque(Op& op) {
    if (op.key.alpha != 255 || !op.key.upright) return false;
    if (op.key.what == What::Rect) return true;
    if (op.key.what != What::Image) return false;
    if (images_.opaqueByHeader(op.picture)) return true;
    images_.atSize(op.picture, op.at.rect.w, op.at.rect.h);  // the opacity is known once read
    return images_.opaque(op.picture);
}

int FrameRenderer::opaqueCover() {
    for (int i = static_cast<int>(ops_.size()) - 1; i >= 0; --i) {
        if (ops_[i].covers && opaque(ops_[i])) return i;
    }
    return -1;
}

void FrameRenderer::fillBars() {
    const PixelRect& v = viewport_.visible();
    const int W = viewport_.targetWidth(), H = viewport_.targetHeight();
    SDL_Rect bars[4] = {{0, 0, W, v.y},
                        {0, v.y + v.h, W, H - (v.y + v.h)},
                        {0, v.y, v.x, v.h},
                        {v.x + v.w, v.y, W - (v.x + v.w), v.h}};
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    for (const SDL_Rect& bar : bars) {
        if (bar.w > 0 && bar.h > 0) SDL_RenderFillRect(renderer_, &bar);
    }
}

void FrameRenderer::prepare() {
    size_t from = 0;  // what lies beneath the topmost cover is not drawn
    for (size_t i = 0; i < ops_.size(); ++i) {
        if (ops_[i].covers) from = i;
    }
    bool large = false;
    std::vector<ImageCache::Wanted> images;
    std::vector<const engine::Text*> texts;
    for (size_t i = from; i < ops_.size(); ++i) {
        const Op& op = ops_[i];
        if (op.key.what == What::Text) texts.push_back(op.text);
        if (op.key.what != What::Image || !op.at.upright) continue;
        images.push_back({op.picture, op.at.rect.w, op.at.rect.h});
        large = large || images_.readsLarge(op.picture, op.at.rect.w, op.at.rect.h);
    }
    // Without a large picture to read there is nothing to do meanwhile, and on one CPU nobody
    // to do it.
    if (!large || engine::usableThreads() < 2) return;
    images_.prepare(images);
    texts_.prepare(texts, viewport_.scale());
}

void FrameRenderer::finish() {
    const PixelRect& v = viewport_.visible();
    const SDL_Rect clip{v.x, v.y, v.w, v.h};
    prepare();
    const int start = opaqueCover();
    if (start >= 0) {
        fillBars();  // the cover paints the rest
    } else {
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    SDL_RenderSetClipRect(renderer_, &clip);

    size_t from = start >= 0 ? static_cast<size_t>(start) : 0;
    if (start >= 0 && drawCoverStraight(ops_[from], clip)) {
        // No layer this frame: the cover is in the target only.
        ++from;
    } else {
        size_t top = 0;  // one past the topmost cover
        for (size_t i = from; i < ops_.size(); ++i) {
            if (ops_[i].covers) top = i + 1;
        }
        // A layer of one op is as dear to copy as to draw.
        if (layerCaching_ && top > from + 1 && useLayer(from, top)) {
            from = top;
        } else if (!(layerCaching_ && top > from + 1)) {
            releaseLayer();
        }
    }
    for (size_t i = from; i < ops_.size(); ++i) paint(ops_[i]);

    texts_.endFrame();
    images_.endFrame();
    SDL_RenderSetClipRect(renderer_, nullptr);
    shown_ = keysOf(0, ops_.size());
    shownView_ = view_;
    shownAny_ = true;
}

bool FrameRenderer::drawCoverStraight(const Op& op, const SDL_Rect& clip) {
    const bool plain = op.key.what == What::Image && op.at.upright && op.key.alpha == 255 &&
                       op.key.r >= 255 && op.key.g >= 255 && op.key.b >= 255;
    if (!plain || !software_ || !target_ || SDL_GetRenderTarget(renderer_) != nullptr ||
        !images_.readsLarge(op.picture, op.at.rect.w, op.at.rect.h)) {
        return false;
    }
    SDL_RenderFlush(renderer_);  // what was queued before lands first
    return images_.drawStraight(op.picture, op.at.rect, target_, clip);
}

bool FrameRenderer::useLayer(size_t from, size_t to) {
    std::vector<Key> keys = keysOf(from, to);
    const bool same = layer_.valid && layer_.view == view_ && layer_.keys == keys;
    if (!same) {
        // Kept only once it has stood still for a frame: under a fade it would be redrawn anyway.
        const bool still = candidateView_ == view_ && candidate_ == keys;
        candidate_ = std::move(keys);
        candidateView_ = view_;
        layer_.valid = false;
        if (!still) return false;
        const PixelRect& v = viewport_.visible();
        const Uint32 format =
            targetFormat_ ? targetFormat_ : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        if (!layer_.texture || layer_.w != v.w || layer_.h != v.h || layer_.format != format) {
            dropLayerTexture();
            layer_.texture =
                SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_TARGET, v.w, v.h);
            if (!layer_.texture) return false;
            layer_.w = v.w, layer_.h = v.h, layer_.format = format;
        }
        if (SDL_SetRenderTarget(renderer_, layer_.texture) != 0) return false;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        originX_ = v.x, originY_ = v.y;
        for (size_t i = from; i < to; ++i) paint(ops_[i]);
        originX_ = originY_ = 0;
        SDL_SetRenderTarget(renderer_, nullptr);
        const SDL_Rect clip{v.x, v.y, v.w, v.h};
        SDL_RenderSetClipRect(renderer_, &clip);
        layer_.valid = true;
        ++layerDraws_;
        layer_.view = view_;
        layer_.keys = candidate_;
    }
    const PixelRect& v = viewport_.visible();
    const SDL_Rect at{v.x, v.y, v.w, v.h};
    SDL_SetTextureBlendMode(layer_.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, layer_.texture, nullptr, &at);
    ++layerCopies_;
    return true;
}

void FrameRenderer::dropLayerTexture() {
    if (layer_.texture) SDL_DestroyTexture(layer_.texture);
    layer_ = {};
}

void FrameRenderer::releaseLayer() {
    dropLayerTexture();
    candidate_.clear();
}

void FrameRenderer::paint(Op& op) {
    switch (op.key.what) {
        case What::Image: {
            SDL_Texture* tex = op.at.upright
                                   ? images_.atSize(op.picture, op.at.rect.w, op.at.rect.h)
                                   : images_.texture(op.picture);
            blit(tex, op.at, op.key, images_.opaque(op.picture));
            break;
        }
        case What::Rect:
            if (!op.at.upright) {
                blit(white_, op.at, op.key, true);
                break;
            }
            {
                SDL_Rect r = op.at.rect;
                r.x -= originX_;
                r.y -= originY_;
                if (op.key.alpha < 255 && software_) {
                    fillTranslucent(r, op.key);
                    break;
                }
                // Elsewhere the renderer's own blended fill.
                SDL_SetRenderDrawBlendMode(
                    renderer_, op.key.alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                SDL_SetRenderDrawColor(renderer_, channel(op.key.r), channel(op.key.g),
                                       channel(op.key.b), op.key.alpha);
                SDL_RenderFillRect(renderer_, &r);
            }
            break;
        case What::Text:
            paintText(op);
            break;
    }
}

void FrameRenderer::fillTranslucent(const SDL_Rect& area, const Key& key) {
    constexpr int kBandRows = 16;
    const PixelRect& v = viewport_.visible();
    const SDL_Rect shown{v.x - originX_, v.y - originY_, v.w, v.h};
    SDL_Rect r;
    if (!SDL_IntersectRect(&area, &shown, &r)) return;
    const engine::Rgb colour{channel(key.r), channel(key.g), channel(key.b)};
    if (!band_ || bandW_ < r.w || !(bandColour_ == colour)) {
        if (band_) SDL_DestroyTexture(band_);
        bandW_ = std::max(r.w, v.w);
        bandColour_ = colour;
        band_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC,
                                  bandW_, kBandRows);
        if (!band_) return;
        const Uint32 pixel = 0xff000000u | static_cast<Uint32>(colour.r) << 16 |
                             static_cast<Uint32>(colour.g) << 8 | static_cast<Uint32>(colour.b);
        std::vector<Uint32> pixels(static_cast<size_t>(bandW_) * kBandRows, pixel);
        SDL_UpdateTexture(band_, nullptr, pixels.data(), bandW_ * 4);
        SDL_SetTextureBlendMode(band_, SDL_BLENDMODE_BLEND);
    }
    SDL_SetTextureAlphaMod(band_, key.alpha);
    for (int y = r.y; y < r.y + r.h; y += kBandRows) {
        const int rows = std::min(kBandRows, r.y + r.h - y);
        const SDL_Rect from{0, 0, r.w, rows}, to{r.x, y, r.w, rows};
        SDL_RenderCopy(renderer_, band_, &from, &to);
    }
}

void FrameRenderer::paintText(const Op& op) {
    const engine::Text& t = *op.text;
    const Affine& m = op.m;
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
    Key drawn = op.key;
    drawn.r = drawn.g = drawn.b = 255;  // the texture is in the text's colour already
    for (size_t i = 0; i < lines.size() && i < img.lines.size(); ++i) {
        const RenderedLine& r = img.lines[i];
        if (!r.texture) continue;
        // The layout's measured width places the line, so it sits where the layout says.
        double left = box.left + (box.width - lines[i].width) / 2;
        double baseline = box.top + static_cast<double>(i) * t.lineHeight() + ascent;
        Quad q{left, baseline - img.fontAscent * upp, r.width * upp, r.height * upp};
        Placed at;
        if (place(m, q, at)) blit(r.texture, at, drawn, false);
    }
}

void FrameRenderer::blit(SDL_Texture* tex, const Placed& at, const Key& key, bool opaque) {
    if (!tex) return;
    SDL_SetTextureColorMod(tex, channel(key.r), channel(key.g), channel(key.b));
    SDL_SetTextureAlphaMod(tex, key.alpha);
    SDL_SetTextureBlendMode(tex,
                            opaque && key.alpha == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (at.upright) {
        SDL_Rect r = at.rect;
        r.x -= originX_;
        r.y -= originY_;
        SDL_RenderCopy(renderer_, tex, nullptr, &r);
    } else {
        SDL_FRect r = at.turned;
        r.x -= static_cast<float>(originX_);
        r.y -= static_cast<float>(originY_);
        SDL_RenderCopyExF(renderer_, tex, nullptr, &r, at.angle, nullptr,
                          at.flip ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
    }
}

}  // namespace sdlfront
