/*
 * Builds a modal box once, in the constructor, as a group of rectangles and texts inserted from
 * back to front, its height added up before anything is placed. The button rectangles are also
 * kept in label order, and that order gives the numbers the other methods share: 1 for the first
 * button, 0 for none.
 */
#include "platform/sdl/dialog_box.hpp"

#include <algorithm>

namespace sdlfront {

namespace {
const char* kFont = "KeepCalm-Medium";
constexpr double kPad = 16, kGap = 10, kButtonH = 34;
constexpr engine::Rgb kPanel{246, 241, 230}, kEdge{120, 100, 70}, kTitle{40, 32, 24},
    kMessage{70, 60, 50}, kButton{64, 104, 160}, kButtonDown{38, 66, 112}, kLabel{255, 255, 255};
constexpr double kMessageSize = 14;

// The text's wrapping breaks at spaces only: a word wider than the panel (a folder's path) would
// run past its edges. Such a word is broken after a '/' instead, as many times as it takes.
std::string breakLongWords(const engine::TextMetrics& metrics, const std::string& text,
                           double width) {
    std::string out;
    size_t start = 0;
    // With <= an empty text or a trailing separator gives one last empty word; start then passes
    // the end and the loop stops.
    while (start <= text.size()) {
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (metrics.width(kFont, kMessageSize, word) <= width) {
            out += word;
        } else {
            std::string line;
            size_t from = 0;
            while (from < word.size()) {
                // Searching from the second character keeps a leading '/' with its name:
                // "/home/user/x" splits into "/home/", "user/" and "x".
                size_t slash = word.find('/', from + 1);
                const size_t to = slash == std::string::npos ? word.size() : slash + 1;
                const std::string piece = word.substr(from, to - from);
                // Pieces gather on a line while they fit. A single piece wider than the panel
                // stays whole, and the empty test keeps it from leaving a blank line before it.
                if (!line.empty() && metrics.width(kFont, kMessageSize, line + piece) > width) {
                    out += line + "\n";
                    line.clear();
                }
                line += piece;
                from = to;
            }
            out += line;
        }
        // The separator goes back as it was, so the message keeps its own line breaks.
        if (end < text.size()) out += text[end];
        start = end + 1;
    }
    return out;
}
}  // namespace

DialogBox::DialogBox(const engine::Screen& s, std::shared_ptr<const engine::TextMetrics> metrics,
                     const std::string& title, const std::string& message,
                     std::vector<std::string> buttons)
    : view_(engine::Group::make()), labels_(std::move(buttons)) {
    // At least one button is needed: the row's width below is divided by their number.
    if (labels_.empty()) labels_.push_back("OK");
    // A negative origin widens the visible area: width 320 with originX -20 gives 360. The centre
    // stays at half the width.
    const double visW = s.width - 2 * s.originX, visH = s.height - 2 * s.originY;
    const double cx = s.width / 2, cy = s.height / 2;
    const double panelW = std::min(270.0, visW - 30), inner = panelW - 2 * kPad;
    const int n = static_cast<int>(labels_.size());
    // Up to three buttons share a row; four or more are stacked at full width.
    const bool row = n <= 3;

    auto titleText = engine::Text::make(metrics, title, {kFont, 18, inner});
    auto messageText = engine::Text::make(metrics, breakLongWords(*metrics, message, inner),
                                          {kFont, kMessageSize, inner});
    double buttonsH = row ? kButtonH : n * kButtonH + (n - 1) * kGap;
    // An empty message takes neither height nor gap. The placing below makes the same test, and
    // the two must agree or the buttons leave the panel's padding.
    double messageH = message.empty() ? 0 : kGap + messageText->height();
    // For a title 22 high, a message 40 high and one row: 16 + 22 + 50 + 16 + 34 + 16 = 154.
    double panelH = kPad + titleText->height() + messageH + kPad + buttonsH + kPad;
    double top = cy - panelH / 2;

    auto dim = engine::Rect::make(visW, visH, {0, 0, 0});
    dim->setPosition(cx, cy);
    dim->setOpacity(0.5);
    view_->insert(dim);
    // Four units larger than the panel, which leaves a border of two on each side.
    auto edge = engine::Rect::make(panelW + 4, panelH + 4, kEdge);
    edge->setPosition(cx, cy);
    view_->insert(edge);
    auto panel = engine::Rect::make(panelW, panelH, kPanel);
    panel->setPosition(cx, cy);
    view_->insert(panel);

    double y = top + kPad;
    titleText->setTint(kTitle);
    // Anchored at the top edge, so that y can move down by each text's height.
    titleText->setAnchor(0.5, 0);
    titleText->setPosition(cx, y);
    view_->insert(titleText);
    y += titleText->height();
    if (!message.empty()) {
        y += kGap;
        messageText->setTint(kMessage);
        messageText->setAnchor(0.5, 0);
        messageText->setPosition(cx, y);
        view_->insert(messageText);
        y += messageText->height();
    }
    y += kPad;

    // Two buttons in an inner width of 238 are 114 wide each, with centres 62 to the left and
    // right of cx.
    double buttonW = row ? (inner - (n - 1) * kGap) / n : inner;
    for (int i = 0; i < n; ++i) {
        double bx = row ? cx - inner / 2 + buttonW / 2 + i * (buttonW + kGap) : cx;
        double by = row ? y + kButtonH / 2 : y + kButtonH / 2 + i * (kButtonH + kGap);
        auto b = engine::Rect::make(buttonW, kButtonH, kButton);
        b->setPosition(bx, by);
        view_->insert(b);
        buttons_.push_back(b);
        auto label = engine::Text::make(metrics, labels_[i], {kFont, 15, 0});
        label->setTint(kLabel);
        label->setPosition(bx, by);
        view_->insert(label);
    }
}

int DialogBox::buttonAt(double x, double y) const {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        if (buttons_[i]->contains(x, y)) return static_cast<int>(i) + 1;
    }
    return 0;
}

// The button must exist: 0 or a number past the last makes at() throw std::out_of_range.
void DialogBox::buttonCentre(int button, double& x, double& y) const {
    const auto& b = buttons_.at(button - 1);
    x = b->x();
    y = b->y();
}

// Repaints every button, so at most one looks pressed; 0 matches none and releases them all.
void DialogBox::setPressed(int button) {
    for (size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setTint(static_cast<int>(i) + 1 == button ? kButtonDown : kButton);
    }
}

}  // namespace sdlfront
