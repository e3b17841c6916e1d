#include "game/framework/SaveNotice.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "engine/UI.h"

namespace game {

namespace {

struct Shown {
    std::set<std::string> once;  // each text once; a newer one replaces the one up
    tt::Object* up = nullptr;
    std::weak_ptr<char> up_alive;
};

}  // namespace

void SaveNotice::update() {
    shown_ += engine().time().unscaled_delta;
    if (shown_ >= seconds) {
        engine().destroy(&object());
        return;
    }
    // Stays at 1 until the last second, then falls to 0. With seconds at 20 and 19.5 shown it is
    // 0.5, which gives the card an alpha of 0.48.
    const float fade = std::clamp(seconds - shown_, 0.f, 1.f);
    object().each_in_children<tt::Image>([&](tt::Image& image) { image.color.a = 0.96f * fade; });
    object().each_in_children<tt::Text>([&](tt::Text& text) { text.color.a = fade; });
}

void SaveNotice::describe(tt::Describer& d) {
    d("seconds", seconds);
    d.state("shown", shown_);
}

tt::Object* SaveNotice::Show(tt::Engine& e, const std::string& text, const std::string& key) {
    Shown& shown = e.statics<Shown>();
    if (text.empty() || !shown.once.insert(key.empty() ? text : key).second) return nullptr;
    if (shown.up && !shown.up_alive.expired()) e.destroy(shown.up);

    // Above every canvas of the game; a root that survives the splash's scene change.
    tt::Object* root = e.create_object("SaveNotice");
    auto* canvas = root->add_component<tt::Canvas>();
    canvas->sortingOrder = 10000;
    root->add_component<tt::Rect>()->SetSize(1920, 1080);
    root->add_component<SaveNotice>();
    e.dont_destroy_on_load(root);

    tt::Object* card = e.create_object("Card", root);
    // Between the corner buttons of the menus, clear of their circles.
    card->set_local_position({0, -476, 0});
    card->add_component<tt::Rect>()->SetSize(1400, 100);
    auto* image = card->add_component<tt::Image>();
    if (auto id = e.sprites().find("panel")) image->sprite.id = *id;
    image->color = {1.0f, 0.97f, 0.84f, 0.96f};
    image->raycastTarget = false;
    image->preserveAspect = false;

    tt::Object* label = e.create_object("Text", card);
    label->add_component<tt::Rect>()->SetSize(1340, 84);
    auto* t = label->add_component<tt::Text>();
    t->text = text;
    if (e.strings().has(key)) {
        t->key = key;
        t->read_words(e.strings());
    }
    t->fontSize = 36;
    t->color = {0.35f, 0.24f, 0.05f, 1};
    t->raycastTarget = false;
    e.log().warning("on screen: " + text);
    shown.up = root;
    shown.up_alive = tt::lifetime_of(root);
    return root;
}

}  // namespace game
