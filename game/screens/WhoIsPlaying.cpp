/*
 * Lets the children on one device switch between their profiles, and keeps the main menu's small
 * picture in step. start() and Open() both lead to show(), which lays out one button for each slot
 * in use; Choose() takes a slot number as text, switches the profile and closes the panel. badge()
 * runs on every update, whether or not the panel is open. The current child is read from Profiles
 * each time and never kept here.
 */
#include "game/screens/WhoIsPlaying.h"

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/framework/MenuManager.h"
#include "game/framework/Profiles.h"
#include "game/framework/SoundManager.h"

namespace game {

namespace {
constexpr float kStepX = 400, kRowY = 190;
}  // namespace

tt::SpriteRef WhoIsPlaying::picture_of(tt::Engine& e, int n) {
    const WhoIsPlaying* w = e.find_first<WhoIsPlaying>();
    // Numbers start at 1, and n < 1 is ruled out before the cast, where a negative would turn into
    // a huge index.
    if (!w || n < 1 || static_cast<size_t>(n) > w->pictures.size()) return {};
    return w->pictures[static_cast<size_t>(n - 1)];
}

void WhoIsPlaying::start() {
    const Profiles* p = profiles_of(engine());
    // Open() does not repeat this test; badge() hides the menu's button by the same condition, so
    // change the two together.
    if (p && !p->pinned && p->slots().size() > 1) show();
}

void WhoIsPlaying::update() {
    // The menu is made afresh on each visit, so its picture of the child is set as it comes.
    badge();
}

void WhoIsPlaying::Open() {
    ButtonClick();
    show();
}

void WhoIsPlaying::show() {
    const Profiles* p = profiles_of(engine());
    if (!panel || !p) return;
    const std::vector<int> slots = p->slots();
    // Rows of three at most, each row centred: big targets, far apart.
    const size_t rows = (slots.size() + 2) / 3;
    // Counts the buttons placed so far, so unused slots leave no gap: with slots 1 and 3 in use,
    // button "3" takes the second place.
    size_t shown = 0;
    for (auto& ref : buttons) {
        tt::Object* b = ref.get();
        if (!b) continue;
        const int slot = std::atoi(b->name().c_str());
        const auto at = std::find(slots.begin(), slots.end(), slot);
        b->set_active(at != slots.end());
        if (at == slots.end()) continue;
        const size_t i = shown++;
        const size_t row = i / 3;
        const size_t in_row = row + 1 < rows ? 3 : slots.size() - row * 3;
        // Five slots make (5 + 2) / 3 = 2 rows. The first holds three, at x = -400, 0 and 400; the
        // second holds 5 - 3 = 2, at -200 and 200.
        const float x = (static_cast<float>(i % 3) - (static_cast<float>(in_row) - 1) / 2) * kStepX;
        // A single row sits at -60; two rows sit at 190 - 60 = 130 and -190 - 60 = -250. Every row
        // after the first gets the same y, so the layout has room for two.
        const float y = rows == 1 ? -60 : row == 0 ? kRowY - 60 : -kRowY - 60;
        b->set_local_position({x, y, 0});
        if (tt::Object* pic = b->find("Picture"))
            if (auto* im = pic->get_component<tt::Image>())
                im->sprite = picture_of(engine(), p->picture(slot));
    }
    panel->set_active(true);
    engine().log().info("Who is playing: asked");
}

void WhoIsPlaying::Choose(const std::string& slot) {
    Profiles* p = profiles_of(engine());
    // is_open() also proves that panel is set, which the set_active call below relies on.
    if (!is_open() || !p) return;
    const int n = std::atoi(slot.c_str());
    // A slot that Profiles turns down leaves the panel open and silent, so another picture can be
    // chosen.
    if (!p->use(n)) return;
    ButtonClick();
    panel->set_active(false);
    // The child's own voice setting is obeyed from now on.
    if (SoundManager* sm = SoundManager::InScene()) sm->ApplySettings();
    engine().log().info("Who is playing: " + slot);
}

void WhoIsPlaying::badge() {
    MenuManager* mm = MenuManager::Instance();
    BaseMenu* menu = mm ? mm->ShownMenu(GameState::MainMenuScene) : nullptr;
    tt::Object* b = menu ? menu->object().find("ChildButton") : nullptr;
    if (!b) return;
    const Profiles* p = profiles_of(engine());
    const bool many = p && !p->pinned && p->slots().size() > 1;
    // This runs on every update, so the button is switched only when its state has to change.
    if (b->active_self() != many) b->set_active(many);
    if (!many) return;
    if (tt::Object* pic = b->find("Picture"))
        if (auto* im = pic->get_component<tt::Image>())
            im->sprite = picture_of(engine(), p->picture(p->current()));
}

void WhoIsPlaying::describe(tt::Describer& d) {
    d("panel", panel)("buttons", buttons)("pictures", pictures);
}

void WhoIsPlaying::operations(tt::Ops& ops) {
    ops.add("Open", [this] { Open(); });
    ops.add_string("Choose", [this](const std::string& s) { Choose(s); });
}

void WhoIsPlaying::validate(tt::Validation& v) const {
    if (!panel)
        v.error("panel", "expected the panel of pictures, found none");
    else if (panel->active_self())
        v.error("panel", "expected the panel hidden until the game asks who is playing");
    if (buttons.size() != static_cast<size_t>(Profiles::kMost))
        v.error("buttons", "expected " + std::to_string(Profiles::kMost) + " buttons, found " +
                               std::to_string(buttons.size()));
    for (size_t i = 0; i < buttons.size(); ++i) {
        const tt::Object* b = buttons[i].get();
        if (!b) continue;
        // The name is what counts: show() and Choose() turn it into the slot number, so the button
        // at index 0 must be called "1".
        if (b->name() != std::to_string(i + 1))
            v.error("buttons", "expected button " + std::to_string(i) + " named \"" +
                                   std::to_string(i + 1) + "\", found \"" + b->name() + "\"");
        v.require_child(b, "Picture", "buttons");
    }
    if (pictures.size() != static_cast<size_t>(Profiles::kPictures))
        v.error("pictures", "expected " + std::to_string(Profiles::kPictures) +
                                " pictures, found " + std::to_string(pictures.size()));
}

}  // namespace game
