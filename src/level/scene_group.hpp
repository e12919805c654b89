#pragma once
// The group a level scene returns to the scene manager. It owns its build, so the build lives
// exactly as long as its screen is on display (and as long as its own timers wait); removing
// the group lets the build go.

#include <memory>

#include "engine/display_object.hpp"
#include "level/level_scene.hpp"

namespace level {

class SceneGroup : public engine::Group {
  public:
    SceneGroup() = default;
    void own(std::shared_ptr<LevelScene> scene) { scene_ = std::move(scene); }

  protected:
    void onRemoved() override {
        engine::Group::onRemoved();
        scene_.reset();  // the build holds this group too; letting go here breaks the cycle
    }

  private:
    std::shared_ptr<LevelScene> scene_;
};

}  // namespace level
