// Layout of every screen as the game shows it: each label fits in its own box and inside the
// panel it sits on, and no two buttons share any ground. Generic over the data, so a screen
// added later is checked the moment it can be reached here.
#include <algorithm>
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

    // In motion: an entrance or an exit under way (a one-shot tween here or above), or with
    // `loops` also what plays over the rest on purpose (a pointing hand, a wiggle, a sparkle).
    static bool moving(const tt::Object& o, bool loops) {
        for (const tt::Object* at = &o; at; at = at->parent()) {
            for (auto* t : at->get_components<tt::Tween>())
                if (t->enabled() && (loops || t->style != tt::Tween::Style::Loop)) return true;
            if (auto* a = at->get_component<tt::Animation>(); loops && a && a->enabled())
                return true;
        }
        return false;
    }

    // Every fault on the screen as it stands, one line each. What is on its way in or out is
    // looked at once it stands still.
    std::string faults() {
        std::ostringstream out;
        std::vector<std::pair<tt::Object*, Box>> buttons, pictures;
        std::vector<std::pair<tt::Object*, Box>> words;
        e().each_object([&](tt::Object& o) {
            if (!o.active_in_hierarchy()) return;
            Box b;
            if (!box(o, b)) return;
            if (auto* im = o.get_component<tt::Image>();
                im && im->enabled() && im->sprite && im->color.a > 0.05f && !moving(o, true))
                pictures.push_back({&o, b});
            if (moving(o, false)) return;
            if (o.get_component<tt::Button>() && shown(o, b)) buttons.push_back({&o, b});
            auto* text = o.get_component<tt::Text>();
            if (text && text->enabled() && !text->text.empty())
                words.push_back({&o, check_label(o, *text, b, out)});
        });
        for (size_t i = 0; i < buttons.size(); ++i)
            for (size_t j = i + 1; j < buttons.size(); ++j) {
                auto& [a, ab] = buttons[i];
                auto& [c, cb] = buttons[j];
                if (is_ancestor(*a, *c) || is_ancestor(*c, *a)) continue;
                if (overlap(ab, cb) > 0) out << path_of(*a) << " overlaps " << path_of(*c) << "\n";
            }
        // Words sit on a picture or clear of it, never half over one: an icon beside them on the
        // panel they are drawn on.
        for (auto& [label, ink] : words) {
            const tt::Object* panel = label->parent();
            while (panel && !panel->get_component<tt::Image>()) panel = panel->parent();
            if (!panel) continue;
            for (auto& [pic, pb] : pictures) {
                if (!is_ancestor(*panel, *pic) || is_ancestor(*pic, *label) ||
                    is_ancestor(*label, *pic))
                    continue;
                if (overlap(ink, pb) > 0 && !inside(ink, pb))
                    out << path_of(*label) << " \"" << label->get_component<tt::Text>()->text
                        << "\" runs over " << path_of(*pic) << "\n";
            }
        }
        return out.str();
    }

    // The words as the platform lays them out: wrapped greedily at spaces to the box's width.
    struct Lines {
        int count = 0;
        float widest = 0;
        bool word_too_wide = false;
    };
    Lines wrap(const std::string& text, float size, bool bold, float width) {
        const tt::TextMetrics& m = e().metrics();
        Lines out;
        std::istringstream paras(text);
        for (std::string para; std::getline(paras, para);) {
            std::istringstream words(para);
            std::string line;
            ++out.count;
            for (std::string word; words >> word;) {
                out.word_too_wide |= m.width(word, size, bold) > width + kSlack;
                const std::string longer = line.empty() ? word : line + " " + word;
                if (!line.empty() && m.width(longer, size, bold) > width) {
                    out.widest = std::max(out.widest, m.width(line, size, bold));
                    ++out.count;
                    line = word;
                } else {
                    line = longer;
                }
            }
            out.widest = std::max(out.widest, m.width(line, size, bold));
        }
        return out;
    }

    // Checks one label and gives the box its words cover on the stage.
    Box check_label(const tt::Object& o, const tt::Text& text, const Box& b,
                    std::ostringstream& out) {
        auto* rect = o.get_component<tt::Rect>();
        const float scale = rect && rect->width > 0 ? b.w / rect->width : 1;
        // A label that names a key shrinks its words to fit, as the screen draws them.
        const float local = rect ? text.fitted_size(rect->width, rect->height) : text.fontSize;
        const float size = local * scale;
        const Lines lines = wrap(text.text, size, text.bold, b.w);
        const float high = lines.count <= 1 ? size : lines.count * size * 1.3f;
        if (lines.word_too_wide)
            out << path_of(o) << " \"" << text.text << "\" has a word wider than its box " << b.w
                << " px\n";
        if (lines.count > 1 && high > b.h + kSlack)
            out << path_of(o) << " \"" << text.text << "\" needs " << lines.count << " lines of "
                << size << " px in a box " << b.w << " x " << b.h << "\n";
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
        const float wide = std::min(lines.widest, b.w), tall = std::min(high, b.h);
        const float left = text.alignment == tt::TextAlign::Left    ? b.x
                           : text.alignment == tt::TextAlign::Right ? b.x + b.w - wide
                                                                    : b.x + (b.w - wide) / 2;
        return {left, b.y + (b.h - tall) / 2, wide, tall};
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
