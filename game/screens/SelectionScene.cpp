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
#include "game/framework/StoreKeys.h"
#include "game/presentation/ScreenHand.h"

namespace game {

namespace {

// The shop's own kind of level properties: a bakery button in the beverage list is no level.
LevelProperties* properties_of(const tt::Object& button, Shop s) {
    const std::string_view type = shop_row(s).propertiesType;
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

// The panel that holds a shop's level buttons, and its buttons in level order.
tt::Object* level_panel(tt::Object* list, Shop s) {
    tt::Object* first = find_named(list, "1", s);
    return first ? first->parent() : nullptr;
}
std::vector<tt::Object*> panel_buttons(const tt::Object& panel, Shop s) {
    std::vector<tt::Object*> out;
    for (auto& ch : panel.children())
        if (properties_of(*ch, s)) out.push_back(ch.get());
    std::stable_sort(out.begin(), out.end(), [s](tt::Object* a, tt::Object* b) {
        return level_number_of(*a, s) < level_number_of(*b, s);
    });
    return out;
}
tt::Vec2 size_of(const tt::Object& o) {
    const auto* r = o.get_component<tt::Rect>();
    return r ? tt::Vec2{r->width, r->height} : tt::Vec2{};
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

namespace {
// Today's list: buttons 280 apart across, 300 down, the two rows a little below the panel's
// middle so the stars under the lower row stay on the card.
constexpr float kPitchX = 280, kPitchY = 300, kCentreY = -40;
constexpr int kColumns = 5;
}  // namespace

tt::Vec2 LevelGrid::place(int i) const {
    const int col = i % columns, row = i / columns;
    return {
        (static_cast<float>(col) - static_cast<float>(columns - 1) / 2) * kPitchX * scale,
        kCentreY + (static_cast<float>(rows - 1) / 2 - static_cast<float>(row)) * kPitchY * scale};
}

LevelGrid level_grid(int count, tt::Vec2 button, tt::Vec2 panel) {
    LevelGrid best;
    if (count <= 0) return best;
    for (int cols = std::min(count, kColumns); cols <= count; ++cols) {
        const int rows = (count + cols - 1) / cols;
        // Every button's box inside the panel, the rows about kCentreY.
        const float across = (static_cast<float>(cols - 1) * kPitchX + button.x) / panel.x;
        const float down = (static_cast<float>(rows - 1) * kPitchY / 2 + button.y / 2) /
                           (panel.y / 2 - std::abs(kCentreY));
        const float scale = std::min({1.f, 1 / across, 1 / down});
        if (scale > best.scale) best = {cols, rows, scale};
        if (scale >= 1) break;
    }
    return best;
}

// -1 means that the button has no properties of this shop; enter_level() refuses any negative
// number.
int32_t level_number_of(const tt::Object& button, Shop s) {
    const LevelProperties* props = properties_of(button, s);
    return props ? props->levelNumber : -1;
}

void enter_level(tt::Engine& e, Shop s, tt::Object* button) {
    const ShopRow& entry = shop_row(s);
    const int32_t n = button ? level_number_of(*button, s) : -1;
    if (n < 0) {
        e.log().error(std::string("a level button without ") + entry.propertiesType +
                      " cannot start a level");
        return;
    }
    GameManager* gm = GameManager::Instance();
    MenuManager* mm = MenuManager::Instance();
    if (!gm || !mm) return;
    gm->*entry.listFlag = false;
    ButtonClick();
    gm->SelectedLevel = button;
    gm->currentLevel = n;
    mm->PushMenu(entry.traits.state);
}

// ---- the screen --------------------------------------------------------------------------

SelectionScene::SelectionScene() : places(shop_table().size()) {
    state = GameState::SelectionScene;
}

// The shop whose fifth level opens `row` (nullptr: open from the start).
static const ShopRow* opener_of(const ShopRow& row) {
    for (const ShopRow& r : shop_table())
        if (r.traits.nextShopKey &&
            std::string_view(r.traits.nextShopKey) == row.traits.unlockedKey)
            return &r;
    return nullptr;
}

void SelectionScene::awake() {
    for (const ShopRow& row : shop_table()) {
        tt::Object* panel = level_panel(level_list(row.shop), row.shop);
        if (!panel) continue;
        const auto buttons = panel_buttons(*panel, row.shop);
        if (buttons.empty()) continue;
        const LevelGrid grid =
            level_grid(static_cast<int>(buttons.size()), size_of(*buttons[0]), size_of(*panel));
        for (size_t i = 0; i < buttons.size(); ++i) {
            const tt::Vec2 at = grid.place(static_cast<int>(i));
            buttons[i]->set_local_position({at.x, at.y, 0});
            buttons[i]->set_local_scale({grid.scale, grid.scale, 1});
        }
    }
}

bool SelectionScene::shut(Shop s) const {
    return engine().store().get(keys::shop_key(keys::kShut, shop_row(s).traits), 0) == 1;
}

void SelectionScene::start() {
    if (GameManager* gm = GameManager::Instance())
        for (const ShopRow& row : shop_table())
            if (gm->*row.listFlag && !shut(row.shop)) open_list(row.shop);
    tt::ProgressStore& store = engine().store();
    // A shop opened shows its board; the newest open shop's button is the one that pulses.
    const auto rows = shop_table();
    for (size_t i = 0; i < rows.size(); ++i) {
        const ShopRow* opener = opener_of(rows[i]);
        if (!opener || store.get(rows[i].traits.unlockedKey, 0) < 1) continue;
        const ShopPlace& p = places[i];
        show_open(p.board, p.openBoard, p.button);
        for (size_t j = 0; j < i; ++j)
            if (auto* t = pulse(places[j].button)) t->set_enabled(false);
        if (auto* t = pulse(p.button)) t->set_enabled(true);
        if (const char* first = opener->traits.nextShopFirstTime; store.get(first, 0) == 1) {
            if (auto* t = pulse(p.button)) t->PlayForward();
            store.set(first, 2);
        }
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        tt::Object* b = places[i].button.get();
        if (!b || !shut(rows[i].shop)) continue;
        if (tt::Object* board = b->find("Board"))
            if (auto* im = board->get_component<tt::Image>(); im && shutBoard)
                im->sprite = shutBoard;
        if (auto* button = b->get_component<tt::Button>()) button->set_enabled(false);
        if (auto* im = b->get_component<tt::Image>()) im->color = {0.79f, 0.79f, 0.79f, 1};
        if (auto* t = pulse(places[i].button)) t->set_enabled(false);
    }
    store.flush();
}

namespace {

// The level a child plays next in a shop: its newest open one, if the shop has it.
tt::Object* newest_level(const SelectionScene& sel, Shop s, const tt::ProgressStore& store) {
    const int32_t n = store.get(shop_row(s).traits.unlockedKey, 0);
    return n >= 1 ? sel.level_button(s, n) : nullptr;
}

}  // namespace

tt::Object* SelectionScene::guided_button() const {
    const tt::ProgressStore& store = engine().store();
    const auto rows = shop_table();
    // A list in front: its newest level, or its cross when the shop is all passed.
    for (size_t i = rows.size(); i-- > 0;) {
        tt::Object* list = level_list(rows[i].shop);
        tt::TweenPosition* t = list ? list->get_component<tt::TweenPosition>() : nullptr;
        if (!t || !t->forward() || t->factor() <= 0 || shut(rows[i].shop)) continue;
        if (tt::Object* b = newest_level(*this, rows[i].shop, store)) return b;
        return list->find("Close");
    }
    // The newest open shop with a level left to pass.
    for (size_t i = rows.size(); i-- > 0;)
        if (!shut(rows[i].shop) && newest_level(*this, rows[i].shop, store))
            return places[i].button.get();
    return nullptr;
}

void SelectionScene::update() {
    BaseMenu::update();
    tt::Object* hand = guide.get();
    if (!hand) return;
    tt::Object* target = guided_button();
    if (!target) {
        hand->set_active(false);
        return;
    }
    if (hand->parent() != target) {
        hand->set_parent(target, false);
        hand->set_local_position({});
        if (auto* h = hand->get_component<ScreenHand>())
            h->Moved(target->get_component<LevelProperties>() ? "level"
                     : target->name() == "Close"              ? ""
                                                              : "shop");
    }
    hand->set_active(true);
}

void SelectionScene::open_list(Shop s) {
    if (shut(s)) return;
    ButtonClick();
    if (blackBG) blackBG->set_active(true);
    if (auto* t = slide(place(s).list)) t->PlayForward();
}

void SelectionScene::OnCross() {
    ButtonClick();
    if (blackBG) blackBG->set_active(false);
    for (const ShopPlace& p : places)
        if (auto* t = slide(p.list)) t->PlayReverse();
}

void SelectionScene::OnBackBtn() {
    ButtonClick();
    if (MenuManager* mm = MenuManager::Instance()) mm->PushMenu(GameState::MainMenuScene);
}

void SelectionScene::OnCoinGames() {
    ButtonClick();
    if (MenuManager* mm = MenuManager::Instance()) mm->PushMenu(GameState::CoinGames);
}

void SelectionScene::OnBackBtnPress() {
    // With the backdrop up a level list is open, and the back key leaves the screen alone; the
    // list is closed through OnCross().
    if (blackBG && blackBG->active_self()) return;
    if (MenuManager* mm = MenuManager::Instance()) mm->PopMenuToState(GameState::MainMenuScene);
    engine().ads().interstitial();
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
    return place(s).list.get();
}

// Level buttons are found by name, which is the plain level number, within this shop's own list.
// The result is null when there is none.
tt::Object* SelectionScene::level_button(Shop s, int n) const {
    return find_named(level_list(s), std::to_string(n), s);
}

// ---- data --------------------------------------------------------------------------------

void SelectionScene::describe(tt::Describer& d) {
    BaseMenu::describe(d);
    const auto rows = shop_table();
    for (size_t i = 0; i < rows.size(); ++i) d(rows[i].listField, places[i].list);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].boardField) d(rows[i].boardField, places[i].board);
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].boardSpriteField) d(rows[i].boardSpriteField, places[i].openBoard);
    for (size_t i = 0; i < rows.size(); ++i) d(rows[i].buttonField, places[i].button);
    d("blackBG", blackBG);
    d("guide", guide);
    d("shutBoard", shutBoard);
}

