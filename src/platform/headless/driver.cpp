#include "platform/headless/driver.hpp"

#include <cctype>
#include <cmath>
#include <sstream>
#include <string_view>
#include <vector>

#include "app/iap.hpp"
#include "app/saved_file.hpp"

namespace headless {

namespace {
void collect(const engine::Group& g, const std::string& parentName, Json& out) {
    for (const auto& m : g.members()) {
        if (m->removed()) continue;
        const bool layer =
            m->name() == "scenes" && m->kind() == engine::Kind::Group && parentName == "stage";
        if (!layer) {
            auto p = m->placement();
            Json o;
            o["name"] = m->name();
            o["kind"] = engine::kindName(m->kind());
            o["parent"] = parentName;
            o["x"] = tidy(p.cx);
            o["y"] = tidy(p.cy);
            o["width"] = tidy(m->width());
            o["height"] = tidy(m->height());
            o["opacity"] = tidy(m->opacity());
            o["rotation"] = tidy(m->rotation());
            o["xScale"] = tidy(m->xScale());
            o["yScale"] = tidy(m->yScale());
            auto c = m->tint();
            o["tint"] = Json::array({c.r, c.g, c.b});
            switch (m->kind()) {
                case engine::Kind::Image:
                    o["image"] = static_cast<const engine::Image&>(*m).file();
                    break;
                case engine::Kind::Text: {
                    const auto& t = static_cast<const engine::Text&>(*m);
                    o["text"] = t.text();
                    o["font"] = t.style().font;
                    o["fontSize"] = tidy(t.style().size);
                    break;
                }
                case engine::Kind::Button: {
                    const auto& b = static_cast<const engine::Button&>(*m);
                    o["image"] = b.face();
                    o["pressed"] = b.pressed();
                    if (!b.spec().label.empty()) {
                        o["text"] = b.spec().label;
                        o["font"] = b.spec().labelStyle.font;
                        o["fontSize"] = tidy(b.spec().labelStyle.size);
                    }
                    break;
                }
                default:
                    break;
            }
            out.push_back(std::move(o));
        }
        if (m->kind() == engine::Kind::Group) {
            collect(static_cast<const engine::Group&>(*m), layer ? parentName : m->name(), out);
        }
    }
}

engine::DisplayObject* findNewest(const engine::Group& g, const std::string& name,
                                  engine::DisplayObject* best) {
    for (const auto& m : g.members()) {
        if (m->removed()) continue;
        if (m->name() == name && (!best || m->serial() > best->serial())) best = m.get();
        if (m->kind() == engine::Kind::Group) {
            best = findNewest(static_cast<const engine::Group&>(*m), name, best);
        }
    }
    return best;
}

constexpr double kLongestWaitMs = engine::Runtime::kLongestAdvanceMs;

bool parseNumber(const std::string& s, double& out) {
    std::istringstream in(s);
    in >> out;
    return !in.fail() && in.eof() && std::isfinite(out);
}
}  // namespace

void reportEvents(EventSink& sink, engine::Runtime& rt, app::StoreRegistry& stores) {
    rt.onError = [&sink](const std::string& m) { sink.emit("error", {{"message", m}}); };
    rt.scenes().onRequest = [&sink](const std::string& name, engine::Effect e) {
        sink.emit("scene", {{"name", name}, {"effect", engine::effectName(e)}});
    };
    stores.onSaved = [&sink](const std::string& f) { sink.emit("save", {{"file", f}}); };
}

Driver::Driver(engine::Runtime& rt, HeadlessServices& services, EventSink& sink, app::Startup& game)
    : rt_(rt), services_(services), sink_(sink), game_(game) {}

namespace {
constexpr std::size_t kQuoted = 80;  // bytes of its line an error quotes, at most

bool blank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The start of a text from a script's line, so that a line of any length makes a short error.
// Never cut inside a character.
std::string startOf(std::string_view text) {
    if (text.size() <= kQuoted) return std::string(text);
    std::size_t cut = kQuoted;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "...";
}

// A run of words without a space, its middle cut as startOf cuts: what opens and closes it (a
// quote, a colon, the dots of a start cut before) stays, so that the words still read.
std::string startOfRun(std::string_view run) {
    auto punct = [](char c) { return std::ispunct(static_cast<unsigned char>(c)) != 0; };
    std::size_t open = 0, close = 0;
    while (open < 4 && open < run.size() && punct(run[open])) ++open;
    while (close < 4 && open + close < run.size() && punct(run[run.size() - 1 - close])) ++close;
    const std::string_view middle = run.substr(open, run.size() - open - close);
    if (middle.size() <= kQuoted) return std::string(run);
    return std::string(run.substr(0, open)) + startOf(middle) +
           std::string(run.substr(run.size() - close));
}

// `text` with every occurrence of `piece` replaced by `by`, in time proportional to both
// (a plain search could compare most of a long piece at every byte of a near copy of it).
std::string replaced(const std::string& text, std::string_view piece, const std::string& by) {
    std::vector<std::size_t> border(piece.size() + 1, 0);  // longest proper border per prefix
    for (std::size_t i = 1, k = 0; i < piece.size(); ++i) {
        while (k > 0 && piece[i] != piece[k]) k = border[k];
        if (piece[i] == piece[k]) ++k;
        border[i + 1] = k;
    }
    std::string out;
    std::size_t copied = 0;
    for (std::size_t i = 0, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != piece[k]) k = border[k];
        if (text[i] == piece[k]) ++k;
        if (k == piece.size()) {
            const std::size_t at = i + 1 - piece.size();
            out.append(text, copied, at - copied).append(by);
            copied = i + 1;
            k = 0;
        }
    }
    return out.append(text, copied);
}

// An error's words with nothing long of its line left whole: its arguments (everything after
// the command, as a service may repeat what it was given) and any run of more than kQuoted
// bytes without a space (a name, a file, a part of either) are cut as the quote of the line is.
// Whoever wrote the words, the driver or a service, need not think of it.
std::string shortWords(const std::string& line, const std::string& words) {
    std::size_t from = 0;
    while (from < line.size() && blank(line[from])) ++from;
    while (from < line.size() && !blank(line[from])) ++from;
    while (from < line.size() && blank(line[from])) ++from;
    const std::string_view arguments = std::string_view(line).substr(from);
    const std::string told = arguments.size() > kQuoted && words.size() >= arguments.size()
                                 ? replaced(words, arguments, startOf(arguments))
                                 : words;
    std::string out;
    for (std::size_t i = 0; i < told.size();) {
        std::size_t end = i;
        while (end < told.size() && !blank(told[end])) ++end;
        out += startOfRun(std::string_view(told).substr(i, end - i));
        for (i = end; i < told.size() && blank(told[i]); ++i) out += told[i];
    }
    return out;
}
}  // namespace

