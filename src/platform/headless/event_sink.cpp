#include "platform/headless/event_sink.hpp"

#include <cmath>

#include "engine/log.hpp"

namespace headless {

double tidy(double v) {
    double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0 : r;  // no "-0"
}

void EventSink::emit(const std::string& ev, const Json& fields) {
    if (closed_) return;
    Json line;
    line["t"] = tidy(clock_ ? clock_() : 0);
    line["ev"] = ev;
    for (const auto& [k, v] : fields.items()) line[k] = v;
    out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    out_.flush();
    if (!out_) {
        // Whoever read the events has gone (a closed pipe): the game still plays on to its end
        // and saves, it only stops telling.
        closed_ = true;
        engine::logLine("the events can no longer be written; the run goes on without them");
    }
}

}  // namespace headless