void SelectionScene::operations(tt::Ops& ops) {
    for (const ShopRow& row : shop_table()) {
        const Shop s = row.shop;
        ops.add(row.openOp, [this, s] { open_list(s); });
        ops.add_object(row.playOp, [this, s](tt::Object* o) { play(s, o); });
    }
    ops.add("OnCross", [this] { OnCross(); });
    ops.add("OnBackBtn", [this] { OnBackBtn(); });
    ops.add("OnCoinGames", [this] { OnCoinGames(); });
    ops.add("OnBackBtnPress", [this] { OnBackBtnPress(); });
}

void SelectionScene::validate(tt::Validation& v) const {
    if (state != GameState::SelectionScene)
        v.error("state", "expected SelectionScene, found " + to_string(state));
    if (!blackBG) v.error("blackBG", "expected the backdrop of the level lists, found none");
    const auto rows = shop_table();
    for (size_t i = 0; i < rows.size(); ++i) {
        const ShopRow& row = rows[i];
        const ShopPlace& p = places[i];
        if (row.boardField && (!p.board || !p.board->get_component<tt::Image>()))
            v.error(row.boardField, "expected a signboard with an Image, found none");
        if (row.boardSpriteField && !p.openBoard)
            v.error(row.boardSpriteField, "expected the open signboard of the " +
                                              std::string(row.name) + " shop, found none");
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        const tt::Object* o = places[i].button.get();
        if (!o || !o->get_component<tt::Image>() || !o->get_component<tt::Button>() ||
            !o->get_component<tt::TweenScale>())
            v.error(rows[i].buttonField,
                    "expected a shop button with an Image, a Button and a TweenScale, found " +
                        std::string(o ? "\"" + o->name() + "\" without them" : "none"));
    }
    for (const ShopRow& row : rows) validate_list(v, row);
}

