#pragma once
// The script driver: reads commands, one per line, runs them on the virtual clock and writes one
// JSON object per line for every observable event. The commands and events are a contract for
// tests and tools; the README lists them.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "app/startup.hpp"
#include "engine/runtime.hpp"
#include "platform/headless/command_input.hpp"
#include "platform/headless/event_sink.hpp"
#include "platform/headless/headless_services.hpp"

namespace headless {

// Tells the sink of every scene request, every error and every saved file of a session.
void reportEvents(EventSink& sink, engine::Runtime& rt, app::StoreRegistry& stores);

class Driver {
  public:
    Driver(engine::Runtime& rt, HeadlessServices& services, EventSink& sink, app::Startup& game);
    // Runs one line. Returns false once the script has ended ("quit").
    bool run(const std::string& line);
    // The longest line taken: room for a table set to its largest. A longer one is refused with
    // an error quoting its start, and the next line runs.
    static constexpr std::size_t kLongestLine = 2 << 20;
    // Reads and runs the next line. Returns false once the input gives no more (its end, a stop
    // signal, a failure: the input says which) or the script has ended ("quit"); the caller
    // then ends the script with "quit", as the end of input counts as one.
    bool runNext(CommandInput& in);

    // Renders the current frame into a PNG; set by a frontend that can draw.
    std::function<bool(const std::string& file, std::string& why)> screenshot;

    // Every object on the stage in drawing order, as "dump" prints them.
    Json dumpObjects() const;
    // What `state` prints, as one value (the tables copied into it).
    Json stateEvent() const;

  private:
    // What `state` tells: the scene, returned, and the saved tables as they stand and the
    // level's row state (kept in `row`) as fields of their own kind, so none is copied.
    Json stateFields(std::vector<EventSink::TableField>& tables, nlohmann::json& row) const;
    // Writes the error of a line that could not run: the line's start, quoted, then `why`, in
    // which anything long the line gave is cut as the quote is. Every error goes through here.
    bool fail(const std::string& line, const std::string& why);
    engine::DisplayObject* newest(const std::string& name) const;
    void touch(engine::TouchPhase phase, double x, double y);

    engine::Runtime& rt_;
    HeadlessServices& services_;
    EventSink& sink_;
    app::Startup& game_;
    bool ended_ = false;
};

}  // namespace headless
