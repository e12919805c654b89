/*
 * Flattens trees of display objects into a back-to-front list of operations in pixels. begin takes
 * the viewport and empties the list; add walks a group depth first, carrying the combined
 * transform and opacity down, and turns what is visible into ops with comparable keys. changed
 * holds those keys against the ones markShown stored, so a frame runs begin, add, changed, and
 * markShown once it is drawn.
 */
#include "platform/sdl/draw_list.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sdlfront {

namespace {
constexpr double kDegrees = 180.0 / std::numbers::pi;

// Clamps, then rounds to the nearest byte: 0.5 gives 128, and an opacity under about 0.002 gives
// 0, which gather drops.
Uint8 alphaByte(double alpha) {
    return static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
}
bool inside(const SDL_Rect& outer, const PixelRect& inner) {
    return outer.x <= inner.x && outer.y <= inner.y && outer.x + outer.w >= inner.x + inner.w &&
           outer.y + outer.h >= inner.y + inner.h;
}
}  // namespace

// Puts a child's own step inside this transform: the child is scaled, then turned, then moved to
// (x, y) in the parent's units. With a parent at scale 2 and tx 10, an unturned child at x 5 gets
// tx 2 * 5 + 10 = 20.
Affine Affine::then(double x, double y, double degrees, double sx, double sy) const {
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

void Affine::apply(double x, double y, double& ox, double& oy) const {
    ox = a * x + c * y + tx;
    oy = b * x + d * y + ty;
}

// An anchor of 0.5 on a width of 100 puts left at -50, so the object's position, about which it
// also turns, is its anchor point.
Quad Quad::of(const engine::DisplayObject& o) {
    double w = o.width(), h = o.height();
    return {-o.anchorX() * w, -o.anchorY() * h, w, h};
}

// Splits the matrix into an angle, two scales and a mirror. sx is the length of the transformed x
// axis; the determinant over sx gives sy with its sign, and a negative one means mirrored. A
// mirror in x alone therefore comes out as a half turn with a vertical flip.
bool place(const Affine& m, const Quad& q, Placed& out) {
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
        // A quad 0.4 pixels wide passes the test above but rounds to 0 here, and so has no size on
        // screen.
        return out.rect.w > 0 && out.rect.h > 0;
    }
    // The box is left unturned around the transformed centre, because the angle is applied about
    // the centre when it is drawn.
    out.turned = {static_cast<float>(cx - pw / 2), static_cast<float>(cy - ph / 2),
                  static_cast<float>(pw), static_cast<float>(ph)};
    return true;
}

void DrawList::begin(const Viewport& viewport) {
    viewport_ = viewport;
    const PixelRect& v = viewport.visible();
    view_ = {
        viewport.scale(),       viewport.toPixelX(0),   viewport.toPixelY(0), v.x, v.y, v.w, v.h,
        viewport.targetWidth(), viewport.targetHeight()};
    ops_.clear();
}

void DrawList::add(const engine::Group& root) {
    Affine base;
    base.a = base.d = viewport_.scale();
    base.tx = viewport_.toPixelX(0);
    base.ty = viewport_.toPixelY(0);
    gather(root, base, 1.0);
}

// Opacity above 1 counts as 1, so a member cannot undo its group's fade. A group at 0.5 holding an
// image at 0.5 gives 0.25, which is byte 64.
void DrawList::gather(const engine::DisplayObject& o, const Affine& parent, double alpha) {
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
            addImage(static_cast<const engine::Image&>(o).file(), m, Quad::of(o), o.tint(), byte);
            break;
        case engine::Kind::Rect:
            addRect(m, Quad::of(o), o.tint(), byte);
            break;
        case engine::Kind::Text:
            addText(static_cast<const engine::Text&>(o), m, byte);
            break;
        case engine::Kind::Button: {
            const auto& b = static_cast<const engine::Button&>(o);
            Quad box = Quad::of(o);
            if (!b.face().empty()) addImage(b.face(), m, box, o.tint(), byte);
            // The label goes straight to addText, centred on the box, so it takes the button's
            // opacity and its own position plays no part.
            if (const engine::Text* label = b.label()) {
                double cx = box.left + box.width / 2, cy = box.top + box.height / 2;
                addText(*label, m.then(cx, cy, 0, 1, 1), byte);
            }
            break;
        }
    }
}

// Puts where an image or rectangle lands into its key, so a moved one is a changed frame.
void DrawList::pushPlaced(Op& op) {
    op.key.upright = op.at.upright;
    op.key.flip = op.at.flip;
    if (op.at.upright) {
        op.key.x = op.at.rect.x, op.key.y = op.at.rect.y;
        op.key.w = op.at.rect.w, op.key.h = op.at.rect.h;
        // A turned op keeps covers false, even if it would fill the visible area.
        op.covers = inside(op.at.rect, viewport_.visible());
    } else {
        const SDL_FRect& t = op.at.turned;
        op.key.turned[0] = t.x, op.key.turned[1] = t.y, op.key.turned[2] = t.w;
        op.key.turned[3] = t.h;
        op.key.angle = op.at.angle;
    }
    ops_.push_back(op);
}

void DrawList::addImage(const std::string& file, const Affine& m, const Quad& q, engine::Rgb tint,
                        Uint8 alpha) {
    Op op;
    op.picture = images_.get(file, viewport_.scale());
    if (!op.picture || !place(m, q, op.at)) return;
    op.key.what = What::Image;
    op.key.image = op.picture.id();
    op.key.r = tint.r, op.key.g = tint.g, op.key.b = tint.b;
    op.key.alpha = alpha;
    pushPlaced(op);
}

void DrawList::addRect(const Affine& m, const Quad& q, engine::Rgb fill, Uint8 alpha) {
    Op op;
    if (!place(m, q, op.at)) return;
    op.key.what = What::Rect;
    op.key.r = fill.r, op.key.g = fill.g, op.key.b = fill.b;
    op.key.alpha = alpha;
    pushPlaced(op);
}

// Lines are placed only when painted, so the key takes the whole matrix and anchor instead of a
// pixel box. The serial and revision stand in for the content, which is not compared letter by
// letter.
void DrawList::addText(const engine::Text& t, const Affine& m, Uint8 alpha) {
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

// Keys are compared by position, so a new drawing order alone is a change. Before the first
// markShown the answer is true.
bool DrawList::changed() const {
    if (!shownAny_ || !(view_ == shownView_) || ops_.size() != shown_.size()) return true;
    for (size_t i = 0; i < ops_.size(); ++i) {
        if (!(ops_[i].key == shown_[i])) return true;
    }
    return false;
}

void DrawList::markShown() {
    shown_ = keys(0, ops_.size());
    shownView_ = view_;
    shownAny_ = true;
}

std::vector<DrawList::Key> DrawList::keys(size_t from, size_t to) const {
    std::vector<Key> out;
    out.reserve(to - from);
    for (size_t i = from; i < to; ++i) out.push_back(ops_[i].key);
    return out;
}

}  // namespace sdlfront