// Every list holds level buttons "1" to "N" of its shop, N as many as the list's data has, each
// wired to this screen with itself as the argument: a slip in the wiring or a gap in the
// numbering is found here and not by a child pressing "7".
void SelectionScene::validate_list(tt::Validation& v, const ShopRow& row) const {
    const char* field = row.listField;
    const Shop s = row.shop;
    tt::Object* list = level_list(s);
    if (!list || !list->get_component<tt::TweenPosition>()) {
        v.error(field, "expected a level list with a TweenPosition, found none");
        return;
    }
    // Every button starts, reads and writes the store when the list shows: a list holds no
    // more buttons than there are level numbers.
    constexpr int kMaxButtons = LevelProperties::kMaxLevel;
    if (const int found = count_levels(*list); found > kMaxButtons) {
        v.error(field, "expected at most " + std::to_string(kMaxButtons) + " level buttons in \"" +
                           list->name() + "\", found " + std::to_string(found));
        return;
    }
    const int levels = std::max(count_shop_levels(*list, s), 1);
    for (int n = 1; n <= levels; ++n) {
        const std::string name = std::to_string(n);
        tt::Object* button = find_named(list, name, s);
        if (!button) {
            v.error(field, "expected a level button \"" + name + "\" with " + row.propertiesType +
                               " in \"" + list->name() + "\", found none");
            continue;
        }
        const tt::Button* b = button->get_component<tt::Button>();
        bool wired = false;
        if (b)
            for (const tt::BoundCall& c : b->onClick.calls)
                wired |= c.target.get() == &object() && c.op == row.playOp &&
                         c.object_arg.get() == button;
        if (!wired)
            v.error(field, "expected level button \"" + name + "\" to call " + row.playOp +
                               " of this screen with itself, found no such call");
    }
    validate_grid(v, row);
}

