#include "platform/headless/event_sink.hpp"

#include <cmath>

namespace headless {

double tidy(double v) {
    double r = std::round(v * 1e6) / 1e6;
    return r == 0 ? 0 : r;  // no "-0"
}

void EventSink::emit(const std::string& ev, const Json& fields) {
    Json line;
    line["t"] = tidy(clock_ ? clock_() : 0);
    line["ev"] = ev;
    for (const auto& [k, v] : fields.items()) line[k] = v;
    out_ << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
    out_.flush();
}

}  // namespace headless
