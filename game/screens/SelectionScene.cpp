/*
 * Shows the three shops, slides out a shop's level list and starts the chosen level. A press on a
 * level button goes through PlayBeverage(), PlayBakery() or PlayFastFood() to play(), which swaps
 * the button for its lasting twin and calls enter_level(). That leaves the choice in the game
 * manager and pushes the shop's menu. What differs between shops, such as the property type and
 * the operation name, comes from one table. The game manager's selection flags tell start() which
 * list to open at once, and validate() checks the level buttons' wiring.
 */
#include "game/screens/SelectionScene.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/checkout/LevelProperties.h"
#include "game/framework/GameManager.h"
#include "game/framework/MenuManager.h"
#include "game/framework/SoundManager.h"

namespace game {

namespace {

// shop_entry(Shop) uses the enum's value as an index without a check, so the rows must stand in
// the order of Shop's values and a new shop needs a row here.
constexpr ShopEntry kShops[] = {
    {Shop::Beverage, "beverage", GameState::BeverageScene, "LevelPropertiesBeverage",
     "PlayBeverage"},
    {Shop::Bakery, "bakery", GameState::BakeryScene, "LevelPropertiesBakery", "PlayBakery"},
    {Shop::FastFood, "fastfood", GameState::FastFoodScene, "LevelPropertiesFastFood",
     "PlayFastFood"},
};

// Returns a reference, so that enter_level() can clear the flag in place. Beverage leaves the
// switch and is served by the last line, which also gives the function a return on every path.
bool& selection_flag(GameManager& gm, Shop s) {
    switch (s) {
        case Shop::Bakery:
            return gm.OpenLevelSelectionS;
        case Shop::FastFood:
            return gm.OpenLevelSelectionF;
        case Shop::Beverage:
            break;
    }
    return gm.OpenLevelSelectionB;
}

// The shop's own kind of level properties: a bakery button in the beverage list is no level.
LevelProperties* properties_of(const tt::Object& button, Shop s) {
    const std::string_view type = shop_entry(s).propertiesType;
    // All the level properties on the button are looked at, and the type name picks the one that
    // belongs to this shop.
    for (auto* c : button.get_components<LevelProperties>())
        if (c->type_name() == type) return c;
    return nullptr;
}

// The first object of that name below `root` (itself included) that carries the shop's level
// properties.
tt::Object* find_named(tt::Object* root, const std::string& name, Shop s) {
    if (!root) return nullptr;
    // The name alone is not enough: another object called "3" without this shop's properties is
    // passed over and the search goes on below it.
    if (root->name() == name && properties_of(*root, s)) return root;
    for (auto& ch : root->children())
        if (tt::Object* hit = find_named(ch.get(), name, s)) return hit;
    return nullptr;
}

// Level buttons of any shop below `root`.
int count_levels(const tt::Object& root) {
    // Counts objects, not components: a button with the properties of two shops adds one.
    int n = root.get_component<LevelProperties>() ? 1 : 0;
    for (auto& ch : root.children()) n += count_levels(*ch);
    return n;
}

// How many objects below `root` carry the shop's own level properties: the list's levels.
int count_shop_levels(const tt::Object& root, Shop s) {
    int n = properties_of(root, s) ? 1 : 0;
    for (auto& ch : root.children()) n += count_shop_levels(*ch, s);
    return n;
}

// Gives null for an empty reference as well as for a missing tween, so callers need a single test.
// pulse() does the same.
tt::TweenPosition* slide(const tt::Ref<tt::Object>& o) {
    return o ? o->get_component<tt::TweenPosition>() : nullptr;
}
tt::TweenScale* pulse(const tt::Ref<tt::Object>& o) {
    return o ? o->get_component<tt::TweenScale>() : nullptr;
}

// Shows a shop as open: its signboard, its button pressable and in full colour.
void show_open(const tt::Ref<tt::Object>& board, tt::SpriteRef sprite,
               const tt::Ref<tt::Object>& shop) {
    if (board)
        if (auto* im = board->get_component<tt::Image>()) im->sprite = sprite;
    if (!shop) return;
    if (auto* b = shop->get_component<tt::Button>()) b->set_enabled(true);
    if (auto* im = shop->get_component<tt::Image>()) im->color = {1, 1, 1, 1};
}

}  // namespace

const ShopEntry& shop_entry(Shop s) {
    return kShops[static_cast<int32_t>(s)];
}

// Gives null for a name that is not in the table, so callers must test the result.
const ShopEntry* shop_entry(const std::string& name) {
    for (const ShopEntry& e : kShops)
        if (name == e.name) return &e;
    return nullptr;
}

// -1 means that the button has no properties of this shop; enter_level() refuses any negative
// number.
int32_t level_number_of(const tt::Object& button, Shop s) {
    const LevelProperties* props = properties_of(button, s);
    return props ? props->levelNumber : -1;
}

void enter_level(tt::Engine& e, Shop s, tt::Object* button) {
    const ShopEntry& entry = shop_entry(s);
    const int32_t n = button ? level_number_of(*button, s) : -1;
    if (n < 0) {
        e.log().error(std::string("a level button without ") + entry.propertiesType +
                      " cannot start a level");
        return;
    }
    GameManager* gm = GameManager::Instance();
    MenuManager* mm = MenuManager::Instance();
    // Leaves before anything is changed, so a missing manager cannot result in a level that is
    // chosen but never entered.
    if (!gm || !mm) return;
    // Cleared because start() opens a list for each flag that is set; left on, it would bring this
    // list up again on the next visit.
    selection_flag(*gm, s) = false;
    ButtonClick();
    // The button and the number are stored before the push, so they are in place when the shop's
    // menu comes up.
    gm->SelectedLevel = button;
    gm->currentLevel = n;
    mm->PushMenu(entry.state);
}

// ---- the screen --------------------------------------------------------------------------

void SelectionScene::start() {
    if (GameManager* gm = GameManager::Instance()) {
        // These go through the same handlers as a press, so the backdrop and the slide match a
        // list opened by hand.
        if (gm->OpenLevelSelectionB) OnClickBeverage();
        if (gm->OpenLevelSelectionS) OnClickBakery();
        if (gm->OpenLevelSelectionF) OnClickFastFood();
    }
    tt::ProgressStore& store = engine().store();
    // The pulse marks the newest open shop. This block moves it from beverage to bakery, and the
    // food block after it moves it on to fast food, so the order of the two decides who keeps it
    // when both are open.
    if (store.get("UNLOCKED_LEVELS_SWEETS", 0) >= 1) {
        show_open(_openboard1, _boardSprite1, bakery);
        if (auto* t = pulse(bakery)) t->set_enabled(true);
        if (auto* t = pulse(beverage)) t->set_enabled(false);
        // The value 1 asks for the tween to be played once from here. Writing 2 keeps later visits
        // from playing it again, and 0 is left as it is.
        if (store.get("FirstTimeSweets", 0) == 1) {
            if (auto* t = pulse(bakery)) t->PlayForward();
            store.set("FirstTimeSweets", 2);
        }
    }
    if (store.get("UNLOCKED_LEVELS_FOOD", 0) >= 1) {
        show_open(_openboard2, _boardSprite2, fastFood);
        if (auto* t = pulse(bakery)) t->set_enabled(false);
        if (auto* t = pulse(beverage)) t->set_enabled(false);
        if (auto* t = pulse(fastFood)) t->set_enabled(true);
        if (store.get("FirstTimeFood", 0) == 1) {
            if (auto* t = pulse(fastFood)) t->PlayForward();
            store.set("FirstTimeFood", 2);
        }
    }
    store.flush();
}

void SelectionScene::open_list(const tt::Ref<tt::Object>& list) {
    ButtonClick();
    if (blackBG) blackBG->set_active(true);
    if (auto* t = slide(list)) t->PlayForward();
}

void SelectionScene::OnClickBeverage() {
    open_list(beverageSelection);
}
void SelectionScene::OnClickBakery() {
    open_list(bakerySelection);
}
void SelectionScene::OnClickFastFood() {
    open_list(fastFoodSelection);
}

void SelectionScene::OnCross() {
    ButtonClick();
    if (blackBG) blackBG->set_active(false);
    // All three lists are sent back, which saves working out which one is open.
    for (auto* list : {&beverageSelection, &bakerySelection, &fastFoodSelection})
        if (auto* t = slide(*list)) t->PlayReverse();
}

void SelectionScene::OnBackBtn() {
    ButtonClick();
    if (MenuManager* mm = MenuManager::Instance()) mm->PushMenu(GameState::MainMenuScene);
}

void SelectionScene::OnBackBtnPress() {
    // With the backdrop up a level list is open, and the back key leaves the screen alone; the
    // list is closed through OnCross().
    if (blackBG && blackBG->active_self()) return;
    if (MenuManager* mm = MenuManager::Instance()) mm->PopMenuToState(GameState::MainMenuScene);
    engine().ads().interstitial();
}

void SelectionScene::PlayBeverage(tt::Object* caller) {
    play(Shop::Beverage, caller);
}
void SelectionScene::PlayBakery(tt::Object* caller) {
    play(Shop::Bakery, caller);
}
void SelectionScene::PlayFastFood(tt::Object* caller) {
    play(Shop::FastFood, caller);
}

void SelectionScene::play(Shop s, tt::Object* caller) {
    enter_level(engine(), s, lasting_button(caller));
}

// The push below destroys this screen's copy, level buttons and all, at the end of the frame,
// while the shop reads the chosen button's properties when it starts, a frame later. So the game
// manager keeps the same button of the selection template, which lives as long as the scene.
tt::Object* SelectionScene::lasting_button(tt::Object* caller) const {
    if (!caller) return nullptr;
    MenuManager* mm = MenuManager::Instance();
    const tt::Object* templ = nullptr;
    if (mm)
        for (auto& m : mm->menus)
            if (m && m->state == state) templ = &m->object();
    if (!templ || templ == &object())
        return caller;  // Objects mode: this screen is the lasting one
    // Records the way from the button up to this screen as sibling indices. A button that is the
    // third child of the second child gives 2, 1, and the walk below reads it backwards: child 1
    // first, then child 2.
    std::vector<size_t> path;
    for (const tt::Object* o = caller; o != &object(); o = o->parent()) {
        if (!o) return caller;  // not one of this screen's buttons
        path.push_back(o->sibling_index());
    }
    const tt::Object* t = templ;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        // This test and the name test at the end catch a template whose children no longer match
        // the copy's; the pressed button itself is then used.
        if (*it >= t->child_count()) return caller;
        t = t->child(*it);
    }
    // The walk only reads the template, hence the const pointer; the cast is there because the
    // result is handed on as a changeable object.
    return t->name() == caller->name() ? const_cast<tt::Object*>(t) : caller;
}

