// Layout of every screen as the game shows it: each label's words fit its box, stay on the
// panel they are drawn on and never half cover an icon there; every key stays on its panel; no
// two buttons share any ground. Generic over the data, so a screen or label added later is
// checked the moment it can be reached here.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>

#include "FrontFixture.h"
#include "engine/Physics.h"
#include "game/checkout/ShopController.h"
#include "game/presentation/ScreenHand.h"
#include "game/screens/CoinGames.h"
#include "game/screens/WhoIsPlaying.h"
#include "platform/sdl/Letterbox.h"
#include "tests/game/checkout/ShopDriver.h"
#include "tests/game/presentation/Fixture.h"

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

// What a finger meets, measured from the scene dump (what --dump writes): every control a
// child may press now is at least 9 mm wide and high and 2 mm clear of the next on a 6.5-inch
// 2400 x 1080 phone and a 10-inch 1280 x 800 tablet; with big buttons, keys, notes and coins
// are at least 12 mm.
using nlohmann::json;

struct Device {
    const char* name;
    float w, h, inches;
};
constexpr Device kDevices[] = {{"a 6.5-inch 2400 x 1080 phone", 2400, 1080, 6.5f},
                               {"a 10-inch 1280 x 800 tablet", 1280, 800, 10}};
constexpr float kLeastMm = 9, kBigMm = 12, kApartMm = 2;

// Millimetres a stage pixel covers on the device: the stage drawn at the game's letterbox scale
// on a screen whose pixels a millimetre follow from its diagonal.
float mm_per_stage_px(const Device& d) {
    const float px_per_mm = std::hypot(d.w, d.h) / (d.inches * 25.4f);
    return tt::sdl::Letterbox::fit(d.w, d.h).scale / px_per_mm;
}

// The sprites drawn as notes and coins, in every money.
const std::set<std::string>& money_sprites() {
    static const std::set<std::string> names = [] {
        namespace fs = std::filesystem;
        std::vector<fs::path> files{fs::path(TT_DATA_DIR) / "sprites.json"};
        for (auto& f : fs::directory_iterator(fs::path(TT_DATA_DIR) / "sprites"))
            if (f.path().extension() == ".json") files.push_back(f.path());
        std::set<std::string> out;
        for (const fs::path& f : files) {
            std::ifstream in(f);
            const json doc = json::parse(in);
            for (auto& [name, v] : doc["sprites"].items())
                if (v.value("shape", "") == "note" || v.value("shape", "") == "coin")
                    out.insert(name);
        }
        return out;
    }();
    return names;
}

struct Target {
    int64_t id;
    std::string path;
    std::vector<int64_t> above;  // ids of the objects it lies under
    tt::Vec2 centre;
    float w, h, angle;
    bool big;  // a key, a note or a coin: big buttons make it bigger
};

const json* component(const json& o, const std::string& type) {
    for (const auto& c : o["components"])
        if (c["type"] == type && c["enabled"].get<bool>()) return &c["fields"];
    return nullptr;
}

