/*
 * Lets a grown-up pick the game's money and switch its cents, and lays out that money's pieces as
 * a preview. Choose and OnCents do nothing while the page is hidden; otherwise they write the
 * store and redraw through show. show asks MoneyInUse and CentsInUse what holds now and does not
 * rely on the tap, and it ends in show_pieces so that the preview follows each change.
 */
#include "game/screens/MoneyChoice.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/framework/Money.h"
#include "game/framework/SoundManager.h"
#include "game/framework/StoreKeys.h"

namespace game {

void MoneyChoice::Open() {
    if (!page) return;
    ButtonClick();
    page->set_active(true);
    show();
}

void MoneyChoice::Close() {
    if (!is_open()) return;
    ButtonClick();
    page->set_active(false);
}

// A page left open earlier is hidden again here, so only Open shows it.
void MoneyChoice::on_enable() {
    if (page) page->set_active(false);
}

void MoneyChoice::Choose(const std::string& code) {
    const auto kind = CurrencyByCode(code);
    if (!is_open() || !kind) return;
    ButtonClick();
    tt::Engine& e = engine();
    // Erased so that no value held for this run under the same key is left beside the newly stored
    // one.
    e.run_settings.erase(keys::kCurrency);
    e.store().set(keys::kCurrency, static_cast<int32_t>(*kind));
    e.store().flush();
    e.log().info(std::string("Parents' corner: ") + keys::kCurrency + " " +
                 std::to_string(static_cast<int32_t>(*kind)));
    show();
}

// A money whose real() is false has no cents to switch: the tap is ignored here, and show hides
// the row.
void MoneyChoice::OnCents() {
    if (!is_open() || !MoneyInUse(engine()).real()) return;
    ButtonClick();
    tt::Engine& e = engine();
    // Flips the value in use, not the stored one, so the tap changes what the switch shows even
    // when nothing is stored yet.
    const int32_t now = CentsInUse(e) ? 0 : 1;
    e.run_settings.erase(keys::kCents);
    e.store().set(keys::kCents, now);
    e.store().flush();
    e.log().info(std::string("Parents' corner: ") + keys::kCents + " " + std::to_string(now));
    show();
}

void MoneyChoice::show() {
    const Currency& money = MoneyInUse(engine());
    for (auto& ref : buttons)
        if (tt::Object* b = ref.get())
            if (auto* im = b->get_component<tt::Image>())
                im->sprite = b->name() == money.code ? chosenSprite : otherSprite;
    if (centsRow) centsRow->set_active(money.real());
    if (tt::Object* s = centsSwitch.get()) {
        const bool on = CentsInUse(engine());
        if (auto* im = s->get_component<tt::Image>()) im->sprite = on ? onSprite : offSprite;
        if (tt::Object* l = s->find("Label"))
            if (auto* t = l->get_component<tt::Text>()) {
                t->key = on ? "corner.on" : "corner.off";
                t->read_words(engine().strings());
            }
    }
    show_pieces();
}

// Fills the row's existing children from left to right and hides those past the last piece. It
// creates none, so the row has to hold a child for each picture. Sizes are summed first, because
// the scale and the starting point depend on the whole row.
void MoneyChoice::show_pieces() {
    tt::Object* row = pieces.get();
    if (!row) return;
    const Currency& money = MoneyInUse(engine());
    auto* area = row->get_component<tt::Rect>();
    const float width = area ? area->width : 1200, height = area ? area->height : 200;
    // As the shop draws them, coins and notes each at their own scale, the row shrunk to fit.
    std::vector<std::pair<tt::SpriteRef, tt::Vec3>> shown;
    // tallest starts at 1, and total is raised to at least 1 where it divides, so a row with no
    // pictures does not divide by zero.
    float total = 0, tallest = 1;
    for (const MoneyPiece& p : money.pieces) {
        const auto id = engine().sprites().find(std::string(p.sprite));
        // Left out of the sums as well as the row, so an unknown sprite leaves no hole.
        if (!id) continue;
        const tt::SpriteDef& def = engine().sprites().at(*id);
        const float scale = p.form == PieceForm::Note ? 0.55f : 1.f;
        const tt::Vec3 size{def.size.x * scale, def.size.y * scale, 0};
        shown.emplace_back(tt::SpriteRef{*id}, size);
        total += size.x;
        tallest = std::max(tallest, size.y);
    }
    const float gap = 16;
    // Gaps lie only between pieces: five pieces have four, 64 units in all. Raising the count to 1
    // keeps the unsigned subtraction from wrapping when nothing is shown.
    total += gap * static_cast<float>(std::max<size_t>(shown.size(), 1) - 1);
    // One factor for both directions keeps the pieces in proportion, and the 1 stops a short row
    // from being enlarged. A total of 1500 in a width of 1200 gives 0.8 when the height allows it.
    const float fit = std::min({1.f, width / std::max(total, 1.f), height / tallest});
    // Centres the row on its parent's origin: 1500 at 0.8 runs from -600 to 600.
    float x = -total * fit / 2;
    size_t i = 0;
    for (auto& child : row->children()) {
        const bool used = i < shown.size();
        child->set_active(used);
        if (used) {
            const auto& [sprite, size] = shown[i];
            if (auto* im = child->get_component<tt::Image>()) im->sprite = sprite;
            if (auto* r = child->get_component<tt::Rect>()) r->SetSize(size.x * fit, size.y * fit);
            // x is the piece's left edge, so half the drawn width is added to reach its middle.
            child->set_local_position({x + size.x * fit / 2, 0, 0});
            x += (size.x + gap) * fit;
        }
        ++i;
    }
}

void MoneyChoice::describe(tt::Describer& d) {
    d("page", page)("buttons", buttons)("centsRow", centsRow)("centsSwitch", centsSwitch);
    d("pieces", pieces)("chosenSprite", chosenSprite)("otherSprite", otherSprite);
    d("onSprite", onSprite)("offSprite", offSprite);
}

void MoneyChoice::operations(tt::Ops& ops) {
    ops.add("Open", [this] { Open(); });
    ops.add("Close", [this] { Close(); });
    ops.add_string("Choose", [this](const std::string& code) { Choose(code); });
    ops.add("OnCents", [this] { OnCents(); });
}

void MoneyChoice::validate(tt::Validation& v) const {
    const auto monies = Currencies();
    if (buttons.size() != monies.size())
        v.error("buttons", "expected a button for each of the " + std::to_string(monies.size()) +
                               " moneys, found " + std::to_string(buttons.size()));
    // The order is checked as well as the names, against the order of Currencies().
    for (size_t i = 0; i < buttons.size() && i < monies.size(); ++i)
        if (const tt::Object* b = buttons[i].get(); b && b->name() != monies[i].code)
            v.error("buttons", "expected button " + std::to_string(i) + " named \"" +
                                   std::string(monies[i].code) + "\", found \"" + b->name() + "\"");
    if (!page) v.error("page", "expected the money page, found none");
    if (page && page->active_self())
        v.error("page", "expected the money page hidden until its button is pressed");
    if (!centsRow) v.error("centsRow", "expected the cents row, found none");
    if (!centsSwitch)
        v.error("centsSwitch", "expected the cents switch, found none");
    else
        v.require_child(centsSwitch.get(), "Label", "centsSwitch");
    if (!pieces) v.error("pieces", "expected the row of the money's pieces, found none");
    if (!chosenSprite || !otherSprite || !onSprite || !offSprite)
        v.error("chosenSprite", "expected the buttons' and the switch's pictures");
}

}  // namespace game
