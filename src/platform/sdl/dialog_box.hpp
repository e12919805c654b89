#pragma once
// One in-window dialog: the screen dimmed, a panel with a title, a message and a row of buttons
// (a column when there are more than three). Built as a small display list in content units,
// centred in the visible area, so the frame renderer draws it like the game.

#include <memory>
#include <string>
#include <vector>

#include "engine/display_object.hpp"
#include "engine/runtime.hpp"
#include "engine/text_metrics.hpp"

namespace sdlfront {

class DialogBox {
  public:
    // No buttons is taken as one "OK".
    DialogBox(const engine::Screen& screen, std::shared_ptr<const engine::TextMetrics> metrics,
              const std::string& title, const std::string& message,
              std::vector<std::string> buttons);

    const engine::Group& view() const { return *view_; }
    int buttonCount() const { return static_cast<int>(buttons_.size()); }
    const std::string& label(int button) const { return labels_.at(button - 1); }
    // The 1-based button under a point in content units, or 0.
    int buttonAt(double x, double y) const;
    // The centre of a button in content units.
    void buttonCentre(int button, double& x, double& y) const;
    // Shows a button pressed (0: none).
    void setPressed(int button);

  private:
    std::shared_ptr<engine::Group> view_;
    std::vector<std::shared_ptr<engine::Rect>> buttons_;
    std::vector<std::string> labels_;
};

}  // namespace sdlfront