// The buttons as the grid will place them: each whole on its panel, at a size a child can tap.
void SelectionScene::validate_grid(tt::Validation& v, const ShopRow& row) const {
    const tt::Object* panel = level_panel(level_list(row.shop), row.shop);
    if (!panel) return;
    const auto buttons = panel_buttons(*panel, row.shop);
    const tt::Vec2 area = size_of(*panel);
    const std::string where = "\"" + panel->name() + "\" (" + std::to_string(int(area.x)) + " x " +
                              std::to_string(int(area.y)) + ")";
    const LevelGrid grid = level_grid(static_cast<int>(buttons.size()),
                                      buttons.empty() ? tt::Vec2{} : size_of(*buttons[0]), area);
    if (!buttons.empty() && grid.scale < LevelGrid::kMinScale) {
        v.error(row.listField, "expected the " + std::to_string(buttons.size()) +
                                   " level buttons to fit " + where +
                                   " at half size or more, found " +
                                   std::to_string(int(grid.scale * 100)) + "%");
        return;
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        const tt::Vec2 at = grid.place(static_cast<int>(i));
        const tt::Vec2 half = size_of(*buttons[i]) * (grid.scale / 2);
        if (at.x - half.x < -area.x / 2 || at.x + half.x > area.x / 2 ||
            at.y - half.y < -area.y / 2 || at.y + half.y > area.y / 2)
            v.error(row.listField, "expected level button \"" + buttons[i]->name() + "\" inside " +
                                       where + ", found it reaching past the edge");
    }
}

}  // namespace game
