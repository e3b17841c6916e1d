/*
 * Flattens the shown object trees into one list and answers questions about it. look() rebuilds
 * the list in hierarchy order and gives each entry the index just past its subtree; the searches
 * by path scan the list, while child(), children() and below() work on those indexes. The results
 * are pointers into the list, so they last only until the next look().
 */
#include "app/bots/View.h"

#include <charconv>
#include <cstdio>

#include "engine/UI.h"

namespace app::bots {

bool Seen::on_stage() const {
    return boxed && w > 2 && h > 2 && x + w > 0 && y + h > 0 && x < tt::kStageWidth &&
           y < tt::kStageHeight;
}

// The character before the match must be a slash, or the match the whole path: "PlayButton" fits
// "Briefing/PlayButton" but not "Briefing/BigPlayButton".
bool ends_with_path(std::string_view path, std::string_view suffix) {
    if (suffix.size() > path.size()) return false;
    if (path.substr(path.size() - suffix.size()) != suffix) return false;
    return path.size() == suffix.size() || path[path.size() - suffix.size() - 1] == '/';
}

void View::look(const tt::Engine& e) {
    items.clear();
    auto walk = [&](auto& self, tt::Object& o, int parent, const std::string& prefix) -> void {
        // An inactive object ends the walk here, so nothing below it is listed either.
        if (!o.active_in_hierarchy()) return;
        const int index = static_cast<int>(items.size());
        items.push_back({});
        Seen& s = items.back();
        s.object = &o;
        s.parent = parent;
        s.path = prefix.empty() ? o.name() : prefix + "/" + o.name();
        s.boxed = e.stage_box(o, s.x, s.y, s.w, s.h);
        if (auto* t = o.get_component<tt::Text>(); t && t->enabled()) s.text = t->text;
        if (auto* t = o.get_component<tt::LinkText>(); t && t->enabled()) s.text = t->text;
        if (auto* im = o.get_component<tt::Image>(); im && im->sprite)
            (im->enabled() ? s.sprite : s.undrawn) = e.sprite_name(im->sprite.id);
        const std::string path = s.path;  // `s` moves as items grow
        for (size_t i = 0; i < o.child_count(); ++i) self(self, *o.child(i), index, path);
        // Set once the children are in, and through the index, because push_back may have moved
        // the entry `s` refers to. A leaf at 4 gets 5.
        items[static_cast<size_t>(index)].end = static_cast<int>(items.size());
    };
    for (auto& r : e.active_scene().roots) walk(walk, *r, -1, "");
    for (auto& r : e.persistent_scene().roots) walk(walk, *r, -1, "");
}

const Seen* View::find(std::string_view suffix) const {
    for (const Seen& s : items)
        if (ends_with_path(s.path, suffix)) return &s;
    return nullptr;
}

std::vector<const Seen*> View::find_all(std::string_view suffix) const {
    std::vector<const Seen*> out;
    for (const Seen& s : items)
        if (ends_with_path(s.path, suffix)) out.push_back(&s);
    return out;
}

const Seen* View::child(const Seen& parent, std::string_view name) const {
    // The index comes from the address, so `parent` must be an element of `items`, not a copy.
    const int p = static_cast<int>(&parent - items.data());
    // Hops over whole subtrees: with a parent at 2 ending at 7 and a first child ending at 5, it
    // looks at 3 and 5.
    for (int i = p + 1; i < parent.end; i = items[static_cast<size_t>(i)].end)
        if (items[static_cast<size_t>(i)].name() == name) return &items[static_cast<size_t>(i)];
    return nullptr;
}

std::vector<const Seen*> View::children(const Seen& parent) const {
    std::vector<const Seen*> out;
    const int p = static_cast<int>(&parent - items.data());
    for (int i = p + 1; i < parent.end; i = items[static_cast<size_t>(i)].end)
        out.push_back(&items[static_cast<size_t>(i)]);
    return out;
}

bool View::below(const Seen& s, const Seen& ancestor) const {
    const auto i = &s - items.data(), a = &ancestor - items.data();
    return i > a && i < ancestor.end;
}

std::string View::describe() const {
    std::string out;
    char buf[96];
    for (const Seen& s : items) {
        if (!s.on_stage()) continue;
        std::snprintf(buf, sizeof buf, "  [%5.0f %5.0f %5.0f x %4.0f] ", s.x, s.y, s.w, s.h);
        out += buf + s.path;
        if (!s.sprite.empty()) out += "  picture " + s.sprite;
        if (!s.text.empty()) out += "  \"" + s.text + "\"";
        out += "\n";
    }
    return out;
}

tt::Vec2 fingertip(const Seen& hand) {
    // The pointing hand (an upward index finger) has its tip near the top, left of the middle.
    return {hand.x + hand.w * 0.3f, hand.y + hand.h * 0.06f};
}

// from_chars takes a leading minus but no plus or space. On "12c" the answer is false although
// `value` is already 12, so callers must go by the return.
bool label_number(const std::string& text, int& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

}  // namespace app::bots
