/*
 * Runs the parents' page that lists the children, with tiles to change a picture, add, reset or
 * remove a child. The profiles hold the children; the handlers change them and then call refresh,
 * which rebuilds the tiles from them. Reset and remove take two steps: ask stores the action and
 * slot and shows the question, and OnConfirmYes carries them out. The page works only while the
 * parents' corner is open, and update lets the back key close the question before the page.
 */
#include "game/screens/ChildrenPage.h"

#include "engine/Engine.h"
#include "engine/SceneLoader.h"
#include "engine/UI.h"
#include "game/framework/Profiles.h"
#include "game/framework/SoundManager.h"
#include "game/screens/ParentalGate.h"
#include "game/screens/ParentsCorner.h"
#include "game/screens/WhoIsPlaying.h"

namespace game {

namespace {

// Takes either the image's object or a holder with a "Picture" child, which then wins. A null
// object, or one without an image, is left alone.
void show_picture(tt::Engine& e, tt::Object* o, int picture) {
    if (!o) return;
    if (tt::Object* pic = o->find("Picture")) o = pic;
    if (auto* im = o->get_component<tt::Image>()) im->sprite = WhoIsPlaying::picture_of(e, picture);
}

}  // namespace

// Covers the null test on the profiles too, so handlers that fetch them first may use the pointer
// once this returns true.
bool ChildrenPage::usable() const {
    const ParentsCorner* c = engine().find_first<ParentsCorner>();
    return is_open() && c && c->is_open() && profiles_of(engine());
}

void ChildrenPage::Open() {
    const ParentsCorner* c = engine().find_first<ParentsCorner>();
    // usable() cannot serve here, because it requires the page to be open already.
    if (!page || !c || !c->is_open() || !profiles_of(engine())) return;
    ButtonClick();
    page->set_active(true);
    if (confirm) confirm->set_active(false);
    refresh();
}

void ChildrenPage::OnClose() {
    if (!is_open()) return;
    ButtonClick();
    // OnPicture, OnAdd and ask refuse while the question is active, so it must not stay active
    // into the next opening.
    if (confirm) confirm->set_active(false);
    page->set_active(false);
    // The corner below speaks of the child playing, who may have changed.
    if (auto* c = engine().find_first<ParentsCorner>()) c->Refresh();
}

// Slots count from 1 and tiles from 0. With slots 1 and 3 used, first_free becomes 2, tile index 1
// is hidden, and the add tile moves to its place. With no free slot among the tiles, the add tile
// is hidden.
void ChildrenPage::refresh() {
    const Profiles* p = profiles_of(engine());
    if (!p) return;
    const std::vector<int> slots = p->slots();
    int first_free = 0;
    for (size_t i = 0; i < tiles.size(); ++i) {
        tt::Object* t = tiles[i].get();
        if (!t) continue;
        const int slot = static_cast<int>(i) + 1;
        const bool used = p->exists(slot);
        if (!used && !first_free) first_free = slot;
        t->set_active(used);
        if (!used) continue;
        show_picture(engine(), t->find("Picture"), p->picture(slot));
        // The last child cannot go: reset is there for that.
        if (tt::Object* r = t->find("Remove")) r->set_active(slots.size() > 1);
        // The child playing now is marked.
        if (tt::Object* m = t->find("Playing")) m->set_active(slot == p->current());
    }
    if (tt::Object* a = addTile.get()) {
        // first_free is set only from a tile that is not null, so the index below names an
        // existing one.
        a->set_active(first_free != 0);
        if (first_free)
            a->set_local_position(tiles[static_cast<size_t>(first_free - 1)]->local_position());
    }
}

void ChildrenPage::OnPicture(const std::string& slot) {
    Profiles* p = profiles_of(engine());
    if (!usable() || (confirm && confirm->active_self())) return;
    ButtonClick();
    p->next_picture(std::atoi(slot.c_str()));
    engine().log().info("Parents' corner: child " + slot + " is shown by picture " +
                        std::to_string(p->picture(std::atoi(slot.c_str()))));
    refresh();
}

void ChildrenPage::OnAdd() {
    Profiles* p = profiles_of(engine());
    if (!usable() || (confirm && confirm->active_self())) return;
    ButtonClick();
    // A result of 0 means no child was added: nothing is logged, and the refresh leaves the tiles
    // matching the profiles.
    if (const int slot = p->add())
        engine().log().info("Parents' corner: child " + std::to_string(slot) + " added");
    refresh();
}

void ChildrenPage::ask(const std::string& what, int slot) {
    const Profiles* p = profiles_of(engine());
    if (!usable() || !confirm || confirm->active_self() || !p->exists(slot)) return;
    // Repeats the rule by which refresh hides the Remove button, so a call that comes by another
    // way cannot ask to remove the last child.
    if (what == "remove" && p->slots().size() < 2) return;
    ButtonClick();
    // Kept until the answer, since the Yes button passes no slot of its own.
    asked_ = what;
    askedSlot_ = slot;
    confirm->set_active(true);
    show_picture(engine(), confirm->find("Card/Picture"), p->picture(slot));
    if (tt::Object* q = confirm->find("Card/Question"))
        if (auto* t = q->get_component<tt::Text>()) {
            t->key = what == "reset" ? "children.reset_question" : "children.remove_question";
            // Setting the key alone does not fetch the words; this reads them from the string
            // table for the question just chosen.
            t->read_words(engine().strings());
        }
}

void ChildrenPage::OnReset(const std::string& slot) {
    ask("reset", std::atoi(slot.c_str()));
}

void ChildrenPage::OnRemove(const std::string& slot) {
    ask("remove", std::atoi(slot.c_str()));
}

void ChildrenPage::OnConfirmYes() {
    Profiles* p = profiles_of(engine());
    // Needs the question on screen. Yes hides it below, so a second press finds it inactive and
    // does nothing.
    if (!usable() || !confirm || !confirm->active_self()) return;
    ButtonClick();
    const std::string slot = std::to_string(askedSlot_);
    if (asked_ == "reset") {
        p->reset(askedSlot_);
        engine().log().info("Parents' corner: child " + slot + " reset");
    } else if (p->remove(askedSlot_)) {
        engine().log().info("Parents' corner: child " + slot + " removed");
        if (SoundManager* sm = SoundManager::InScene()) sm->ApplySettings();
    }
    confirm->set_active(false);
    asked_.clear();
    refresh();
}

void ChildrenPage::OnConfirmNo() {
    ButtonClick();
    if (confirm) confirm->set_active(false);
    // askedSlot_ keeps its old value, which does no harm because ask sets both fields before
    // showing the question again.
    asked_.clear();
}

bool ChildrenPage::holds_back_key() const {
    // OnClose has already closed the page when others check in the same frame, so the frame number
    // keeps one key press from closing the corner as well.
    return is_open() || closed_by_back_ == engine().time().frame;
}

void ChildrenPage::update() {
    // A gate that holds the back key goes first, and the page stays as it is.
    if (!is_open() || !engine().input().back_key_down() || page_gate_holds_back_key(engine()))
        return;
    // The back key takes the question first, then the page; the corner stays.
    if (confirm && confirm->active_self())
        OnConfirmNo();
    else
        OnClose();
    closed_by_back_ = engine().time().frame;
}

void ChildrenPage::describe(tt::Describer& d) {
    d("page", page)("tiles", tiles)("addTile", addTile)("confirm", confirm);
}

void ChildrenPage::operations(tt::Ops& ops) {
    ops.add("Open", [this] { Open(); });
    ops.add("OnClose", [this] { OnClose(); });
    ops.add_string("OnPicture", [this](const std::string& s) { OnPicture(s); });
    ops.add_string("OnReset", [this](const std::string& s) { OnReset(s); });
    ops.add_string("OnRemove", [this](const std::string& s) { OnRemove(s); });
    ops.add("OnAdd", [this] { OnAdd(); });
    ops.add("OnConfirmYes", [this] { OnConfirmYes(); });
    ops.add("OnConfirmNo", [this] { OnConfirmNo(); });
}

void ChildrenPage::validate(tt::Validation& v) const {
    if (!page)
        v.error("page", "expected the page of children, found none");
    else if (page->active_self())
        v.error("page", "expected the page hidden until a grown-up opens it");
    if (tiles.size() != static_cast<size_t>(Profiles::kMost))
        v.error("tiles", "expected " + std::to_string(Profiles::kMost) + " tiles, found " +
                             std::to_string(tiles.size()));
    for (const auto& t : tiles)
        if (const tt::Object* o = t.get())
            for (const char* child : {"Picture", "Reset", "Remove"})
                v.require_child(o, child, "tiles");
    if (!addTile) v.error("addTile", "expected the tile that adds a child, found none");
    if (!confirm) v.error("confirm", "expected the second question, found none");
}

}  // namespace game