// As the focus ring lists them (a button that takes presses, a sprite button, pointer events
// that act on a press, or a piece that can be dragged), and a locked button, which a child
// presses as well: each whose middle nothing else covers.
std::vector<Target> targets_in(const json& dump) {
    struct Seen {
        const json* o;
        std::string path;
        std::vector<int64_t> above;
        bool moving, under_calculator;
    };
    std::map<int64_t, Seen> by_id;
    std::function<void(const json&, const Seen&)> walk = [&](const json& o, const Seen& up) {
        Seen me{&o, up.path + "/" + o["name"].get<std::string>(), up.above, up.moving,
                up.under_calculator || o["name"] == "calculator"};
        for (const auto& c : o["components"])
            if (c["type"].get<std::string>().starts_with("Tween") && c["enabled"].get<bool>() &&
                c["fields"].value("style", "") == "Once")
                me.moving = true;  // on its way in or out: looked at once it stands
        by_id[o["id"].get<int64_t>()] = me;
        me.above.push_back(o["id"].get<int64_t>());
        for (const auto& ch : o["children"]) walk(ch, me);
    };
    for (const auto& scene : dump["scenes"])
        for (const auto& o : scene["objects"]) walk(o, Seen{});
    auto takes_presses = [](const json& o) {
        if (component(o, "Button")) return true;
        if (component(o, "SpriteButton")) return true;
        if (const json* p = component(o, "PointerEvents");
            p && (!p->value("onDown", json::array()).empty() ||
                  !p->value("onClick", json::array()).empty()))
            return true;
        return component(o, "UIDragObject") && component(o, "BoxCollider2D");
    };
    const json& touch = dump["touchables"];
    auto topmost_at = [&](tt::Vec2 m) -> json {
        for (const auto& t : touch) {
            const auto& b = t["box"];
            if (m.x >= b[0].get<float>() && m.x <= b[0].get<float>() + b[2].get<float>() &&
                m.y >= b[1].get<float>() && m.y <= b[1].get<float>() + b[3].get<float>())
                return t["handler"];
        }
        return nullptr;
    };
    std::vector<Target> out;
    std::set<int64_t> done;
    for (const auto& t : touch) {
        if (t["handler"].is_null()) continue;
        const int64_t id = t["handler"].get<int64_t>();
        if (!done.insert(id).second || !by_id.count(id)) continue;
        const Seen& h = by_id.at(id);
        if (h.moving || !takes_presses(*h.o) || !h.o->contains("stage")) continue;
        const json& st = (*h.o)["stage"];
        const tt::Vec2 c{st["centre"][0].get<float>(), st["centre"][1].get<float>()};
        if (c.x < 0 || c.y < 0 || c.x > tt::kStageWidth || c.y > tt::kStageHeight) continue;
        // Folded away to nothing (a calculator shrunk to a point) is not seen to be pressed.
        if (st["size"][0].get<float>() < 1 || st["size"][1].get<float>() < 1) continue;
        if (topmost_at(c) != t["handler"]) continue;
        bool money = false;
        if (const json* im = component(*h.o, "Image"); im && (*im)["sprite"].is_string())
            money = money_sprites().count((*im)["sprite"].get<std::string>()) > 0;
        // A finger meets the collider where it is given a size of its own (a small coin's).
        tt::Vec2 size{st["size"][0].get<float>(), st["size"][1].get<float>()};
        const json* box = component(*h.o, "BoxCollider2D");
        const json* rect = component(*h.o, "Rect");
        if (box && rect && box->contains("size") && (*box)["size"][0].get<float>() > 0 &&
            rect->value("width", 0.f) > 0 && rect->value("height", 0.f) > 0) {
            size.x *= (*box)["size"][0].get<float>() / (*rect)["width"].get<float>();
            size.y *= (*box)["size"][1].get<float>() / (*rect)["height"].get<float>();
        }
        out.push_back({id, h.path, h.above, c, size.x, size.y, st["angle"].get<float>(),
                       money || h.under_calculator});
    }
    return out;
}

// Stage pixels between two controls' rectangles, each as drawn; turned ones are measured in
// the turn they share.
float apart(const Target& a, const Target& b) {
    const float turn = std::abs(a.angle - b.angle) < 0.5f ? a.angle * 3.14159265f / 180 : 0;
    const tt::Vec2 d = b.centre - a.centre;
    const float dx = std::abs(d.x * std::cos(turn) - d.y * std::sin(turn));
    const float dy = std::abs(d.x * std::sin(turn) + d.y * std::cos(turn));
    auto half = [&](const Target& t, bool wide) {
        if (turn != 0 || std::abs(t.angle) < 0.5f) return (wide ? t.w : t.h) / 2;
        const float r = t.angle * 3.14159265f / 180;  // its box, turned on its own
        return (wide ? t.w * std::abs(std::cos(r)) + t.h * std::abs(std::sin(r))
                     : t.w * std::abs(std::sin(r)) + t.h * std::abs(std::cos(r))) /
               2;
    };
    const float gx = std::max(0.f, dx - half(a, true) - half(b, true));
    const float gy = std::max(0.f, dy - half(a, false) - half(b, false));
    return std::hypot(gx, gy);
}

// Every control too small or too close on either device, one line each.
std::vector<std::string> target_faults(const json& dump, bool big_buttons) {
    const std::vector<Target> all = targets_in(dump);
    std::vector<std::string> out;
    auto mm = [](float v) {
        std::ostringstream s;
        s.precision(1);
        s << std::fixed << v << " mm";
        return s.str();
    };
    for (const Device& d : kDevices) {
        const float k = mm_per_stage_px(d);
        for (const Target& t : all) {
            const float least = big_buttons && t.big ? kBigMm : kLeastMm;
            if (std::min(t.w, t.h) * k < least - 0.05f)
                out.push_back(t.path + " is " + mm(t.w * k) + " x " + mm(t.h * k) + " on " +
                              d.name + ", under " + mm(least));
        }
        for (size_t i = 0; i < all.size(); ++i)
            for (size_t j = i + 1; j < all.size(); ++j) {
                const Target &a = all[i], &b = all[j];
                // A piece lying on the control that holds it (a note on the wallet).
                auto under = [](const Target& x, const Target& y) {
                    return std::find(x.above.begin(), x.above.end(), y.id) != x.above.end();
                };
                if (under(a, b) || under(b, a)) continue;
                const float gap = apart(a, b) * k;
                if (gap < kApartMm - 0.05f)
                    out.push_back(a.path + " and " + b.path + " are " + mm(gap) + " apart on " +
                                  d.name);
            }
    }
    return out;
}

