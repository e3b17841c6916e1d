#pragma once
// The shop selection: which shops are open, the one shop button that animates, the level lists,
// and the level buttons that record the chosen level and push the shop. Its fields and
// operations are the shop table's, one set a row.
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "game/framework/BaseMenu.h"
#include "game/framework/ShopTable.h"

namespace game {

class SelectionScene : public BaseMenu {
    TT_COMPONENT(SelectionScene)
  public:
    SelectionScene();

    // What the screen holds of one shop, in the shop table's order.
    struct ShopPlace {
        tt::Ref<tt::Object> list;    // its level list
        tt::Ref<tt::Object> button;  // its shop button
        tt::Ref<tt::Object> board;   // a shop that opens later: its signboard
        tt::SpriteRef openBoard;     // and the board's picture once open
    };
    std::vector<ShopPlace> places;
    tt::Ref<tt::Object> blackBG;
    // The screen's pointing hand (a ScreenHand): on the shop to play next, then on its newest
    // level, or on the list's cross when that shop has nothing left to pass.
    tt::Ref<tt::Object> guide;
    // The sign of a shop a grown-up shut (the corner's lock): every shop's button has a "Board".
    tt::SpriteRef shutBoard;

    // A grown-up shut this shop to the child: it shows shut and opens no list.
    bool shut(Shop s) const;

    // A shop button: its level list slides in.
    void open_list(Shop s);
    // A level button: the level starts.
    void play(Shop s, tt::Object* caller);
    void OnCross();
    void OnBackBtn();
    // The fourth sign: the coin games, open from the start.
    void OnCoinGames();
    void OnBackBtnPress() override;

    // The level list of a shop.
    tt::Object* level_list(Shop s) const;
    // The level button of level n in a shop's list, or nullptr.
    tt::Object* level_button(Shop s, int n) const;

    // The button the screen's hand belongs on now, or nullptr when every level is passed.
    tt::Object* guided_button() const;

    void awake() override;
    void start() override;
    void update() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    const ShopPlace& place(Shop s) const { return places[static_cast<size_t>(s)]; }
    tt::Object* lasting_button(tt::Object* caller) const;
    void validate_list(tt::Validation& v, const ShopRow& row) const;
    void validate_grid(tt::Validation& v, const ShopRow& row) const;
};

// Where a level list puts its buttons: a grid centred on the list's panel, five across and two
// down at full size as the levels of today fit, more columns and a smaller size when more levels
// come (never below kMinScale, where a child's finger still finds a button).
struct LevelGrid {
    int columns = 0, rows = 0;
    float scale = 0;
    static constexpr float kMinScale = 0.5f;
    // Centre of button i (0-based) in the panel.
    tt::Vec2 place(int i) const;
};
// The grid of `count` buttons of size `button` in a panel of size `panel`.
LevelGrid level_grid(int count, tt::Vec2 button, tt::Vec2 panel);

// A level button's level number (its level-properties component's `levelNumber`), or -1.
int32_t level_number_of(const tt::Object& button, Shop s);

// Records the level in the game manager and pushes its shop, as a level button does. `button`
// must outlive the push (a button of the selection template does).
void enter_level(tt::Engine& e, Shop s, tt::Object* button);

}  // namespace game
