#pragma once
// The display list: plain objects held by shared handles. A removed object is marked removed
// and every later call on its handle does nothing, so timers and callbacks that outlive their
// scene never touch freed memory or resurrect what was taken away.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct Rgb {
    int r = 255, g = 255, b = 255;
    bool operator==(const Rgb&) const = default;
};

enum class Kind { Group, Image, Rect, Text, Button };
const char* kindName(Kind kind);

enum class TouchPhase { Began, Moved, Ended, Cancelled };
struct TouchEvent {
    TouchPhase phase;
    double x, y;  // content units, on the stage
};

// The keys the game answers besides touches.
enum class Key { None, Enter, Escape };

// The properties a transition can move; setting one directly cancels its running transition.
enum class Prop { X, Y, Opacity, XScale, YScale, Rotation };
constexpr int kPropCount = 6;

class Group;
class TextMetrics;

class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
  public:
    virtual ~DisplayObject() = default;
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    Kind kind() const { return kind_; }
    std::uint64_t serial() const { return serial_; }  // creation order, for "the newest of a name"

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    double get(Prop p) const;
    void set(Prop p, double value);  // cancels a running transition of that property
    double x() const { return get(Prop::X); }
    double y() const { return get(Prop::Y); }
    void setX(double v) { set(Prop::X, v); }
    void setY(double v) { set(Prop::Y, v); }
    void setPosition(double x, double y);
    double opacity() const { return get(Prop::Opacity); }
    void setOpacity(double v) { set(Prop::Opacity, v); }
    double xScale() const { return get(Prop::XScale); }
    double yScale() const { return get(Prop::YScale); }
    void setScale(double sx, double sy);
    double rotation() const { return get(Prop::Rotation); }
    void setRotation(double v) { set(Prop::Rotation, v); }

    // Anchor as a fraction of the object's own size: (0.5, 0.5) is the centre, (1, 0.5) the
    // middle of the right edge.
    double anchorX() const { return anchorX_; }
    double anchorY() const { return anchorY_; }
    void setAnchor(double ax, double ay);

    // Size in content units, before scaling. Texts derive theirs from the font.
    virtual double width() const { return width_; }
    virtual double height() const { return height_; }
    void setSize(double w, double h);

    // Fill colour of rectangles, tint of images, buttons and texts.
    Rgb tint() const { return tint_; }
    void setTint(Rgb c);

    // Handlers. An object without a handler of a kind lets that kind of touch through.
    std::function<void(const TouchEvent&)> onTouch;
    std::function<void()> onTap;
    // The key that works this object as a touch at its centre would: a panel's main button
    // answers Enter, its close button Escape.
    Key shortcut = Key::None;

    Group* parent() const { return parent_; }
    bool removed() const { return removed_; }
    // Takes the object (and, for a group, every member) off the display for good.
    void removeSelf();

    // Centre of the object on the stage and its effective scale, through every group above it.
    struct Placement {
        double cx, cy, sx, sy;
    };
    Placement placement() const;
    bool contains(double stageX, double stageY) const;
    // Drawn and touchable: not removed, on the stage, and neither it nor a group above it at
    // opacity 0.
    bool visibleOnStage() const;

    // Bumped by every direct set of a property; a transition started earlier sees the change.
    std::uint32_t generation(Prop p) const { return gen_[static_cast<int>(p)]; }
    void animate(Prop p, double value);  // used by the animator: sets without cancelling

  protected:
    explicit DisplayObject(Kind kind);
    virtual void onRemoved() {}

  private:
    friend class Group;
    Kind kind_;
    std::uint64_t serial_;
    std::string name_;
    double props_[kPropCount] = {0, 0, 1, 1, 1, 0};
    std::uint32_t gen_[kPropCount] = {};
    double anchorX_ = 0.5, anchorY_ = 0.5;
    double width_ = 0, height_ = 0;
    Rgb tint_;
    Group* parent_ = nullptr;
    bool removed_ = false;
};

using ObjectPtr = std::shared_ptr<DisplayObject>;

class Group : public DisplayObject {
  public:
    static std::shared_ptr<Group> make();
    // Inserting a member again moves it to the top; inserting moves it out of its old group.
    void insert(const ObjectPtr& child);
    void erase(DisplayObject* child);  // takes a member out without removing it
    const std::vector<ObjectPtr>& members() const { return members_; }
    double width() const override;
    double height() const override;

  protected:
    Group() : DisplayObject(Kind::Group) {}
    void onRemoved() override;

  private:
    std::vector<ObjectPtr> members_;
};

class Image : public DisplayObject {
  public:
    static std::shared_ptr<Image> make(std::string file, double w, double h);
    const std::string& file() const { return file_; }

  private:
    Image() : DisplayObject(Kind::Image) {}
    std::string file_;
};

class Rect : public DisplayObject {
  public:
    static std::shared_ptr<Rect> make(double w, double h, Rgb fill);

  private:
    Rect() : DisplayObject(Kind::Rect) {}
};

struct TextStyle {
    std::string font;
    double size = 14;
    double wrapWidth = 0;  // 0: one line; otherwise lines break at this width and are centred
};

class Text : public DisplayObject {
  public:
    static std::shared_ptr<Text> make(std::shared_ptr<const TextMetrics> metrics, std::string text,
                                      TextStyle style);
    const std::string& text() const { return text_; }
    void setText(std::string text);
    const TextStyle& style() const { return style_; }
    // The lines as laid out, each with its width in content units.
    struct Line {
        std::string text;
        double width;
    };
    const std::vector<Line>& lines() const { return lines_; }
    double lineHeight() const { return lineHeight_; }
    double width() const override;
    double height() const override;
    // Bumped whenever the text changes, so a renderer can cache its texture.
    std::uint32_t revision() const { return revision_; }

  private:
    Text() : DisplayObject(Kind::Text) {}
    void layout();
    std::shared_ptr<const TextMetrics> metrics_;
    std::string text_;
    TextStyle style_;
    std::vector<Line> lines_;
    double lineHeight_ = 0;
    std::uint32_t revision_ = 0;
};

struct ButtonSpec {
    std::string normalFile, pressedFile;
    double width = 0, height = 0;
    std::string label;  // empty: no label
    TextStyle labelStyle;
    std::function<void()> onPress;    // finger down on the button
    std::function<void()> onRelease;  // finger lifted while over the button
};

class Button : public DisplayObject {
  public:
    static std::shared_ptr<Button> make(std::shared_ptr<const TextMetrics> metrics,
                                        ButtonSpec spec);
    const ButtonSpec& spec() const { return spec_; }
    bool pressed() const { return pressed_; }
    const std::string& face() const { return pressed_ ? spec_.pressedFile : spec_.normalFile; }
    // The label's own layout, for drawing; null without a label.
    const Text* label() const { return label_.get(); }

  private:
    friend class TouchDispatcher;
    Button() : DisplayObject(Kind::Button) {}
    void onRemoved() override;
    ButtonSpec spec_;
    std::shared_ptr<Text> label_;
    bool pressed_ = false;
};

}  // namespace engine
