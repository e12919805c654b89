/*
 * Keeps the tree of things on the stage: a group owns its members through shared pointers, and
 * each member points back at its group with a plain pointer that insert, erase and removal keep in
 * step. Positions and scales are relative to the parent, so placement walks up the tree to get
 * stage coordinates, and hit tests build on it. Removal is final: a removed object ignores the
 * setters, and a removed group removes its members too.
 */
#include "engine/display_object.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/text_metrics.hpp"

namespace engine {

namespace {
// Records are checked on several threads at once, and each lays its question out as a text.
std::uint64_t nextSerial() {
    static std::atomic<std::uint64_t> counter{0};
    // Relaxed order is enough, since the serials need only be distinct and guard no other data;
    // the first one is 1.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace

const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Group:
            return "group";
        case Kind::Image:
            return "image";
        case Kind::Rect:
            return "rect";
        case Kind::Text:
            return "text";
        case Kind::Button:
            return "button";
    }
    return "?";
}

DisplayObject::DisplayObject(Kind kind) : kind_(kind), serial_(nextSerial()) {}

double DisplayObject::get(Prop p) const {
    return props_[static_cast<int>(p)];
}

// Raising the generation is what takes the property away from a running transition: the animator
// noted the old number when it started and drops its track once the two differ.
void DisplayObject::set(Prop p, double value) {
    if (removed_) return;
    props_[static_cast<int>(p)] = value;
    ++gen_[static_cast<int>(p)];
}

// Leaves the generation alone, unlike set, so the animator's own steps do not cancel the
// transition making them.
void DisplayObject::animate(Prop p, double value) {
    if (removed_) return;
    props_[static_cast<int>(p)] = value;
}

void DisplayObject::setPosition(double x, double y) {
    set(Prop::X, x);
    set(Prop::Y, y);
}

void DisplayObject::setScale(double sx, double sy) {
    set(Prop::XScale, sx);
    set(Prop::YScale, sy);
}

void DisplayObject::setAnchor(double ax, double ay) {
    if (removed_) return;
    anchorX_ = ax;
    anchorY_ = ay;
}

void DisplayObject::setSize(double w, double h) {
    if (removed_) return;
    width_ = w;
    height_ = h;
}

void DisplayObject::setTint(Rgb c) {
    if (removed_) return;
    tint_ = c;
}

void DisplayObject::removeSelf() {
    if (removed_) return;
    // The parent may hold the last shared pointer, so without this one erase could destroy the
    // object in the middle of its own removal.
    auto keepAlive = shared_from_this();
    if (parent_) parent_->erase(this);
    // Set before onRemoved so that a removeSelf reached again from there returns at once.
    removed_ = true;
    onTouch = nullptr;
    onTap = nullptr;
    onRemoved();
}

DisplayObject::Placement DisplayObject::placement() const {
    // The object's own centre, offset from its reference point by the anchor.
    double sx = xScale(), sy = yScale();
    // With anchor 0, x 10, width 100 and scale 2, the centre is 10 + 0.5 * 100 * 2 = 110. A parent
    // at x 5 with scale 0.5 then brings it to 5 + 110 * 0.5 = 60, and the total scale to 1.
    double cx = x() + (0.5 - anchorX_) * width() * sx;
    double cy = y() + (0.5 - anchorY_) * height() * sy;
    for (const Group* g = parent_; g != nullptr; g = g->parent_) {
        cx = g->x() + cx * g->xScale();
        cy = g->y() + cy * g->yScale();
        sx *= g->xScale();
        sy *= g->yScale();
    }
    return {cx, cy, sx, sy};
}

bool DisplayObject::contains(double stageX, double stageY) const {
    Placement p = placement();
    // A mirrored object has a negative scale, so the half sizes are made positive; points exactly
    // on the edge count as inside.
    double halfW = std::abs(width() * p.sx) / 2, halfH = std::abs(height() * p.sy) / 2;
    return stageX >= p.cx - halfW && stageX <= p.cx + halfW && stageY >= p.cy - halfH &&
           stageY <= p.cy + halfH;
}

// Looks at removal and opacity only, up through the parents, not at whether the object lies within
// the screen. An object with no parent can still count as visible.
bool DisplayObject::visibleOnStage() const {
    if (removed_ || opacity() <= 0) return false;
    for (const Group* g = parent_; g != nullptr; g = g->parent_) {
        if (g->removed_ || g->opacity() <= 0) return false;
    }
    return true;
}

std::shared_ptr<Group> Group::make() {
    return std::shared_ptr<Group>(new Group());
}

void Group::insert(const ObjectPtr& child) {
    if (removed() || !child || child->removed() || child.get() == this) return;
    // child may refer to the very slot in the old parent's list that erase is about to destroy, so
    // a copy is held. Inserting a member again into its own group moves it to the end.
    auto keep = child;
    if (child->parent_) child->parent_->erase(child.get());
    members_.push_back(keep);
    keep->parent_ = this;
}

void Group::erase(DisplayObject* child) {
    auto it = std::find_if(members_.begin(), members_.end(),
                           [child](const ObjectPtr& m) { return m.get() == child; });
    if (it == members_.end()) return;
    (*it)->parent_ = nullptr;
    members_.erase(it);
}

// The span from the leftmost to the rightmost member edge, in the group's own units before its own
// scale. Members covering 10 to 30 and 50 to 60 give 50; an empty group gives 0.
double Group::width() const {
    double lo = 0, hi = 0;
    bool any = false;
    for (const auto& m : members_) {
        double half = m->width() * std::abs(m->xScale()) / 2;
        double c = m->x() + (0.5 - m->anchorX()) * m->width() * m->xScale();
        // The first member sets both bounds outright, otherwise the starting 0 would stretch the
        // span to the group's origin.
        lo = any ? std::min(lo, c - half) : c - half;
        hi = any ? std::max(hi, c + half) : c + half;
        any = true;
    }
    return hi - lo;
}

double Group::height() const {
    double lo = 0, hi = 0;
    bool any = false;
    for (const auto& m : members_) {
        double half = m->height() * std::abs(m->yScale()) / 2;
        double c = m->y() + (0.5 - m->anchorY()) * m->height() * m->yScale();
        lo = any ? std::min(lo, c - half) : c - half;
        hi = any ? std::max(hi, c + half) : c + half;
        any = true;
    }
    return hi - lo;
}

void Group::onRemoved() {
    // The list is moved out first, so nothing done while the members are being removed can change
    // the list this loop walks.
    auto members = std::move(members_);
    members_.clear();
    for (auto& m : members) {
        m->parent_ = nullptr;
        m->removeSelf();
    }
}

std::shared_ptr<Image> Image::make(std::string file, double w, double h) {
    auto img = std::shared_ptr<Image>(new Image());
    img->file_ = std::move(file);
    img->setSize(w, h);
    return img;
}

std::shared_ptr<Rect> Rect::make(double w, double h, Rgb fill) {
    auto r = std::shared_ptr<Rect>(new Rect());
    r->setSize(w, h);
    r->setTint(fill);
    return r;
}

std::shared_ptr<Text> Text::make(std::shared_ptr<const TextMetrics> metrics, std::string text,
                                 TextStyle style) {
    auto t = std::shared_ptr<Text>(new Text());
    t->metrics_ = std::move(metrics);
    t->style_ = std::move(style);
    t->setTint({0, 0, 0});
    t->text_ = std::move(text);
    t->layout();
    return t;
}

// Equal text returns early, so the revision rises only when the content really changes.
void Text::setText(std::string text) {
    if (removed() || text == text_) return;
    text_ = std::move(text);
    ++revision_;
    layout();
}

// Must run after each change of the text, as width and height read its stored results. Without
// metrics the text stays one line of width 0, as high as the font size.
void Text::layout() {
    lines_.clear();
    lineHeight_ = metrics_ ? metrics_->lineHeight(style_.font, style_.size) : style_.size;
    std::vector<std::string> lines =
        metrics_ ? metrics_->wrap(style_.font, style_.size, text_, style_.wrapWidth)
                 : std::vector<std::string>{text_};
    for (auto& l : lines) {
        // Measured before the line is moved into lines_, which would leave nothing to measure.
        double w = metrics_ ? metrics_->width(style_.font, style_.size, l) : 0;
        lines_.push_back({std::move(l), w});
    }
}

double Text::width() const {
    // A wrapped text reports its full wrap width even when its lines are shorter, so its anchor
    // offset does not shift with the wording.
    if (style_.wrapWidth > 0) return style_.wrapWidth;
    double widest = 0;
    for (const auto& l : lines_) widest = std::max(widest, l.width);
    return widest;
}

double Text::height() const {
    // An empty text still takes up the height of one line.
    return lineHeight_ * static_cast<double>(std::max<size_t>(1, lines_.size()));
}

std::shared_ptr<Button> Button::make(std::shared_ptr<const TextMetrics> metrics, ButtonSpec spec) {
    auto b = std::shared_ptr<Button>(new Button());
    b->setSize(spec.width, spec.height);
    // The label is built from spec before spec is moved into the button below; with an empty
    // label, label_ is left unset.
    if (!spec.label.empty()) {
        b->label_ = Text::make(std::move(metrics), spec.label, spec.labelStyle);
    }
    b->spec_ = std::move(spec);
    return b;
}

void Button::onRemoved() {
    // The handlers often hold the scene that holds this button; dropping them ends the cycle.
    spec_.onPress = nullptr;
    spec_.onRelease = nullptr;
    pressed_ = false;
}

}  // namespace engine
