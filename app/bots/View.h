#pragma once
// What a player sees of the game: the shown objects with their names, their boxes on the stage,
// the text of their labels and the name of their picture. Bots decide from this alone.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

namespace app::bots {

struct Seen {
    tt::Object* object = nullptr;
    int parent = -1;     // index in View::items, -1 at a scene root
    int end = 0;         // one past the last item of its subtree (items are in hierarchy order)
    std::string path;    // names from the scene root, "Root/Beverage(Clone)/calculator/7"
    bool boxed = false;  // has a box on the stage (a rectangle or a collider)
    float x = 0, y = 0, w = 0, h = 0;  // stage pixels, top-left origin, y down
    std::string text;                  // a label's text
    std::string sprite;                // the picture's name
    std::string undrawn;               // the picture there but not drawn now (a hand that waits)

    const std::string& name() const { return object->name(); }
    tt::Vec2 centre() const { return {x + w / 2, y + h / 2}; }
    bool contains(tt::Vec2 p) const {
        return boxed && p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h;
    }
    // Some of it lies on the stage and it is big enough to notice.
    bool on_stage() const;
};

class View {
  public:
    // Looks at every active object of the loaded scenes.
    void look(const tt::Engine& e);

    std::vector<Seen> items;

    // The first shown object whose path ends with `suffix` at a name boundary
    // ("PlayButton", "Briefing/PlayButton"), or nullptr.
    const Seen* find(std::string_view suffix) const;
    // find(), when some of it lies on the stage.
    const Seen* find_on_stage(std::string_view suffix) const {
        const Seen* s = find(suffix);
        return s && s->on_stage() ? s : nullptr;
    }
    // Every shown object whose path ends with `suffix`.
    std::vector<const Seen*> find_all(std::string_view suffix) const;
    // The child of `parent` with that name, or nullptr.
    const Seen* child(const Seen& parent, std::string_view name) const;
    std::vector<const Seen*> children(const Seen& parent) const;
    const Seen* parent_of(const Seen& s) const {
        return s.parent < 0 ? nullptr : &items[static_cast<size_t>(s.parent)];
    }
    // Every shown object below `ancestor` (any depth).
    bool below(const Seen& s, const Seen& ancestor) const;

    // One line per object on the stage: what a player could tell someone about the screen.
    std::string describe() const;
};

bool ends_with_path(std::string_view path, std::string_view suffix);

// The point a pointing-hand picture points at: the tip of its finger.
tt::Vec2 fingertip(const Seen& hand);

// The whole number a label shows, if it shows one.
bool label_number(const std::string& text, int& value);

}  // namespace app::bots