tt::Object* SelectionScene::level_list(Shop s) const {
    switch (s) {
        case Shop::Bakery:
            return bakerySelection.get();
        case Shop::FastFood:
            return fastFoodSelection.get();
        case Shop::Beverage:
            break;
    }
    return beverageSelection.get();
}

// Level buttons are found by name, which is the plain level number, within this shop's own list.
// The result is null when there is none.
tt::Object* SelectionScene::level_button(Shop s, int n) const {
    return find_named(level_list(s), std::to_string(n), s);
}

// ---- data --------------------------------------------------------------------------------

void SelectionScene::describe(tt::Describer& d) {
    BaseMenu::describe(d);
    d("beverageSelection", beverageSelection)("bakerySelection", bakerySelection)(
        "fastFoodSelection", fastFoodSelection);
    d("_openboard1", _openboard1)("_openboard2", _openboard2)("_boardSprite1", _boardSprite1)(
        "_boardSprite2", _boardSprite2);
    d("beverage", beverage)("bakery", bakery)("fastFood", fastFood)("blackBG", blackBG);
}

void SelectionScene::operations(tt::Ops& ops) {
    ops.add("OnClickBeverage", [this] { OnClickBeverage(); });
    ops.add("OnClickBakery", [this] { OnClickBakery(); });
    ops.add("OnClickFastFood", [this] { OnClickFastFood(); });
    ops.add("OnCross", [this] { OnCross(); });
    ops.add("OnBackBtn", [this] { OnBackBtn(); });
    ops.add_object("PlayBeverage", [this](tt::Object* o) { PlayBeverage(o); });
    ops.add_object("PlayBakery", [this](tt::Object* o) { PlayBakery(o); });
    ops.add_object("PlayFastFood", [this](tt::Object* o) { PlayFastFood(o); });
    ops.add("OnBackBtnPress", [this] { OnBackBtnPress(); });
}

