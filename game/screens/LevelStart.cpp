/*
 * Starts a level by driving the shop selection one stage per call, with a frame expected between
 * calls. The first stage puts the selection up if it is not shown, the second opens the shop's
 * list, and the last plays the level's button. start_level runs these stages to their end by
 * stepping the engine itself, while parse_game_command_line turns away an unknown shop beforehand.
 */
#include "game/screens/LevelStart.h"

#include "engine/Engine.h"
#include "game/framework/MenuManager.h"

namespace game {

LevelStart::Step LevelStart::next(tt::Engine&, std::string& error) {
    const ShopRow* entry = shop_row(shop_);
    if (!entry) {
        error = "no shop \"" + shop_ + "\" (expected " + shop_names() + ")";
        return Step::Failed;
    }
    MenuManager* mm = MenuManager::Instance();
    SelectionScene* templ = nullptr;
    if (mm)
        for (auto& m : mm->menus)
            if (m && m->state == GameState::SelectionScene)
                templ = dynamic_cast<SelectionScene*>(m.get());
    // A missing menu manager also ends here, which is why mm is used below without a check.
    if (!templ) {
        error = "the loaded scene has no shop selection to start a level from";
        return Step::Failed;
    }
    // Asked of the entry in menus, before anything is pushed, so a level that does not exist
    // leaves the screens as they were.
    if (!templ->level_button(entry->shop, n_)) {
        error = "no level " + std::to_string(n_) + " in the " + shop_ + " shop";
        return Step::Failed;
    }
    auto* shown = dynamic_cast<SelectionScene*>(mm->ShownMenu(GameState::SelectionScene));
    switch (stage_) {
        case 0:
            // The level sits over the shop selection, as it does when its button is pressed.
            if (!shown) mm->PushMenu(GameState::SelectionScene);
            ++stage_;
            return Step::Going;
        case 1:
            // The selection gets one frame to appear; if it has not, the break leads to the error
            // at the end.
            if (!shown) break;
            // The command line is for developers: the list opens even for a shop still closed.
            shown->open_list(entry->shop);
            ++stage_;
            return Step::Going;
        default: {
            tt::Object* button = shown ? shown->level_button(entry->shop, n_) : nullptr;
            if (!button) break;
            shown->play(entry->shop, button);
            return Step::Done;
        }
    }
    error = "the shop selection did not show to start the level from";
    return Step::Failed;
}

// Steps at most two frames, since next answers Going once for each of its first two stages and
// then ends.
bool start_level(tt::Engine& e, const std::string& shop, int n, std::string& error) {
    LevelStart start(shop, n);
    for (;;) {
        switch (start.next(e, error)) {
            case LevelStart::Step::Done:
                return true;
            case LevelStart::Step::Failed:
                return false;
            case LevelStart::Step::Going:
                e.step(1.f / 60);
                break;
        }
    }
}

std::optional<tt::Options> parse_game_command_line(const std::vector<std::string>& args,
                                                   std::string& error) {
    const std::string forms = shop_names(":N");
    auto opts = tt::parse_command_line(args, error, forms);
    if (opts && !opts->level_shop.empty() && !shop_row(opts->level_shop)) {
        error = tt::level_error(forms, opts->level_shop + ":" + std::to_string(opts->level_number));
        return std::nullopt;
    }
    return opts;
}

}  // namespace game
