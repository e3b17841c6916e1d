#include "game/presentation/FocusRing.h"

#include <algorithm>
#include <cmath>

#include "engine/Dump.h"
#include "engine/Physics.h"
#include "engine/UI.h"
#include "game/framework/StoreKeys.h"
#include "game/presentation/GuidingHand.h"
#include "game/presentation/SpriteButton.h"
#include "game/presentation/UIDragObject.h"

namespace game {

namespace {

// The ring whose filter is set: a scene's ring going away leaves the next one's alone.
struct FilterOwner {
    const FocusRing* ring = nullptr;
};

bool takes_presses(const tt::Object& o) {
    if (auto* b = o.get_component<tt::Button>(); b && b->enabled() && b->interactable) return true;
    if (auto* s = o.get_component<SpriteButton>(); s && s->enabled()) return true;
    if (auto* p = o.get_component<tt::PointerEvents>();
        p && p->enabled() && (!p->onDown.empty() || !p->onClick.empty()))
        return true;
    if (auto* d = o.get_component<UIDragObject>(); d && d->enabled()) {
        auto* box = o.get_component<tt::BoxCollider2D>();
        return box && box->enabled();
    }
    return false;
}

}  // namespace

std::vector<FocusRing::Control> FocusRing::Controls(const tt::Engine& e) {
    std::vector<Control> out;
    // Topmost first: what a finger at a point would press is the first one there.
    const std::vector<tt::Engine::Touchable> all = e.touchables();
    auto topmost_at = [&](tt::Vec2 m) -> tt::Object* {
        for (const auto& t : all)
            if (m.x >= t.x && m.x <= t.x + t.w && m.y >= t.y && m.y <= t.y + t.h) return t.handler;
        return nullptr;
    };
    for (const auto& t : all) {
        tt::Object* h = t.handler;
        if (!h || !takes_presses(*h)) continue;
        if (std::any_of(out.begin(), out.end(), [&](const Control& c) { return c.object == h; }))
            continue;
        Control c{h, t.x, t.y, t.w, t.h};
        if (h != t.object) e.stage_box(*h, c.x, c.y, c.w, c.h);
        const tt::Vec2 m = c.centre();
        if (m.x < 0 || m.y < 0 || m.x > tt::kStageWidth || m.y > tt::kStageHeight) continue;
        // Under a dialog, a backdrop or another control: not pressable where it is seen.
        if (topmost_at(m) != h) continue;
        out.push_back(c);
    }
    // Rows of about a control's height, each read left to right.
    auto row = [](const Control& c) { return std::lround(c.centre().y / 120.f); };
    std::stable_sort(out.begin(), out.end(), [&](const Control& a, const Control& b) {
        if (row(a) != row(b)) return row(a) < row(b);
        return a.centre().x < b.centre().x;
    });
    return out;
}

int32_t FocusRing::ScanSeconds(const tt::Engine& e) {
    const int32_t v = const_cast<tt::Engine&>(e).store().get(keys::kSwitchScan, 0);
    return v >= 1 && v <= 5 ? v : 0;
}

void FocusRing::describe(tt::Describer& d) {
    d("ring", ring)("margin", margin)("coolDown", coolDown);
    d.state("shown", shown_);
}

void FocusRing::awake() {
    // In one-switch play a tap anywhere is the switch: it presses where the ring stands.
    auto alive = token();
    engine().statics<FilterOwner>().ring = this;
    engine().pointer_filter = [this,
                               alive = std::weak_ptr<char>(alive)](const tt::PointerEvent& ev) {
        if (alive.expired() || ev.id == kPointer || ScanSeconds(engine()) == 0) return false;
        if (ev.type == tt::PointerEvent::Type::Down) ++taps_down_;
        if (ev.type == tt::PointerEvent::Type::Up) ++taps_up_;
        return true;
    };
}

void FocusRing::on_destroy() {
    FilterOwner& owner = engine().statics<FilterOwner>();
    if (owner.ring != this) return;
    owner.ring = nullptr;
    engine().pointer_filter = nullptr;
}

void FocusRing::update() {
    tt::Engine& e = engine();
    const int32_t scan = ScanSeconds(e);
    // Nothing to look for until a key is used: the screen is not searched on every frame of a
    // game played by touch.
    if (!shown_ && !scan && e.input().keys().empty() && taps_down_ == 0 && taps_up_ == 0) return;
    // The screen is searched every few frames, and at once when a key or a tap came: often
    // enough for a ring a child follows, and cheap enough for a game played by keys.
    const bool asked = !e.input().keys().empty() || taps_down_ || taps_up_;
    if (asked || ++frames_since_look_ >= 4 || !looked_) {
        controls_ = Controls(e);
        alive_.clear();
        for (const Control& c : controls_) alive_.emplace_back(c.object);
        frames_since_look_ = 0;
        looked_ = true;
    } else {
        // What went since the last look is no longer there to press (nor to point at).
        for (size_t i = controls_.size(); i-- > 0;)
            if (!alive_[i].get() || !alive_[i]->active_in_hierarchy()) {
                controls_.erase(controls_.begin() + static_cast<std::ptrdiff_t>(i));
                alive_.erase(alive_.begin() + static_cast<std::ptrdiff_t>(i));
            }
    }
    const std::vector<Control>& controls = controls_;
    auto known = [&](const tt::Object* o) {
        return o && std::any_of(controls.begin(), controls.end(),
                                [&](const Control& c) { return c.object == o; });
    };
    if (scan) shown_ = true;

    // The hand's control comes first whenever the hand moves to another one.
    tt::Object* under_hand = nullptr;
    if (tt::Vec2 p; HandPoint(e, p))
        for (const Control& c : controls)
            if (p.x >= c.x - 20 && p.x <= c.x + c.w + 20 && p.y >= c.y - 20 &&
                p.y <= c.y + c.h + 20) {
                under_hand = c.object;
                break;
            }
    if (under_hand && under_hand != hand_control_.get() && !holding_) {
        focused_ = tt::Ref<tt::Object>(under_hand);
        scan_wait_ = 0;
    }
    hand_control_ = tt::Ref<tt::Object>(under_hand);
    if (!known(focused_.get()) && !holding_) {
        focused_ = tt::Ref<tt::Object>(controls.empty() ? nullptr : controls.front().object);
        scan_wait_ = 0;
    }

    std::vector<tt::KeyEvent> keys = e.input().keys();
    for (; taps_down_ > 0; --taps_down_) keys.push_back({tt::KeyEvent::Key::Press, true});
    for (; taps_up_ > 0; --taps_up_) keys.push_back({tt::KeyEvent::Key::Press, false});
    for (const tt::KeyEvent& k : keys) {
        using Key = tt::KeyEvent::Key;
        if (k.key == Key::Press) {
            press(controls, k.down);
            continue;
        }
        if (!shown_) {
            shown_ = true;  // the first arrow shows where the focus is
            continue;
        }
        move(controls, k.key == Key::Left    ? Way::Left
                       : k.key == Key::Right ? Way::Right
                       : k.key == Key::Up    ? Way::Up
                                             : Way::Down);
    }

    if (scan && !holding_ && !controls.empty()) {
        scan_wait_ += e.time().unscaled_delta;
        if (scan_wait_ >= static_cast<float>(scan)) {
            scan_wait_ = 0;
            size_t i = 0;
            while (i < controls.size() && controls[i].object != focused_.get()) ++i;
            focused_ = tt::Ref<tt::Object>(controls[(i + 1) % controls.size()].object);
        }
    }
    // Said in the log when it moves, so a run played by keys can be followed (and a test can
    // wait for the ring instead of guessing times).
    if (shown_ && focused_.get() != said_.get()) {
        said_ = focused_;
        if (tt::Object* f = focused_.get())
            e.log().info("Focus on " + tt::path_of(f) +
                         (f == hand_control_.get() ? " (under the hand)" : ""));
    }
    draw(controls);
}

const FocusRing::Control* FocusRing::Next(const std::vector<Control>& controls,
                                          const tt::Object* from, Way way) {
    auto at = std::find_if(controls.begin(), controls.end(),
                           [&](const Control& c) { return c.object == from; });
    if (at == controls.end()) return controls.empty() ? nullptr : &controls.front();
    const size_t i = static_cast<size_t>(at - controls.begin()), n = controls.size();
    const Control* on = &controls[(i + 1) % n];
    const Control* back = &controls[(i + n - 1) % n];
    if (way == Way::Right) return on;
    if (way == Way::Left) return back;
    const tt::Vec2 c = at->centre();
    const Control* best = nullptr;
    float best_score = 0;
    for (const Control& o : controls) {
        if (&o == &*at) continue;
        const tt::Vec2 d = o.centre() - c;
        const float along = way == Way::Down ? d.y : -d.y;
        // Above or below, not beside: a row of keys is one row.
        if (along < std::min(at->h, o.h) / 2) continue;
        const float score = along + 2 * std::abs(d.x);
        if (!best || score < best_score) {
            best = &o;
            best_score = score;
        }
    }
    if (best) return best;
    return way == Way::Down ? on : back;
}

void FocusRing::move(const std::vector<Control>& controls, Way way) {
    if (const Control* to = Next(controls, focused_.get(), way)) {
        focused_ = tt::Ref<tt::Object>(to->object);
        scan_wait_ = 0;
    }
}

void FocusRing::press(const std::vector<Control>& controls, bool down) {
    tt::Engine& e = engine();
    if (!down) {
        if (holding_) e.input().push_pointer({tt::PointerEvent::Type::Up, kPointer, held_at_});
        holding_ = false;
        return;
    }
    if (holding_) return;
    const double now = e.time().unscaled_time;
    if (ScanSeconds(e) && now - last_press_ < coolDown) return;
    if (!shown_) {
        shown_ = true;  // a first press only shows the ring
        return;
    }
    auto at = std::find_if(controls.begin(), controls.end(),
                           [&](const Control& c) { return c.object == focused_.get(); });
    if (at == controls.end()) return;
    last_press_ = now;
    holding_ = true;
    held_at_ = at->centre();
    e.log().info("Focus pressed " + tt::path_of(at->object));
    e.input().push_pointer({tt::PointerEvent::Type::Down, kPointer, held_at_});
}

void FocusRing::draw(const std::vector<Control>& controls) {
    tt::Object* r = ring.get();
    if (!r) return;
    auto at = std::find_if(controls.begin(), controls.end(),
                           [&](const Control& c) { return c.object == focused_.get(); });
    const bool on = shown_ && at != controls.end();
    if (r->active_self() != on) r->set_active(on);
    if (!on) return;
    // Around the control as it is drawn: a key of a calculator still turning in turns with it.
    tt::Engine::StageRect drawn{at->centre(), at->w, at->h, 0};
    engine().stage_rect(*at->object, drawn);
    // The ring's canvas spans the stage with its origin in the middle, y up.
    const tt::Vec2 m = drawn.centre;
    r->set_local_position({m.x - tt::kStageWidth / 2, tt::kStageHeight / 2 - m.y, 0});
    r->set_local_rotation({0, 0, drawn.angle});
    if (auto* rect = r->get_component<tt::Rect>())
        rect->SetSize(drawn.w + 2 * margin, drawn.h + 2 * margin);
    // A light line inside the dark one, so the ring shows on any colour.
    if (tt::Object* inner = r->find("Inner"))
        if (auto* rect = inner->get_component<tt::Rect>())
            rect->SetSize(drawn.w + 2 * margin - 20, drawn.h + 2 * margin - 20);
}

}  // namespace game