// Every error goes out here, whatever wrote its words.
bool Driver::fail(const std::string& line, const std::string& why) {
    sink_.emit("error", {{"message", "\"" + startOf(line) + "\": " + shortWords(line, why)}});
    return true;
}

bool Driver::runNext(CommandInput& in) {
    if (ended_) return false;
    std::string line;
    switch (in.next(line)) {
        case CommandInput::Next::Line:
            return run(line);
        case CommandInput::Next::Overlong:
            return fail(line, "the line is longer than " + std::to_string(kLongestLine) +
                                  " bytes and is not run");
        default:
            return false;
    }
}

engine::DisplayObject* Driver::newest(const std::string& name) const {
    return findNewest(rt_.stage(), name, nullptr);
}

void Driver::touch(engine::TouchPhase phase, double x, double y) {
    rt_.queueTouch(phase, x, y);
    rt_.advance(0);
}

Json Driver::dumpObjects() const {
    Json objects = Json::array();
    collect(rt_.stage(), "stage", objects);
    return objects;
}

Json Driver::stateFields(std::vector<EventSink::TableField>& tables, nlohmann::json& row) const {
    const auto& g = game_.globals();
    tables = {{"money", g.money.get()},
              {"hint", g.hint.get()},
              {"lvlc", g.lvlc.get()},
              {"over1", g.over1.get()}};
    auto it = g.sceneState.find(rt_.scenes().current());
    if (it != g.sceneState.end() && it->second) {
        row = it->second();
        if (!row.is_null()) tables.emplace_back("row", &row);
    }
    return {{"scene", rt_.scenes().current()}};
}

Json Driver::stateEvent() const {
    std::vector<EventSink::TableField> tables;
    nlohmann::json row;
    Json st = stateFields(tables, row);
    for (const auto& [name, value] : tables) st[name] = Json(*value);
    return st;
}