// The measure itself, on a small screen whose faults are known: a locked key too small for a phone,
// two a finger could press at once, a control under a lid (not pressable, so not measured),
// and two keys on a turned panel, clear of each other though their boxes overlap.
TEST(TargetSize, NamesWhatIsTooSmallOrTooCloseAndMeasuresTurnedKeysAsDrawn) {
    Stage s;
    auto key = [](const std::string& name, int x, int y, int size, bool locked = false) {
        return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " +
               std::to_string(y) + R"(], "components": [{"type": "Rect", "fields": {"width": )" +
               std::to_string(size) + R"(, "height": )" + std::to_string(size) +
               R"(}}, {"type": "Image"}, {"type": "Button", "fields": {"interactable": )" +
               (locked ? "false" : "true") + "}}]}";
    };
    s.build(R"({"name": "Canvas", "components": [{"type": "Canvas"},
        {"type": "Rect", "fields": {"width": 1920, "height": 1080}}], "children": [)" +
            key("Small", -600, 0, 130, true) + "," + key("A", 0, 0, 150) + "," +
            key("B", 170, 0, 150) + "," + key("C", 0, 300, 150) + "," + key("D", 190, 300, 150) +
            "," + key("Covered", 600, 0, 120) + R"(,
        {"name": "Lid", "position": [600, 0], "components": [
            {"type": "Rect", "fields": {"width": 160, "height": 160}}, {"type": "Image"}]},
        {"name": "Turned", "position": [-500, -350], "rotation": 30, "children": [)" +
            key("E", 0, 0, 150) + "," + key("F", 190, 0, 150) + "]}]}");
    s.frames(1);
    auto faults = [&](bool big) {
        const std::vector<std::string> all = target_faults(s.engine.dump(), big);
        return std::set<std::string>(all.begin(), all.end());
    };
    EXPECT_EQ(faults(false),
              (std::set<std::string>{
                  "/Canvas/Small is 8.2 mm x 8.2 mm on a 6.5-inch 2400 x 1080 phone, under 9.0 mm",
                  "/Canvas/B and /Canvas/A are 1.3 mm apart on a 6.5-inch 2400 x 1080 phone"}));
    // Big buttons ask 12 mm of keys, notes and coins only; these are none of them.
    EXPECT_EQ(faults(true), faults(false));
}

class Layout : public Front {
  protected:
    bool box(const tt::Object& o, Box& b) { return e().stage_box(o, b.x, b.y, b.w, b.h); }

