#pragma once
// A bare runtime with no services and no game: the engine on its own virtual clock.

#include <memory>
#include <string>
#include <vector>

#include "engine/runtime.hpp"

namespace engine_testing {

inline std::shared_ptr<const engine::TextMetrics> sharedMetrics() {
    static auto metrics = std::make_shared<engine::TextMetrics>(engine::defaultFontTable());
    return metrics;
}

struct Engine {
    explicit Engine(engine::Screen screen = {}) : rt(engine::Services{}, screen, sharedMetrics()) {
        rt.onError = [this](const std::string& m) { errors.push_back(m); };
    }

    // A filled rectangle centred on (x, y).
    std::shared_ptr<engine::Rect> rect(engine::Group* parent, const std::string& name, double x,
                                       double y, double w = 40, double h = 40) {
        auto r = rt.newRect(parent, w, h, {10, 20, 30});
        r->setName(name);
        r->setPosition(x, y);
        return r;
    }

    // One finger phase, delivered at the next step as a backend would.
    void finger(engine::TouchPhase phase, double x, double y) {
        rt.queueTouch(phase, x, y);
        rt.advance(0);
    }
    void down(double x, double y) { finger(engine::TouchPhase::Began, x, y); }
    void up(double x, double y) { finger(engine::TouchPhase::Ended, x, y); }
    void touchAt(double x, double y) {
        down(x, y);
        up(x, y);
    }

    engine::Runtime rt;
    std::vector<std::string> errors;
};

}  // namespace engine_testing