void SelectionScene::validate(tt::Validation& v) const {
    if (state != GameState::SelectionScene)
        v.error("state", "expected SelectionScene, found " + to_string(state));
    if (!blackBG) v.error("blackBG", "expected the backdrop of the level lists, found none");
    const std::pair<const char*, const tt::Ref<tt::Object>*> boards[] = {
        {"_openboard1", &_openboard1}, {"_openboard2", &_openboard2}};
    for (auto& [name, ref] : boards)
        if (!*ref || !(*ref)->get_component<tt::Image>())
            v.error(name, "expected a signboard with an Image, found none");
    if (!_boardSprite1)
        v.error("_boardSprite1", "expected the bakery's open signboard, found none");
    if (!_boardSprite2)
        v.error("_boardSprite2", "expected the fast-food shop's open signboard, found none");
    const std::pair<const char*, const tt::Ref<tt::Object>*> shops[] = {
        {"beverage", &beverage}, {"bakery", &bakery}, {"fastFood", &fastFood}};
    for (auto& [name, ref] : shops) {
        const tt::Object* o = ref->get();
        if (!o || !o->get_component<tt::Image>() || !o->get_component<tt::Button>() ||
            !o->get_component<tt::TweenScale>())
            v.error(name,
                    "expected a shop button with an Image, a Button and a TweenScale, found " +
                        std::string(o ? "\"" + o->name() + "\" without them" : "none"));
    }
    // Every list holds level buttons "1" to "N" of its shop, N as many as the list's data has,
    // each wired to this screen with itself as the argument: a slip in the wiring or a gap in
    // the numbering is found here and not by a child pressing "7".
    const std::pair<const char*, Shop> lists[] = {{"beverageSelection", Shop::Beverage},
                                                  {"bakerySelection", Shop::Bakery},
                                                  {"fastFoodSelection", Shop::FastFood}};
    for (auto& [field, s] : lists) {
        tt::Object* list = level_list(s);
        if (!list || !list->get_component<tt::TweenPosition>()) {
            v.error(field, "expected a level list with a TweenPosition, found none");
            continue;
        }
        const ShopEntry& entry = shop_entry(s);
        // Every button starts, reads and writes the store when the list shows: a list holds no
        // more buttons than there are level numbers.
        constexpr int kMaxButtons = LevelProperties::kMaxLevel;
        // Counts the level buttons of any shop, since a foreign button in the list takes up room
        // too. A list over the limit is reported once and its buttons are not looked at one by
        // one.
        if (const int found = count_levels(*list); found > kMaxButtons) {
            v.error(field, "expected at most " + std::to_string(kMaxButtons) +
                               " level buttons in \"" + list->name() + "\", found " +
                               std::to_string(found));
            continue;
        }
        // The count of the shop's buttons sets how far the numbering must reach. Buttons "1", "2"
        // and "4" make three, so "3" is looked for and reported. The minimum of 1 makes an empty
        // list report a missing "1" instead of passing.
        const int levels = std::max(count_shop_levels(*list, s), 1);
        for (int n = 1; n <= levels; ++n) {
            const std::string name = std::to_string(n);
            tt::Object* button = find_named(list, name, s);
            if (!button) {
                v.error(field, "expected a level button \"" + name + "\" with " +
                                   entry.propertiesType + " in \"" + list->name() +
                                   "\", found none");
                continue;
            }
            const tt::Button* b = button->get_component<tt::Button>();
            // One matching call is enough, but it must fit in all three points: this screen as
            // target, the shop's play operation, and the button itself as argument. With another
            // button as argument, a press would start that button's level.
            bool wired = false;
            if (b)
                for (const tt::BoundCall& c : b->onClick.calls)
                    wired |= c.target.get() == &object() && c.op == entry.playOp &&
                             c.object_arg.get() == button;
            if (!wired)
                v.error(field, "expected level button \"" + name + "\" to call " + entry.playOp +
                                   " of this screen with itself, found no such call");
        }
    }
}

}  // namespace game
