#include "platform/headless/event_sink.hpp"

#include <cmath>

#include "engine/log.hpp"

namespace headless {

double tidy(double v) {
    double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0 : r;  // no "-0"
}

void EventSink::emit(const std::string& ev, const Json& fields) {
    emit(ev, fields, {});
}

void EventSink::emit(const std::string& ev, const Json& fields,
                     const std::vector<TableField>& tables) {
    if (closed_) return;
    auto text = [](const auto& v) {
        return v.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    // The fields are written where they stand, after "t" and "ev": a copy of a large one (a saved
    // table) would cost as much again as writing it.
    std::string line = text(Json{{"t", tidy(clock_ ? clock_() : 0)}, {"ev", ev}});
    line.pop_back();
    auto add = [&](const std::string& name, const std::string& value) {
        line += ',';
        line += text(Json(name));
        line += ':';
        line += value;
    };
    for (const auto& [k, v] : fields.items()) add(k, text(v));
    for (const auto& [k, v] : tables) add(k, text(*v));
    out_ << line << "}\n";
    out_.flush();
    if (!out_) {
        // Whoever read the events has gone (a closed pipe): the game still plays on to its end
        // and saves, it only stops telling.
        closed_ = true;
        engine::logLine("the events can no longer be written; the run goes on without them");
    }
}

}  // namespace headless
