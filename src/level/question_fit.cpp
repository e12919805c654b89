#include "level/question_fit.hpp"

#include <cstdio>
#include <map>
#include <tuple>

#include "app/display_config.hpp"
#include "level/screen_places.hpp"

namespace level {

namespace {

// One screen of each device class whose pixels fit its content area exactly, so the visible area
// is the content area (origin 0). A wider or taller screen only moves the icons outwards from
// the question, which stays centred on the content area, so these are the tightest layouts.
struct Device {
    const char* model;
    int pixelWidth, pixelHeight;
};
constexpr Device kDevices[] = {
    {"iPad", 720, 960},     {"iPhone", 640, 1136},  {"iPhone", 640, 960},
    {"Desktop", 640, 1140}, {"Desktop", 640, 1024},
};

struct Icon {
    const char* name;
    Box box;
};

std::vector<Icon> sideIcons(const engine::Screen& sc, bool android) {
    auto at = [](Point p) { return Box::around(p, kSideIconSize, kSideIconSize); };
    std::vector<Icon> icons = {{"the video icon", at(videoIconPlace(sc))},
                               {"the social icon", at(socialIconPlace(sc, android))}};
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
        for (const Device& d : kDevices) {
            const app::DisplayConfig config =
                app::chooseDisplay(d.model, d.pixelWidth, d.pixelHeight);
            const engine::Screen& sc = config.screen;
            const std::string name = std::string(app::deviceClassName(config.deviceClass)) + " (" +
                                     number(sc.width) + " x " + number(sc.height) + ")";
            out.push_back(
                {sc, {name, name + " on Android"}, {sideIcons(sc, false), sideIcons(sc, true)}});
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
                for (const Icon& icon : checked.icons[android]) {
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