    // A control parked off the stage (a dialog waiting to slide in) or wholly under a dialog is
    // not shown; one that takes a press at its centre or near a corner is, and may overlap another.
    bool button_shown(const tt::Object& o, const Box& b) {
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
            if (o.get_component<tt::Button>() && button_shown(o, b)) {
                buttons.push_back({&o, b});
                // A key or button stays on the panel it is drawn on.
                for (const tt::Object* at = o.parent(); at; at = at->parent()) {
                    Box p;
                    if (!at->get_component<tt::Image>() || !box(*at, p)) continue;
                    if (!inside(b, p))
                        out << path_of(o) << " sticks out of " << path_of(*at) << "\n";
                    break;
                }
            }
            auto* text = o.get_component<tt::Text>();
            if (text && text->enabled() && !text->text.empty())
                words.push_back({&o, check_label(o, *text, b, out)});
        });
        // Like buttons side by side (one parent, one size) show their words at one size: a row
        // whose words shrink each to its own size reads as unfinished.
        std::map<std::tuple<const tt::Object*, int, int>,
                 std::vector<std::pair<tt::Object*, float>>>
            rows;
        for (auto& [o, b] : buttons) {
            const tt::Text* label = nullptr;
            o->each_in_children<tt::Text>([&](tt::Text& t) {
                if (t.object().active_in_hierarchy() && !t.text.empty() &&
                    (!t.key.empty() || t.shrinkToFit))
                    label = &t;
            });
            const auto* r = label ? label->object().get_component<tt::Rect>() : nullptr;
            Box lb;
            if (!r || r->width <= 0 || !box(label->object(), lb)) continue;
            rows[{o->parent(), static_cast<int>(b.w), static_cast<int>(b.h)}].push_back(
                {o, label->fitted_size(r->width, r->height) * lb.w / r->width});
        }
        for (auto& [row, labels] : rows)
            for (auto& [o, size] : labels)
                if (std::abs(size - labels.front().second) > 1)
                    out << path_of(*o) << " words of " << size << " px beside "
                        << path_of(*labels.front().first) << " of " << labels.front().second
                        << " px in one row\n";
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
        const float wide = std::min(lines.widest, b.w), tall = std::min(high, b.h);
        const float left = text.alignment == tt::TextAlign::Left    ? b.x
                           : text.alignment == tt::TextAlign::Right ? b.x + b.w - wide
                                                                    : b.x + (b.w - wide) / 2;
        const Box ink{left, b.y + (b.h - tall) / 2, wide, tall};
        // The words: inside the nearest panel they are drawn on.
        for (const tt::Object* at = o.parent(); at; at = at->parent()) {
            Box p;
            if (!at->get_component<tt::Image>() || !box(*at, p)) continue;
            if (!inside(ink, p))
                out << path_of(o) << " [" << ink.x << "," << ink.y << " " << ink.w << "x" << ink.h
                    << "] sticks out of " << path_of(*at) << " [" << p.x << "," << p.y << " " << p.w
                    << "x" << p.h << "]\n";
            // On a button the words keep clear of its edges, as a printed label would.
            else if (const float m = std::min(p.h / 10, 12.f);
                     at->get_component<tt::Button>() &&
                     !inside(Box{ink.x - m, ink.y - m, ink.w + 2 * m, ink.h + 2 * m}, p))
                out << path_of(o) << " \"" << text.text << "\" reaches the edge of " << path_of(*at)
                    << "\n";
            break;
        }
        return ink;
    }

    // The gate passed as pass_gate() does, with `look` once a first digit stands in its box.
    void answer_gate(const std::function<void()>& look) {
        auto* gate = find("/ParentalGate")->get_component<ParentalGate>();
        hold(find("/ParentalGate/Panel/Card/Hold"), gate->holdSeconds + 0.1f);
        const std::string first = std::to_string(gate->right_answer());
        key_in(first.substr(0, 1));
        look();
        key_in(first.substr(1));
        for (int32_t q = 1; q < gate->questions; ++q) key_in(std::to_string(gate->right_answer()));
        EXPECT_FALSE(gate->is_open());
    }
    // Lets the entrances finish, then looks.
    void settle_and_check(const std::string& where) {
        seconds(1.5f);
        EXPECT_EQ(faults(), "") << "on " << where;
    }
};

// The whole game once in every language, as a child and a parent pass through it, looked at
// every quarter second: whatever screen, dialog or label shows on the way is checked the moment
// it stands still, so one added later is covered without a word here.
std::vector<std::string> language_codes() {
    std::ifstream in(std::string(TT_DATA_DIR) + "/lang/languages.json");
    std::vector<std::string> codes;
    const auto doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_object() && doc.contains("languages"))
        for (const auto& l : doc["languages"]) codes.push_back(l.value("code", ""));
    return codes;
}

class Tour : public Layout, public ::testing::WithParamInterface<std::string> {
  protected:
    // Runs `s` seconds in frames of `step`, acting when `act` says so, and looks at the screen
    // every quarter second. Each fault is kept once, with where it was first seen.
    void watch(const std::string& where, float s, const std::function<bool()>& act = {},
               float step = kFrame) {
        float since = 1;
        bool looked = true;
        for (float t = 0; t < s; t += step) {
            // Measuring, the child moves only right after a look, so each screen it meets is
            // looked at standing before it moves on.
            if (act && (!measure_ || looked) && act()) {
                looked = false;
                continue;
            }
            looked = false;
            e().step(step);
            since += step;
            if (since < 0.25f) continue;
            since = 0;
            note_reached();
            std::istringstream lines(layout_ ? faults() : "");
            for (std::string l; std::getline(lines, l);) found_.emplace(l, where);
            if (measure_) measure(where);
            looked = true;
        }
    }
    std::string found() const {
        std::string all;
        for (auto& [fault, where] : found_) all += where + ": " + fault + "\n";
        return all;
    }

