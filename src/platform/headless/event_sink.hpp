#pragma once
// Writes the driver's events: one JSON object per line, "t" (the clock) and "ev" first.

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace headless {

using Json = nlohmann::ordered_json;

class EventSink {
  public:
    EventSink(std::ostream& out, std::function<double()> clock)
        : out_(out), clock_(std::move(clock)) {}
    // `fields` is an object; its members follow "t" and "ev". Once a write has failed, nothing
    // more is written.
    void emit(const std::string& ev, const Json& fields = Json::object());
    // The same, followed by fields of the saved tables' kind of JSON, written where they stand:
    // a table is never copied to be told.
    using TableField = std::pair<std::string, const nlohmann::json*>;
    void emit(const std::string& ev, const Json& fields, const std::vector<TableField>& tables);

  private:
    std::ostream& out_;
    std::function<double()> clock_;
    bool closed_ = false;
};

// Rounds to a millionth, so 0.76 x 480 prints as 364.8.
double tidy(double v);

}  // namespace headless
