#include "level/question_fit.hpp"

#include <cstdio>
#include <map>
#include <tuple>

#include "app/display_config.hpp"
#include "level/screen_places.hpp"

namespace level {

namespace {

// Beside the question, which stands centred on the content area at Y0 + 200 and wraps at its
// width, the icons move with the screen origin alone: as X0 falls below 0 (a screen wider than the
// content area) all four move left, the right ones towards the question and the left ones away;
// as Y0 falls (a taller screen) they rise with the question, and the social icon on Android
// climbs on past it. So a class of screens is checked at X0 = 0 for the left icons, at its least
// X0 for the right ones, at Y0 = 0, and with the climbing icon's box stretched up over the
// question.
struct Device {
    const char* model;
    int pixelWidth, pixelHeight;
};
// Phones: one screen of each device class whose pixels fit its content area exactly (origin 0).
constexpr Device kPhones[] = {
    {"iPad", 720, 960},     {"iPhone", 640, 1136},  {"iPhone", 640, 960},
    {"Desktop", 640, 1140}, {"Desktop", 640, 1024},
};
// Windows: a window shows a phone of 2 : 3 or taller (app::windowPhonePixels), so each class it
// can reach is widest, its X0 least, at 2 : 3 or at the least ratio of the class itself, the
// bound it approaches. The pad and the short phone fit their content area across at every such
// shape (X0 = 0): their phones above stand for them.
struct Window {
    Device inClass;     // a screen of the class
    double leastRatio;  // its height over its width
};
constexpr Window kWidestWindows[] = {
    {{"Desktop", 640, 960}, 1.5},    // the default window
    {{"Desktop", 640, 1140}, 1.72},  // the tall class: a ratio over 1.72
    {{"iPhone", 640, 1136}, 1.5},    // the tall phone: over 960 pixels high
};

struct Icon {
    const char* name;
    Box box;
    bool climbs = false;  // rises past the question as Y0 falls
};

std::vector<Icon> sideIcons(const engine::Screen& sc, bool android) {
    auto at = [](Point p) { return Box::around(p, kSideIconSize, kSideIconSize); };
    std::vector<Icon> icons = {{"the video icon", at(videoIconPlace(sc))},
                               {"the social icon", at(socialIconPlace(sc, android)), android}};
    if (!android) {  // Android hides these two
        icons.push_back({"the coin-store icon", at(coinStoreIconPlace(sc))});
        icons.push_back({"the share button", at(shareButtonPlace(sc))});
    }
    return icons;
}

std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string span(const Box& b) {
    return "x " + number(b.left) + " to " + number(b.right) + ", y " + number(b.top) + " to " +
           number(b.bottom);
}

struct Clash {
    std::vector<std::string> where;  // the screens, in the order first met
    Box line, icon;
};

std::string joinedList(const std::vector<std::string>& items) {
    std::string s;
    for (const auto& item : items) s += (s.empty() ? "" : ", ") + item;
    return s;
}

// What a question is checked against on one screen: where it stands, how wide it may be, and
// the icons beside it on either platform. The same for every question, so worked out once.
struct CheckedScreen {
    engine::Screen screen;
    std::string label[2];        // the screen's name; [1] on Android
    std::vector<Icon> icons[2];  // [1] on Android
};

const std::vector<CheckedScreen>& checkedScreens() {
    static const std::vector<CheckedScreen> screens = [] {
        std::vector<CheckedScreen> out;
        auto add = [&](const app::DisplayConfig& config, const engine::Screen& sc,
                       const std::string& prefix) {
            const std::string name = prefix + app::deviceClassName(config.deviceClass) + " (" +
                                     number(sc.width) + " x " + number(sc.height) + ")";
            out.push_back(
                {sc, {name, name + " on Android"}, {sideIcons(sc, false), sideIcons(sc, true)}});
        };
        for (const Device& d : kPhones) {
            const app::DisplayConfig config =
                app::chooseDisplay(d.model, d.pixelWidth, d.pixelHeight);
            add(config, config.screen, "");
        }
        for (const Window& w : kWidestWindows) {
            const Device& d = w.inClass;
            const app::DisplayConfig config =
                app::chooseDisplay(d.model, d.pixelWidth, d.pixelHeight);
            add(config,
                app::letterbox(config.screen.width, config.screen.height, 1000,
                               1000 * w.leastRatio),
                "the widest window of ");
        }
        return out;
    }();
    return screens;
}

}  // namespace

std::vector<std::string> questionClashes(
    const std::string& question, const std::shared_ptr<const engine::TextMetrics>& metrics) {
    // Keyed by line number, line and icon, so a clash met on several screens is told once.
    std::map<std::tuple<size_t, std::string, std::string>, Clash> clashes;
    std::vector<std::tuple<size_t, std::string, std::string>> order;
    // Screens of one width lay the question out alike.
    std::vector<std::shared_ptr<engine::Text>> laidOut;
    for (const CheckedScreen& checked : checkedScreens()) {
        const engine::Screen& sc = checked.screen;
        const engine::TextStyle style = questionStyle(sc);
        std::shared_ptr<engine::Text> quest;
        for (const auto& t : laidOut) {
            if (t->style().font == style.font && t->style().size == style.size &&
                t->style().wrapWidth == style.wrapWidth)
                quest = t;
        }
        if (!quest) {
            // The very text object the screen draws, laid out by the engine.
            quest = engine::Text::make(metrics, question, style);
            laidOut.push_back(quest);
        }
        const Point centre = questionPlace(sc);
        const double top = centre.y - quest->height() / 2;
        for (int android : {0, 1}) {
            // A clash on both platforms names the screen once; one on Android alone says so.
            const std::string& screen = checked.label[0];
            const std::string& label = checked.label[android];
            for (size_t i = 0; i < quest->lines().size(); ++i) {
                const auto& line = quest->lines()[i];
                const double lineTop = top + static_cast<double>(i) * quest->lineHeight();
                const Box box{centre.x - line.width / 2, lineTop, centre.x + line.width / 2,
                              lineTop + quest->lineHeight()};
                for (Icon icon : checked.icons[android]) {
                    // The one icon that climbs as the screen grows taller meets every line above.
                    if (icon.climbs && icon.box.top > top) icon.box.top = top;
                    if (line.width <= 0 || !box.overlaps(icon.box)) continue;
                    auto key = std::make_tuple(i + 1, line.text, std::string(icon.name));
                    auto [it, fresh] = clashes.try_emplace(key, Clash{{}, box, icon.box});
                    if (fresh) order.push_back(key);
                    auto& where = it->second.where;
                    if (where.empty() || (where.back() != screen && where.back() != label))
                        where.push_back(label);
                }
            }
        }
    }
    std::vector<std::string> told;
    for (const auto& key : order) {
        const Clash& c = clashes.at(key);
        const auto& [lineNo, text, icon] = key;
        told.push_back("line " + std::to_string(lineNo) + " as drawn (\"" + text +
                       "\") runs into " + icon + " on " + joinedList(c.where) +
                       ": the line spans " + span(c.line) + ", the icon " + span(c.icon) +
                       "; a line beside the icons must be shorter or stand lower");
    }
    return told;
}

}  // namespace level