    // The screens the tour means to show, so that it cannot pass by missing them.
    void note_reached() {
        if (!MenuManager::InScene()) return;  // asking for one would make one on the splash
        for (GameState g :
             {GameState::BeverageScene, GameState::BakeryScene, GameState::FastFoodScene})
            for (const char* part : {"Briefing", "calculator", "MoneyTray", "BlackBG/PauseDialog",
                                     "CompleteDialog", "FailDialog"})
                if (tt::Object* o = still_shown(shown_child(g, part));
                    o && o->local_scale().x > 0.99f)
                    reached_.insert(part);
        if (still_shown(find("/ParentsCorner/Panel/Card/Report/Shop0/Bars/BarTemplate(Clone)")))
            reached_.insert("report");
        if (still_shown(find("/ParentsCorner/Panel/Card/Report/Empty")))
            reached_.insert("empty report");
        if (still_shown(find("/ParentsCorner/Panel/MoneyPage/Page/Card/CentsRow")))
            reached_.insert("money with cents");
        if (still_shown(find("/ParentsCorner/Panel/Card/Pages/Play")))
            reached_.insert("the tab of play");
    }
    std::set<std::string> reached_;

    tt::Object* still_shown(tt::Object* o) {
        return o && o->active_in_hierarchy() && !moving(*o, false) ? o : nullptr;
    }
    void drag(tt::Object* from, tt::Object* to) {
        float x, y, w, h, tx, ty, tw, th;
        if (!from || !to || !e().stage_box(*from, x, y, w, h) ||
            !e().stage_box(*to, tx, ty, tw, th))
            return;
        const tt::Vec2 a{x + w / 2, y + h / 2}, b{tx + tw / 2, ty + th / 2};
        e().input().push_pointer({tt::PointerEvent::Type::Down, 0, a});
        frames(1);
        for (int i = 1; i <= 6; ++i) {
            e().input().push_pointer({tt::PointerEvent::Type::Move, 0, a + (b - a) * (i / 6.f)});
            frames(1);
        }
        e().input().push_pointer({tt::PointerEvent::Type::Up, 0, b});
        frames(1);
    }