bool Driver::run(const std::string& rawLine) {
    if (ended_) return false;
    std::string line = rawLine;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.pop_back();
    std::istringstream in(line);
    std::string cmd;
    in >> cmd;
    if (cmd.empty() || cmd[0] == '#') return true;
    std::string rest;
    std::getline(in >> std::ws, rest);
    std::istringstream args(rest);
    auto word = [&args] {
        std::string w;
        args >> w;
        return w;
    };
    std::string why;

    if (cmd == "goto") {
        std::string scene = word();
        if (scene.empty()) return fail(line, "goto needs a scene name");
        if (!rt_.scenes().has(scene)) {
            return fail(line, "there is no scene named \"" + scene + "\"");
        }
        rt_.scenes().settle();  // a script's goto never waits for a slide
        if (rt_.scenes().go(scene, engine::Effect::None)) rt_.advance(0);
        return true;
    }
    if (cmd == "press" || cmd == "down" || cmd == "up") {
        std::string name = word();
        engine::DisplayObject* o = name.empty() ? nullptr : newest(name);
        if (!o) return fail(line, "there is no object named \"" + name + "\" on the stage");
        auto p = o->placement();
        if (cmd != "up") touch(engine::TouchPhase::Began, p.cx, p.cy);
        if (cmd != "down") touch(engine::TouchPhase::Ended, p.cx, p.cy);
        return true;
    }
    if (cmd == "tap") {
        double x, y;
        if (!parseNumber(word(), x) || !parseNumber(word(), y)) return fail(line, "tap needs X Y");
        touch(engine::TouchPhase::Began, x, y);
        touch(engine::TouchPhase::Ended, x, y);
        return true;
    }
    if (cmd == "wait") {
        double ms;
        if (!parseNumber(word(), ms) || ms < 0)
            return fail(line, "wait needs a number of ms, 0 or more");
        // Every frame of the wait is run, so a wait beyond this would hold the script for ages.
        if (ms > kLongestWaitMs) return fail(line, "wait is at most one day (86400000 ms)");
        rt_.advance(ms);
        return true;
    }
    if (cmd == "ad") {
        std::string type = word(), flag = word();
        engine::AdEvent ev{type, std::nullopt};
        if (flag == "ok")
            ev.isError = false;
        else if (flag == "error")
            ev.isError = true;
        else if (flag != "none")
            return fail(line, "ad needs TYPE ok|error|none");
        if (type.empty()) return fail(line, "ad needs TYPE ok|error|none");
        bool ok = true;
        rt_.dispatch([&] { ok = services_.deliverAd(ev, why); });
        if (!ok) return fail(line, why);
        return true;
    }
    if (cmd == "iap" || cmd == "share" || cmd == "alert") {
        if (rest.empty()) return fail(line, cmd + " needs an answer");
        // A store's answer is one of a few words, each of which the game acts on; another would
        // pass for a failure unseen.
        if (cmd == "iap" && !app::isPurchaseOutcome(rest)) {
            std::string known;
            for (const auto o : app::kPurchaseOutcomes)
                known += (known.empty()                        ? ""
                          : o == app::kPurchaseOutcomes.back() ? " or "
                                                               : ", ") +
                         std::string(o);
            return fail(line, "a store answers " + known);
        }
        bool ok = true;
        rt_.dispatch([&] {
            ok = cmd == "iap"     ? services_.answerPurchase(rest, why)
                 : cmd == "share" ? services_.answerShare(rest, why)
                                  : services_.pressAlert(rest, why);
        });
        if (!ok) return fail(line, why);
        return true;
    }
    if (cmd == "system") {
        engine::SystemEventType type;
        if (!engine::parseSystemEvent(word(), type)) return fail(line, "unknown system event");
        rt_.systemEvent(type);
        return true;
    }
    if (cmd == "set") {
        std::string table = word();
        std::string value;
        std::getline(args >> std::ws, value);
        auto& g = game_.globals();
        app::SaveTable t = table == "money"   ? g.money
                           : table == "hint"  ? g.hint
                           : table == "lvlc"  ? g.lvlc
                           : table == "over1" ? g.over1
                                              : nullptr;
        if (!t) return fail(line, "the tables are money, hint, lvlc and over1");
        // Inside its table the value must still be no deeper than a saved file may be.
        nlohmann::json v = app::parseBounded(value, app::kDeepestSavedValue - 1);
        if (v.is_discarded()) return fail(line, "the value is not JSON nested at most 63 deep");
        // Nor larger as a whole than the next start would read back.
        nlohmann::json changed = *t;
        changed["money"] = std::move(v);
        if (changed.dump().size() > app::kLargestSavedFile)
            return fail(line, "the table would be larger than " +
                                  std::to_string(app::kLargestSavedFile) + " bytes");
        // A turn of its own, as any change is: it is saved before the next command runs.
        rt_.dispatch([&] { *t = std::move(changed); });
        return true;
    }
    if (cmd == "dump") {
        sink_.emit("dump", {{"objects", dumpObjects()}});
        return true;
    }
    if (cmd == "state") {
        std::vector<EventSink::TableField> tables;
        nlohmann::json row;
        const Json scene = stateFields(tables, row);
        sink_.emit("state", scene, tables);
        return true;
    }
    if (cmd == "screenshot") {
        if (rest.empty()) return fail(line, "screenshot needs a file name");
        if (!screenshot)
            return fail(line, "this build cannot draw (it was built without the window frontend)");
        if (!screenshot(rest, why)) return fail(line, why);
        return true;
    }
    if (cmd == "quit") {
        rt_.systemEvent(engine::SystemEventType::ApplicationExit);
        ended_ = true;
        return false;
    }
    return fail(line, "unknown command \"" + cmd + "\"");
}

}  // namespace headless
