// Layout of every screen as the game shows it: each label fits in its own box and inside the
// panel it sits on, and no two buttons share any ground. Generic over the data, so a screen
// added later is checked the moment it can be reached here.
#include <cmath>
#include <sstream>

#include "FrontFixture.h"

namespace game::test {
namespace {

struct Box {
    float x, y, w, h;
};

constexpr float kSlack = 2;  // stage pixels of rounding a box may stray by
constexpr Box kStage{0, 0, tt::kStageWidth, tt::kStageHeight};

std::string path_of(const tt::Object& o) {
    std::string p;
    for (const tt::Object* at = &o; at; at = at->parent()) p = "/" + at->name() + p;
    return p;
}

bool inside(const Box& in, const Box& out) {
    return in.x >= out.x - kSlack && in.y >= out.y - kSlack &&
           in.x + in.w <= out.x + out.w + kSlack && in.y + in.h <= out.y + out.h + kSlack;
}

float overlap(const Box& a, const Box& b) {
    const float w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
    const float h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
    return w > kSlack && h > kSlack ? w * h : 0;
}

bool is_ancestor(const tt::Object& a, const tt::Object& b) {
    for (const tt::Object* at = b.parent(); at; at = at->parent())
        if (at == &a) return true;
    return false;
}

class Layout : public Front {
  protected:
    bool box(const tt::Object& o, Box& b) { return e().stage_box(o, b.x, b.y, b.w, b.h); }

    // A control parked off the stage (a dialog waiting to slide in) or wholly under a dialog is
    // not shown; one that takes a press at its centre or near a corner is, and may overlap another.
    bool shown(const tt::Object& o, const Box& b) {
        if (overlap(b, kStage) == 0) return false;
        const float ix = std::min(8.f, b.w / 4), iy = std::min(8.f, b.h / 4);
        for (tt::Vec2 at : {tt::Vec2{b.x + b.w / 2, b.y + b.h / 2}, tt::Vec2{b.x + ix, b.y + iy},
                            tt::Vec2{b.x + b.w - ix, b.y + iy}, tt::Vec2{b.x + ix, b.y + b.h - iy},
                            tt::Vec2{b.x + b.w - ix, b.y + b.h - iy}}) {
            const tt::Object* t = e().pointer_target(at);
            while (t && !t->get_component<tt::Button>()) t = t->parent();
            if (t == &o) return true;
        }
        return false;
    }

    // Every fault on the screen as it stands, one line each.
    std::string faults() {
        std::ostringstream out;
        std::vector<std::pair<tt::Object*, Box>> buttons;
        e().each_object([&](tt::Object& o) {
            if (!o.active_in_hierarchy()) return;
            Box b;
            if (o.get_component<tt::Button>() && box(o, b) && shown(o, b))
                buttons.push_back({&o, b});
            auto* text = o.get_component<tt::Text>();
            if (!text || text->text.empty() || !box(o, b)) return;
            check_label(o, *text, b, out);
        });
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                auto& [a, ab] = buttons[i];
                auto& [c, cb] = buttons[j];
                if (is_ancestor(*a, *c) || is_ancestor(*c, *a)) continue;
                if (overlap(ab, cb) > 0) out << path_of(*a) << " overlaps " << path_of(*c) << "\n";
            }
        return out.str();
    }

    void check_label(const tt::Object& o, const tt::Text& text, const Box& b,
                     std::ostringstream& out) {
        // The words: one line wide, or wrapped into lines of the box's width.
        auto* rect = o.get_component<tt::Rect>();
        const float scale = rect && rect->width > 0 ? b.w / rect->width : 1;
        const float size = text.fontSize * scale;
        const float wide = e().metrics().width(text.text, size, text.bold);
        const float lines =
            text.text.find('\n') == std::string::npos ? std::ceil(wide / std::max(b.w, 1.f)) : 0;
        const float line_height = size * 1.15f;
        if (lines > 0 && lines * line_height > b.h + kSlack && lines > 1)
            out << path_of(o) << " \"" << text.text << "\" needs " << lines << " lines of "
                << line_height << " px in a box " << b.w << " x " << b.h << "\n";
        if (size > b.h + kSlack)
            out << path_of(o) << " letters " << size << " px in a box " << b.h << " px high\n";
        // The box: inside the nearest panel it is drawn on.
        for (const tt::Object* at = o.parent(); at; at = at->parent()) {
            Box p;
            if (!at->get_component<tt::Image>() || !box(*at, p)) continue;
            if (!inside(b, p))
                out << path_of(o) << " [" << b.x << "," << b.y << " " << b.w << "x" << b.h
                    << "] sticks out of " << path_of(*at) << " [" << p.x << "," << p.y << " " << p.w
                    << "x" << p.h << "]\n";
            break;
        }
    }

    // Lets the entrances finish, then looks.
    void settle_and_check(const std::string& where) {
        seconds(1.5f);
        EXPECT_EQ(faults(), "") << "on " << where;
    }
};

TEST_F(Layout, EveryScreenOfTheMenusFitsAndNoTwoButtonsOverlap) {
    enter_main();
    settle_and_check("the main menu");
    for (GameState g : {GameState::SelectionScene, GameState::BeverageScene, GameState::BakeryScene,
                        GameState::FastFoodScene}) {
        mm().PushMenu(g);
        settle_and_check(to_string(g));
    }
}

TEST_F(Layout, EachLevelListFitsWhenItSlidesIn) {
    enter_main();
    mm().PushMenu(GameState::SelectionScene);
    seconds(1.5f);
    for (const char* shop : {"Beverage", "Bakery", "FastFood"}) {
        tap(shown_child(GameState::SelectionScene, shop));
        settle_and_check(std::string(shop) + "'s level list");
        tap(shown_child(GameState::SelectionScene, std::string(shop) + "Selection/Close"));
        seconds(1.5f);
    }
}

TEST_F(Layout, TheGateAndTheParentsCornerFit) {
    enter_main();
    seconds(1.2f);
    tap(shown_child(GameState::MainMenuScene, "ParentsButton"));
    settle_and_check("the parental gate");
    pass_gate();
    settle_and_check("the parents' corner");
    tap(find("/ParentsCorner/Panel/Card/Reset"));
    settle_and_check("the reset question");
}

}  // namespace
}  // namespace game::test