    // A child at the counter who does what the hands show; true when it did something.
    bool serve() {
        tt::Object* shop = nullptr;
        ShopController* s = nullptr;
        for (GameState g :
             {GameState::BeverageScene, GameState::BakeryScene, GameState::FastFoodScene})
            if ((shop = shown(g))) {
                s = shop->get_component<ShopController>();
                break;
            }
        if (!s || s->customer_leaving()) return false;
        if (tt::Object* calc = still_shown(shop->find("calculator"));
            calc && calc->local_scale().x > 0.99f)
            for (auto& k : calc->children()) {
                tt::Object* hand = k->find("Hand");
                auto* b = k->get_component<tt::Button>();
                if (hand && hand->active_self() && b && b->interactable) return tap(k.get());
            }
        for (auto& c : shop->find("Rack")->children()) {
            auto* box = c->get_component<tt::BoxCollider2D>();
            if (c->tag() == "Clone" && box && box->enabled() && still_shown(c.get())) {
                drag(c.get(), shop->find("Bag"));
                return true;
            }
        }
        tt::Object* wallet = still_shown(shop->find("wallet"));
        if (!wallet) return false;
        if (auto* b = wallet->get_component<tt::Button>(); b && b->enabled()) return tap(wallet);
        for (auto& c : wallet->children())
            if (c->tag() == "Clone" && !c->destroyed() && still_shown(c.get())) {
                drag(c.get(), shop->find("MoneyTray/" + c->name().substr(0, 2)));
                return true;
            }
        tt::Object* tray = still_shown(shop->find("MoneyTray"));
        if (!tray || s->noteCount != 0 || s->remainingAmountForTempUse <= 0) return false;
        for (int v : {5, 2, 1})
            if (v <= s->remainingAmountForTempUse)
                for (auto& c : tray->children())
                    if (c->name() == std::to_string(v) + "(Clone)" && !c->destroyed() &&
                        (c->local_position() - tray->find(std::to_string(v))->local_position())
                                .sqr_length() < 1.f) {
                        drag(c.get(), wallet);
                        return true;
                    }
        return false;
    }
    // A child in the coin games who presses what the hand shows, a press at a time.
    bool play_coins() {
        if (!shown(GameState::CoinGames) || e().time().unscaled_time < next_coin_) return false;
        tt::Object* target = ScreenHand::ControlUnderHand(e());
        if (!target || !still_shown(target)) return false;
        next_coin_ = e().time().unscaled_time + 0.7;
        tap(target);
        return true;
    }
    double next_coin_ = 0;
    bool level_over(GameState g) {
        for (const char* d : {"CompleteDialog", "FailDialog"})
            if (tt::Object* o = shown_child(g, d); o && o->active_in_hierarchy()) return true;
        return false;
    }
    // As its level button starts it, locked or not.
    void start_level(GameState g, const std::string& shop, int n) {
        gm().SelectedLevel =
            find("/Root/Selection(Clone)/" + shop + "Selection/Levels/" + std::to_string(n));
        ASSERT_TRUE(gm().SelectedLevel.get()) << shop << " " << n;
        gm().currentLevel = n;
        mm().PushMenu(g);
    }
    void play_level(GameState g, const std::string& shop, int n, bool serving) {
        start_level(g, shop, n);
        const std::string where = shop + " level " + std::to_string(n);
        watch(where + ", briefing", 1.5f);
        tap(shown_child(g, "Briefing/PlayButton"));
        watch(where, 8, [&] { return serving && serve(); });
        back_key();
        watch(where + ", paused", 1.5f);
        tap(shown_child(g, "BlackBG/PauseDialog/Resume"));
        // Served, a level takes a minute or two; unserved, the patience of every customer runs
        // out, in longer frames.
        for (int i = 0; i < 400 && !level_over(g); ++i)
            watch(
                where, 1, [&] { return serving && serve(); }, serving ? kFrame : 0.25f);
        ASSERT_TRUE(level_over(g)) << where << " did not end";
        watch(where + ", result", 5);
        if (tt::Object* no = shown_child(g, "RateUsDialog/No"); no && no->active_in_hierarchy()) {
            tap(no);
            watch(where + ", result", 1.5f);
        }
    }
    // With `pages` also the corner's other tab and each money on its page, which changes what
    // comes after, so the last visit only.
    void corner(const std::string& where, bool pages = false) {
        tap(shown_child(GameState::MainMenuScene, "ParentsButton"));
        watch("the parental gate", 1.5f);
        // The hold is what a child meets; the keypad's questions and the pages are the
        // grown-ups'.
        grown_ups_ = true;
        answer_gate([&] { watch("the gate's keypad, a digit keyed", 1.5f); });
        watch(where, 1.5f);
        if (pages) {
            tap(find("/ParentsCorner/Panel/Card/Tabs/Play"));
            watch(where + ", the tab of play", 1.5f);
            tap(find("/ParentsCorner/Panel/Card/Tabs/Sound"));
            watch(where, 1);
            tap(find("/ParentsCorner/Panel/Card/Money"));
            for (const char* money : {"eur", "gbp", "usd", "play"}) {
                tap(find(std::string("/ParentsCorner/Panel/MoneyPage/Page/Card/") + money));
                watch(std::string("the page of money, ") + money, 1.5f);
            }
            tap(find("/ParentsCorner/Panel/MoneyPage/Page/Card/Close"));
            watch(where, 1);
        }
        tap(find("/ParentsCorner/Panel/Card/Learning"));
        watch("the page of learning", 1.5f);
        tap(find("/LearningPage/Page/Card/Pace"));
        watch("the page of the pace", 1.5f);
        back_key();
        back_key();
        watch(where, 1);
        tap(find("/ParentsCorner/Panel/Card/Reset"));
        watch("the reset question", 1.5f);
        tap(find("/ParentsCorner/Panel/ResetConfirm/Card/Keep"));
        watch(where, 1);
        tap(find("/ParentsCorner/Panel/Card/Close"));
        grown_ups_ = false;
        watch("the main menu", 1);
    }

