#include "engine/scene_manager.hpp"

#include "engine/runtime.hpp"

namespace engine {

const char* effectName(Effect effect) {
    switch (effect) {
        case Effect::None:
            return "none";
        case Effect::FromRight:
            return "fromRight";
        case Effect::FromBottom:
            return "fromBottom";
    }
    return "none";
}

void SceneManager::add(const std::string& name, SceneFactory factory) {
    factories_[name] = std::move(factory);
}

std::vector<std::string> SceneManager::names() const {
    std::vector<std::string> out;
    for (const auto& [name, f] : factories_) out.push_back(name);
    return out;
}

bool SceneManager::go(const std::string& name, Effect effect) {
    if (busy()) return false;
    if (!has(name)) {
        rt_.reportError("there is no scene named \"" + name + "\"");
        return false;
    }
    if (onRequest) onRequest(name, effect);
    pending_ = Request{name, effect};
    return true;
}

void SceneManager::runPending() {
    if (!pending_) return;
    Request req = *pending_;
    // Cleared before the build, so the new scene's constructor may itself ask for a switch.
    pending_.reset();
    std::shared_ptr<Group> group = factories_[req.name]();
    if (!group) group = Group::make();
    if (group->name().empty()) group->setName(req.name);
    // Everything under the new scene goes: the scene being left, and any scene still sliding out
    // from an earlier switch, whose own slide may never end now.
    std::vector<std::weak_ptr<DisplayObject>> leaving;
    for (const auto& m : rt_.sceneLayer().members()) {
        if (m != group) leaving.push_back(m);
    }
    auto removeLeaving = [leaving] {
        for (const auto& w : leaving) {
            if (auto o = w.lock()) o->removeSelf();
        }
    };
    current_ = req.name;
    currentGroup_ = group;
    rt_.sceneLayer().insert(group);
    const Screen& s = rt_.screen();
    if (req.effect == Effect::None || leaving.empty()) {
        group->setPosition(0, 0);
        removeLeaving();
        return;
    }
    Prop axis = req.effect == Effect::FromRight ? Prop::X : Prop::Y;
    group->set(
        axis, req.effect == Effect::FromRight ? s.width - s.originX * 2 : s.height - s.originY * 2);
    std::weak_ptr<Group> sliding = group;
    // Setting the axis directly stops the slide, so settling never runs removeLeaving twice.
    settle_ = [this, sliding, axis, removeLeaving] {
        settle_ = nullptr;
        if (auto g = sliding.lock()) g->set(axis, 0);
        removeLeaving();
    };
    rt_.transition(
        group, {{axis, 0}}, kSlideMs,
        [this, removeLeaving] {
            settle_ = nullptr;
            removeLeaving();
        },
        Easing::OutQuad);
}

void SceneManager::settle() {
    if (settle_) {
        auto finish = std::move(settle_);
        finish();
    }
}

}  // namespace engine
