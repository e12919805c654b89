#pragma once
// Scenes by name. A switch is queued: the new scene is built once the handler that asked for it
// has returned, slides in over the old one, and the old scene's group is removed when the slide
// ends. Until the slide has ended, further requests are ignored (a second tap on a way out, say).

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display_object.hpp"

namespace engine {

class Runtime;

enum class Effect { None, FromRight, FromBottom };
const char* effectName(Effect effect);

using SceneFactory = std::function<std::shared_ptr<Group>()>;

class SceneManager {
  public:
    explicit SceneManager(Runtime& rt) : rt_(rt) {}
    void add(const std::string& name, SceneFactory factory);
    bool has(const std::string& name) const { return factories_.count(name) > 0; }
    std::vector<std::string> names() const;
    // Returns false (and reports it) for a scene that is not there; the current scene stays.
    bool go(const std::string& name, Effect effect);
    const std::string& current() const { return current_; }
    bool pending() const { return pending_.has_value(); }
    // A switch asked for and not yet built, or a slide still running.
    bool busy() const { return pending_.has_value() || bool(settle_); }
    // Ends a running slide at once: the new scene in place, the old ones removed.
    void settle();
    // Told of every accepted request, before the scene is built.
    std::function<void(const std::string&, Effect)> onRequest;

    static constexpr double kSlideMs = 400;

  private:
    friend class Runtime;
    void runPending();
    struct Request {
        std::string name;
        Effect effect;
    };
    Runtime& rt_;
    std::map<std::string, SceneFactory> factories_;
    std::optional<Request> pending_;
    std::function<void()> settle_;  // set while a slide runs
    std::string current_;
    std::shared_ptr<Group> currentGroup_;
};

}  // namespace engine