    // The way through the game: the consent, the splash, the corner, the exit question, every
    // level list, a level of each shop served and one left to fail, paused and resumed.
    void tour() {
        load(0);
        watch("the consent on the first start", 1.5f);
        tap(find("/Canvas/TermsPanel/Card/Yes"));
        watch("the splash", 12);
        ASSERT_TRUE(shown(GameState::MainMenuScene)) << "the splash leads to the main menu";
        if (tt::Object* who = find("/WhoIsPlaying");
            who && who->get_component<WhoIsPlaying>()->is_open()) {
            watch("who is playing", 1.5f);
            tap(find("/WhoIsPlaying/Panel/Card/1"));
            watch("the main menu", 1.5f);
        }
        corner("the parents' corner, nothing played");
        back_key();
        watch("the exit question", 1.5f);
        tap(shown_child(GameState::MainMenuScene, "ExitDialog/Stay"));
        watch("the main menu", 1.5f);
        tap(shown_child(GameState::MainMenuScene, "PlayButton"));
        watch("the way to the shops", 6);
        ASSERT_TRUE(shown(GameState::SelectionScene));
        for (const char* shop : {"Beverage", "Bakery", "FastFood"}) {
            tap(shown_child(GameState::SelectionScene, shop));
            watch(std::string(shop) + "'s level list", 1.5f);
            tap(shown_child(GameState::SelectionScene, std::string(shop) + "Selection/Close"));
            watch("the shops", 1.5f);
        }
        if (measure_) {
            // The coin games, by following the hand: their targets (their layout, task by task
            // once it stands still, is TheCoinGamesFitInEveryLanguageAndMoney's).
            tap(shown_child(GameState::SelectionScene, "Coins"));
            layout_ = false;
            for (int i = 0; i < 90 && shown(GameState::CoinGames); ++i)
                watch("the coin games", 1, [&] { return play_coins(); });
            layout_ = true;
            ASSERT_TRUE(shown(GameState::SelectionScene)) << "the coin games lead to the shops";
            watch("the shops", 1.5f);
        }
        play_level(GameState::BeverageScene, "Beverage", 1, true);
        mm().PopMenuToState(GameState::SelectionScene);
        watch("the shops", 1.5f);
        play_level(GameState::BakeryScene, "Bakery", 1, false);
        mm().PopMenuToState(GameState::SelectionScene);
        watch("the shops", 1.5f);
        // The third shop's own words and pictures, its briefing and its counter.
        start_level(GameState::FastFoodScene, "FastFood", 1);
        watch("FastFood level 1, briefing", 1.5f);
        tap(shown_child(GameState::FastFoodScene, "Briefing/PlayButton"));
        watch("FastFood level 1", 12, [&] { return serve(); });
        mm().PopMenuToState(GameState::MainMenuScene);
        watch("the main menu", 1.5f);
        corner("the parents' corner with its report", true);
    }

    // The targets of the screen as it stands, before the child moves on. A dump is made only
    // when what may be touched, or what of it stands still, changed since the last one.
    void measure(const std::string& where) {
        // Behind the gate the pages are the grown-ups'; the gate's hold is what a child meets.
        if (grown_ups_) return;
        std::vector<std::pair<uint64_t, bool>> now;
        for (const auto& t : e().touchables())
            if (t.handler) now.push_back({t.handler->id(), entering(*t.handler)});
        if (now == last_controls_) return;
        last_controls_ = std::move(now);
        for (const std::string& l : target_faults(e().dump(), big_buttons_))
            found_.emplace(l, where);
    }
    static bool entering(const tt::Object& o) {
        for (const tt::Object* at = &o; at; at = at->parent())
            for (auto* t : at->get_components<tt::Tween>())
                if (t->enabled() && t->style == tt::Tween::Style::Once) return true;
        return false;
    }
    std::vector<std::pair<uint64_t, bool>> last_controls_;

    std::map<std::string, std::string> found_;
    bool measure_ = false, big_buttons_ = false;  // targets measured on the way
    bool layout_ = true;                          // the layout looked at on the way
    bool grown_ups_ = false;                      // through the gate, in the corner
};

TEST_P(Tour, EveryScreenAChildAndAParentMeetFitsAndNoTwoButtonsOverlap) {
    ASSERT_TRUE(e().set_language(GetParam()));
    tour();
    EXPECT_EQ(found(), "") << "in " << GetParam();
    EXPECT_EQ(reached_,
              (std::set<std::string>{"Briefing", "calculator", "MoneyTray", "BlackBG/PauseDialog",
                                     "CompleteDialog", "FailDialog", "report", "empty report",
                                     "money with cents", "the tab of play"}));
}

INSTANTIATE_TEST_SUITE_P(EachLanguage, Tour, ::testing::ValuesIn(language_codes()),
                         [](const auto& info) { return info.param; });

// The same way with the targets measured, with big buttons off and on; six children on the
// device, so "who is playing?" shows at its fullest.
class Targets : public Tour {};

TEST_P(Targets, EveryControlAChildPressesIsBigAndApartOnAPhoneAndATablet) {
    e().services().store =
        std::make_unique<Profiles>(std::make_unique<tt::MemoryStore>(&e().log()), "", e().log());
    for (int child = 2; child <= 6; ++child) ASSERT_TRUE(profiles_of(e())->ensure(child));
    big_buttons_ = GetParam() == "big";
    if (big_buttons_) e().store().set("BigButtons", 1);
    measure_ = true;
    tour();
    EXPECT_EQ(found(), "");
}

INSTANTIATE_TEST_SUITE_P(BigButtons, Targets, ::testing::Values("off", "big"),
                         [](const auto& info) { return info.param; });

