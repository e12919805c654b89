/*
 * Draws the gathered operations through an SDL renderer while skipping pixel work that would not
 * show. finish starts at the topmost opaque op covering the visible area and paints upwards from
 * it. On a software renderer that cover may be written straight into the target surface, or the
 * run of ops up to the topmost cover may be kept as one texture, the layer, and copied for as long
 * as its keys stay equal. The layer is painted by the same code as the screen, with originX_ and
 * originY_ shifting the coordinates.
 */
#include "platform/sdl/frame_renderer.hpp"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace sdlfront {

namespace {
// A bare cast would wrap, turning 256 into 0.
Uint8 channel(int v) {
    return static_cast<Uint8>(std::clamp(v, 0, 255));
}
// A failed query counts as not software, which leaves the layer and the direct drawing off.
bool softwareRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}
}  // namespace

FrameRenderer::FrameRenderer(SDL_Renderer* renderer, std::string assetDir,
                             std::shared_ptr<const engine::TextMetrics> metrics)
    : renderer_(renderer),
      software_(softwareRenderer(renderer)),
      layerCaching_(software_),
      images_(renderer, std::move(assetDir), software_),
      texts_(renderer, metrics),
      list_(images_),
      metrics_(std::move(metrics)) {
    // One white pixel that blit stretches, tints and turns: SDL's rectangle fill takes no angle,
    // so turned rectangles are drawn with this.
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

// The surface is not owned and must stay valid while it is set. Its format also goes to the image
// cache and the layer; without a surface the format is 0 and the layer falls back to ARGB8888.
void FrameRenderer::setSoftwareTarget(SDL_Surface* target) {
    target_ = target;
    targetFormat_ = target ? target->format->format : 0;
    images_.setTargetFormat(targetFormat_);
}

void FrameRenderer::setLayerCaching(bool on) {
    layerCaching_ = on && software_;
    if (!layerCaching_) releaseLayer();
}

// Runs the cheap tests first and loads an image at its drawn size only when its header does not
// settle the matter. Text never counts, as the background shows between its letters.
bool FrameRenderer::opaque(Op& op) {
    if (op.key.alpha != 255 || !op.key.upright) return false;
    if (op.key.what == What::Rect) return true;
    if (op.key.what != What::Image) return false;
    if (images_.opaqueByHeader(op.picture)) return true;
    images_.atSize(op.picture, op.at.rect.w, op.at.rect.h);  // the opacity is known once read
    return images_.opaque(op.picture, op.at.rect.w, op.at.rect.h);
}

// Searches from the top so that the first hit hides the most: with opaque covers at 2 and 6 it
// returns 6, and ops 0 to 5 are not painted. Returns -1 when there is none.
int FrameRenderer::opaqueCover() {
    std::vector<Op>& ops = list_.ops();
    for (int i = static_cast<int>(ops.size()) - 1; i >= 0; --i) {
        if (ops[i].covers && opaque(ops[i])) return i;
    }
    return -1;
}

// The top and bottom bars take the full width and the side bars only the rows between, so they do
// not overlap. A visible area of 800 by 450 at y 75 in an 800 by 600 target gives two bars of 75
// rows, and the side bars, of width 0, are skipped.
void FrameRenderer::fillBars() {
    const Viewport& viewport = list_.viewport();
    const PixelRect& v = viewport.visible();
    const int W = viewport.targetWidth(), H = viewport.targetHeight();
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

void FrameRenderer::finish() {
    std::vector<Op>& ops = list_.ops();
    const PixelRect& v = list_.viewport().visible();
    const SDL_Rect clip{v.x, v.y, v.w, v.h};
    const int start = opaqueCover();
    if (start >= 0) {
        fillBars();  // the cover paints the rest
    } else {
        // With no opaque cover, translucent ops blend over this black, and the bars are cleared
        // along with the rest.
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    // Ops may reach past the visible area; the clip keeps them off the bars.
    SDL_RenderSetClipRect(renderer_, &clip);

    size_t from = start >= 0 ? static_cast<size_t>(start) : 0;
    if (start >= 0 && drawCoverStraight(ops[from], clip)) {
        // No layer this frame: the cover is in the target only.
        ++from;
    } else {
        // The layer ends with the topmost op spanning the visible area, translucent or not. If
        // from is 2 and that op is 5, top becomes 6 and ops 2 to 5 form the layer.
        size_t top = 0;  // one past the topmost cover
        for (size_t i = from; i < ops.size(); ++i) {
            if (ops[i].covers) top = i + 1;
        }
        // A layer of one op is as dear to copy as to draw.
        if (layerCaching_ && top > from + 1 && useLayer(from, top)) {
            from = top;
        } else if (!(layerCaching_ && top > from + 1)) {
            // Frees the layer only when there is no run worth keeping. When useLayer has merely
            // returned false, the candidate it recorded must survive for the next frame to match.
            releaseLayer();
        }
    }
    for (size_t i = from; i < ops.size(); ++i) paint(ops[i]);

    texts_.endFrame();
    images_.endFrame();
    SDL_RenderSetClipRect(renderer_, nullptr);
    list_.markShown();
}

// Serves only an upright image at full alpha with no darkening tint, and only while the renderer
// draws to its default target, which target_ stands for. On false, finish paints the cover in the
// ordinary way.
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

// Returns true once the run is on the screen, false when the caller must paint it. The first frame
// with new keys only records them as the candidate, the second draws the layer and copies it, and
// later ones just copy. A change of keys or view starts this over.
bool FrameRenderer::useLayer(size_t from, size_t to) {
    std::vector<Key> keys = list_.keys(from, to);
    const bool same = layer_.valid && layer_.view == list_.view() && layer_.keys == keys;
    if (!same) {
        // Kept only once it has stood still for a frame: under a fade it would be redrawn anyway.
        const bool still = candidateView_ == list_.view() && candidate_ == keys;
        candidate_ = std::move(keys);
        candidateView_ = list_.view();
        layer_.valid = false;
        if (!still) return false;
        const PixelRect& v = list_.viewport().visible();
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
        // The texture holds the visible area alone, so painting subtracts that area's corner: with
        // v.x at 40, an op at x 100 goes to column 60.
        originX_ = v.x, originY_ = v.y;
        for (size_t i = from; i < to; ++i) paint(list_.ops()[i]);
        // Must be zero again before anything is painted on the screen, or it would land shifted.
        originX_ = originY_ = 0;
        SDL_SetRenderTarget(renderer_, nullptr);
        const SDL_Rect clip{v.x, v.y, v.w, v.h};
        SDL_RenderSetClipRect(renderer_, &clip);
        layer_.valid = true;
        ++layerDraws_;
        layer_.view = list_.view();
        // Copied from candidate_, since keys was moved into it above.
        layer_.keys = candidate_;
    }
    const PixelRect& v = list_.viewport().visible();
    const SDL_Rect at{v.x, v.y, v.w, v.h};
    // The layer was painted over opaque black, so it replaces what is beneath it and needs no
    // blending.
    SDL_SetTextureBlendMode(layer_.texture, SDL_BLENDMODE_NONE);
    SDL_RenderCopy(renderer_, layer_.texture, nullptr, &at);
    ++layerCopies_;
    return true;
}

// Resets the whole record, valid included. The candidate is left alone because useLayer still
// reads it after replacing a texture.
void FrameRenderer::dropLayerTexture() {
    if (layer_.texture) SDL_DestroyTexture(layer_.texture);
    layer_ = {};
}

// A run has at least two ops, so an emptied candidate matches none and a new layer again waits for
// two equal frames.
void FrameRenderer::releaseLayer() {
    dropLayerTexture();
    candidate_.clear();
}

void FrameRenderer::paint(Op& op) {
    switch (op.key.what) {
        case What::Image: {
            int w = op.at.rect.w, h = op.at.rect.h;
            // An upright image is asked for at its exact pixel size; a turned one has no such
            // size, as place leaves its rect empty.
            SDL_Texture* tex = op.at.upright ? images_.atSize(op.picture, w, h)
                                             : images_.texture(op.picture, w, h);
            blit(tex, op.at, op.key, images_.opaque(op.picture, w, h));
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

// Blends a colour over an area by copying a strip of 16 rows down it. The strip is rebuilt only
// for another colour or a greater width; alpha is set on each call, so a fade reuses it. An area
// of 40 rows takes copies of 16, 16 and 8.
void FrameRenderer::fillTranslucent(const SDL_Rect& area, const Key& key) {
    constexpr int kBandRows = 16;
    const PixelRect& v = list_.viewport().visible();
    // The visible area in the current target's coordinates, which is at (0, 0) while the layer is
    // painted.
    const SDL_Rect shown{v.x - originX_, v.y - originY_, v.w, v.h};
    SDL_Rect r;
    if (!SDL_IntersectRect(&area, &shown, &r)) return;
    const engine::Rgb colour{channel(key.r), channel(key.g), channel(key.b)};
    if (!band_ || bandW_ < r.w || !(bandColour_ == colour)) {
        if (band_) SDL_DestroyTexture(band_);
        // r is already cut to the visible width, so a strip this wide serves later areas of the
        // same colour until the visible area grows.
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
    const double scale = list_.viewport().scale();
    const RenderedText& img = texts_.get(t, scale);
    const auto& lines = t.lines();
    Quad box = Quad::of(t);
    double ascent = metrics_->ascent(t.style().font, t.style().size);
    // Unscaled and upright, a line is drawn pixel for pixel: the font's whole-pixel size differs
    // from the exact one by less than a pixel, and stretching would only blur it.
    bool plain = std::abs(m.a - scale) < 1e-9 && std::abs(m.d - scale) < 1e-9 &&
                 std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9;
    // Content units per texture pixel. At scale 2 a plain text takes 0.5, so a texture 30 pixels
    // wide becomes 15 units, which place turns back into 30 pixels.
    double upp = plain ? 1 / scale : img.unitsPerPixel;
    Key drawn = op.key;
    drawn.r = drawn.g = drawn.b = 255;  // the texture is in the text's colour already
    for (size_t i = 0; i < lines.size() && i < img.lines.size(); ++i) {
        const RenderedLine& r = img.lines[i];
        // A line with no texture still takes up its height, because the baseline is counted from
        // i.
        if (!r.texture) continue;
        // The layout's measured width places the line, so it sits where the layout says.
        double left = box.left + (box.width - lines[i].width) / 2;
        double baseline = box.top + static_cast<double>(i) * t.lineHeight() + ascent;
        // Lines up baselines, not tops: with the baseline at 20 and a font ascent of 30 pixels at
        // 0.5 units each, the quad's top is 5.
        Quad q{left, baseline - img.fontAscent * upp, r.width * upp, r.height * upp};
        Placed at;
        if (place(m, q, at)) blit(r.texture, at, drawn, false);
    }
}

// SDL keeps colour, alpha and blend mode on the texture between draws, and several ops can share
// one, so all three are set every time.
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
