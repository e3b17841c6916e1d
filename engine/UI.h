#pragma once
// Interface elements, world sprites and the camera. Interface sizes are in reference pixels;
// a screen-space canvas follows the camera at 100 pixels per world unit (at rest).
#include <string>
#include <vector>

#include "Fields.h"
#include "Object.h"
#include "Render.h"
#include "Strings.h"

namespace tt {

class Camera : public Component {
    TT_COMPONENT(Camera)
  public:
    float orthographicSize = 5.4f;  // half the view height in world units
    Color background{0.53f, 0.81f, 0.92f, 1};
    void describe(Describer& d) override {
        d("orthographicSize", orthographicSize)("background", background);
    }
};

// What data may ask of a label or a box: each label is drawn into one texture, so a giant size
// or a book-length text would take the memory of the device before a frame shows.
constexpr float kMaxFontSize = 512;
constexpr size_t kMaxTextBytes = 4096;
constexpr float kMaxRectSide = 16384;  // well past any stage of 1920 x 1080 that a screen shows

// A rectangle: the box of an interface element, its hit area, its layout size.
class Rect : public Component {
    TT_COMPONENT(Rect)
  public:
    float width = 100, height = 100;
    Vec2 pivot{0.5f, 0.5f};  // 0..1 within the box; the object's position is the pivot
    void SetSize(float w, float h) {
        width = w;
        height = h;
    }
    void describe(Describer& d) override { d("width", width)("height", height)("pivot", pivot); }
    void validate(Validation& v) const override;
};

class Canvas : public Component {
    TT_COMPONENT(Canvas)
  public:
    enum class RenderMode : int32_t {
        ScreenSpaceOverlay = 0,
        ScreenSpaceCamera = 1,
        WorldSpace = 2
    };
    int32_t sortingOrder = 0;
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    bool follows_camera() const { return renderMode != RenderMode::WorldSpace; }
    void describe(Describer& d) override;
};

class Image : public Component {
    TT_COMPONENT(Image)
  public:
    SpriteRef sprite;
    Color color;
    FillMethod fillMethod = FillMethod::None;
    bool raycastTarget = true;  // takes presses (and so blocks what lies beneath)
    bool preserveAspect = true;

    float fillAmount() const { return fill_; }
    void set_fillAmount(float v) { fill_ = clamp01(v); }  // kept within 0..1
    void describe(Describer& d) override;

  private:
    float fill_ = 1;
};

// A label. With a `key` its text is that key's words in the language in use (data/lang/), read
// when the scene loads and again whenever the language changes; such a label shrinks its font
// to fit its box, since the same words run longer in one language than in another.
class Text : public Component {
    TT_COMPONENT(Text)
  public:
    std::string text;
    std::string key;
    float fontSize = 48;
    Color color{0.2f, 0.2f, 0.25f, 1};
    TextAlign alignment = TextAlign::Center;
    bool bold = false;
    bool raycastTarget = false;
    bool shrinkToFit = false;  // shrinks as a keyed label does (an amount of money grows longer)
    void describe(Describer& d) override;
    void validate(Validation& v) const override;
    // Takes the key's words, when there is a key.
    void read_words(const Strings& strings);
    // The font size that fits the text in a box of w x h (as drawn: wrapped at spaces, lines
    // 1.3 sizes apart); `fontSize` when it fits, or when there is no key and no shrinkToFit. Kept
    // until something changes.
    float fitted_size(float w, float h) const;
    // The size its own words fit, before a row it belongs to (OneSize) brings it down.
    float own_fitted_size(float w, float h) const;
    void share_size(float size) { shared_ = size; }