// The money of a payment a level seldom shows, measured once it stands: the notes of large
// bills (six dollar notes for $104) and the change, in every money, with and without cents (from
// level 7 on a cent is the step: nine piles of euro or pound change).
TEST(Targets, TheNotesAndChangeOfEveryMoneyAreBigAndApart) {
    struct Case {
        int32_t currency;  // play, eur, gbp, usd
        bool cents, big;
        int32_t level, bill;  // the bill in the money's smallest unit
    };
    const Case cases[] = {
        {0, false, false, 1, 37},   {0, false, false, 1, 80},    {0, false, false, 1, 175},
        {0, false, true, 1, 175},   {1, false, false, 1, 13700}, {1, false, true, 1, 8800},
        {1, true, false, 1, 13750}, {1, true, false, 4, 13740},  {1, true, false, 7, 13745},
        {1, true, true, 7, 8791},   {2, false, false, 1, 8800},  {2, true, false, 7, 17563},
        {2, true, true, 4, 13740},  {3, false, false, 1, 10400}, {3, true, false, 7, 10399},
        {3, false, true, 1, 10400}, {3, true, true, 7, 4799},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("money " + std::to_string(c.currency) + (c.cents ? " with cents" : "") +
                     (c.big ? ", big buttons" : "") + ", level " + std::to_string(c.level) +
                     ", bill " + std::to_string(c.bill));
        checkout_test::ShopDriver d;
        d.e.run_settings["Currency"] = c.currency;
        d.e.run_settings["Cents"] = c.cents;
        d.e.store().set("BigButtons", c.big);
        d.start_made_level(GameState::BeverageScene,
                           d.make_level<LevelPropertiesBeverage>(c.level, 1, 1, 1), c.level);
        d.force_baskets({{1}});
        d.play();
        ASSERT_TRUE(d.serve_until_wallet());
        d.shop()->bill = c.bill;  // as if keyed
        d.press(d.wallet_to_tap());
        d.run(1.5f);
        const size_t dealt = checkout_test::notes(d).size();
        EXPECT_EQ(target_faults(d.e.dump(), c.big), std::vector<std::string>{})
            << dealt << " notes dealt";
        for (tt::Object* n : checkout_test::notes(d)) {
            d.drag(n, d.slot_for(n));
            d.run(1.5f);
        }
        ASSERT_EQ(d.shop()->noteCount, 0) << "each note taken from the top of its pile";
        EXPECT_EQ(target_faults(d.e.dump(), c.big), std::vector<std::string>{})
            << "the change's coins";
        // However wide the tray grows for the change, it leaves the purse and the amounts clear.
        const auto box = [&](const std::string& path) {
            Box b{};
            tt::Object* o = d.at(path);
            EXPECT_TRUE(o && d.e.stage_box(*o, b.x, b.y, b.w, b.h)) << path;
            return b;
        };
        for (const char* what : {"wallet", "HUD/PaidBox/Amount", "HUD/ChangeBox/Amount",
                                 "HUD/OwedBox", "Customers/C1/Face"})
            EXPECT_EQ(overlap(box("MoneyTray"), box(what)), 0) << "the tray covers " << what;
    }
}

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
    answer_gate([&] { settle_and_check("the gate's keypad, a digit keyed"); });
    settle_and_check("the parents' corner");
    tap(find("/ParentsCorner/Panel/Card/Reset"));
    settle_and_check("the reset question");
}

// The coin games in every language and money, task after task as the hand leads: each task's
// pieces, words and tray, and the end panel, looked at once they stand still.
TEST_F(Layout, TheCoinGamesFitInEveryLanguageAndMoney) {
    enter_main();
    for (const std::string& lang : language_codes())
        for (const Currency& money : Currencies()) {
            const std::string where = lang + ", " + std::string(money.code);
            ASSERT_TRUE(e().set_language(lang));
            e().run_settings["Currency"] = static_cast<int32_t>(money.kind);
            mm().PushMenu(GameState::CoinGames);
            frames(2);
            auto* games = shown(GameState::CoinGames)->get_component<CoinGames>();
            std::string seen;
            for (int step = 0; step < 60 && games->round() < 4; ++step) {
                settle_and_check(where + ", " + std::string(skill_name(games->task()->skill)));
                if (tt::Object* o = ScreenHand::ControlUnderHand(e())) tap(o);
            }
            ASSERT_EQ(games->round(), 4) << where;
            settle_and_check(where + ", the end");
            mm().PopMenuToState(GameState::MainMenuScene);
            frames(2);
        }
}

}  // namespace
}  // namespace game::test