  private:
    float shared_ = 0;
    mutable std::string fit_text_;
    mutable float fit_w_ = -1, fit_h_ = -1, fit_in_ = -1, fit_out_ = 0;
};

// Its labels that fit their boxes by shrinking, all drawn at the size the tightest of them fits:
// a row of buttons or tabs whose words differ in size reads as unfinished.
class OneSize : public Component {
    TT_COMPONENT(OneSize)
  public:
    std::vector<Ref<Object>> members;  // the buttons of the row; none: everything below
    void update() override;
    void describe(Describer& d) override { d("members", members); }
};

// The largest size up to `size` at which `text`, wrapped at spaces to `w`, fits `w` x `h`; never
// below half of `size` (a box that small is a layout fault to see, not to hide).
float fit_font_size(const TextMetrics& m, const std::string& text, float size, bool bold, float w,
                    float h);

// A label whose markup marks named links: <link=name>shown text</link>. A tap on a link raises
// `link_clicked` with the link's name and calls `onLinkClick` with it.
class LinkText : public Component {
    TT_COMPONENT(LinkText)
  public:
    std::string text;
    std::string key;  // as a Text's key; the words keep the link names of the scene
    float fontSize = 36;
    Color color{0.2f, 0.2f, 0.25f, 1};
    Color linkColor{0.1f, 0.4f, 0.9f, 1};
    Binding onLinkClick;
    Signal<const std::string&> link_clicked;

    struct Span {
        std::string text;
        std::string link;  // empty: plain text
    };
    // The markup split into plain and link spans.
    static std::vector<Span> parse(const std::string& markup);
    // The link under a point given in the label's local box coordinates (origin top-left of the
    // box, pixels), laid out line by line with the engine's text metrics; empty if none.
    std::string link_at(Vec2 local, float box_width) const;
    // Lines of spans as laid out for drawing and hit tests.
    struct Piece {
        std::string text;
        std::string link;
        float x, y, w;  // within the box, pixels
    };
    // Cached until the text or the width changes; drawing points into it. A line wider than
    // the box shrinks the whole label (laid_size), so every word of a link stays one piece.
    const std::vector<Piece>& layout(float box_width) const;
    float laid_size() const { return laid_font_; }

    bool handles_pointer() const override { return true; }
    void on_pointer_click(const PointerData& p) override;
    void describe(Describer& d) override;
    void validate(Validation& v) const override;
    void read_words(const Strings& strings);

  private:
    void lay_out(float box_width, float size) const;
    mutable std::vector<Piece> pieces_;
    mutable std::string laid_text_;
    mutable float laid_width_ = -1;
    mutable float laid_size_ = -1;
    mutable float laid_font_ = 0;
};

class Button : public Component {
    TT_COMPONENT(Button)
  public:
    bool interactable = true;  // pressable
    bool looksUnlit = false;   // pressable, but drawn as a button that is not
    Binding onClick;
    Binding onRefused;  // a click while not pressable (the game counts wrong presses)
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.8f, 0.8f, 0.8f, 1};
    Color disabledColor{0.75f, 0.75f, 0.75f, 0.55f};
    bool pressed() const { return pressed_; }

    bool handles_pointer() const override { return true; }
    void on_pointer_down(const PointerData&) override;
    void on_pointer_up(const PointerData&) override;
    void on_pointer_click(const PointerData&) override;
    void describe(Describer& d) override;
    // The tint the button gives the image on its own object.
    Color tint() const;

  private:
    bool pressed_ = false;
};

// Press and release bindings for objects that are not buttons (a note that changes its picture
// while held).
class PointerEvents : public Component {
    TT_COMPONENT(PointerEvents)
  public:
    Binding onDown, onUp, onClick;
    bool handles_pointer() const override { return true; }
    void on_pointer_down(const PointerData&) override { onDown.invoke(); }
    void on_pointer_up(const PointerData&) override { onUp.invoke(); }
    void on_pointer_click(const PointerData&) override { onClick.invoke(); }
    void describe(Describer& d) override { d("onDown", onDown)("onUp", onUp)("onClick", onClick); }
};

class SpriteRenderer : public Component {
    TT_COMPONENT(SpriteRenderer)
  public:
    SpriteRef sprite;
    Color color;
    int32_t sortingOrder = 0;
    // The sprite's size in world units at scale 1.
    Vec2 bounds_size() const;
    void describe(Describer& d) override;
};

}  // namespace tt
