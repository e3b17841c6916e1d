#pragma once
// A child who follows the pointing hands. It looks at the screen (bots::View) and acts only with
// one finger (bots::Finger): it answers the consent panel, opens the newest open level of the
// newest open shop, keys every price where a hand points, drags what a moving hand carries to
// where it goes, puts each note on the slot of its value, gives the change the "Change" box
// shows, presses Next, and goes on until every level of every shop is passed.
//
// With hands_only it does, outside a level too, only what the screens' hands show: after the
// consent (which is for grown-ups) it presses where a screen's hand points, and counts the levels
// it passed in each shop as it goes.
//
// The idle child only starts a level (consent, play, a level button, the briefing's play) and
// then does nothing.
//
// It counts what it pressed or dropped that the game did not take (a key that was not pressable,
// a note or a coin still there after it was let go), per level, so that a run can be held
// against the game's progress report.
//
// When it finds nothing to do for 30 s of game time it tells what it saw and stops with status 1:
// that is a place where the game does not show a child what to do.
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

#include "app/Bot.h"
#include "app/bots/Finger.h"
#include "app/bots/View.h"

namespace app::bots {

struct ChildOptions {
    bool idle = false;
    // With `idle`: presses pause once the level runs and leaves the pause dialog standing, so
    // it can be looked at.
    bool pause = false;
    // How the child presses: a finger that drags pieces (the default), a finger that only taps
    // (every press lifts where it went down), the arrow keys and Enter, or one switch (the game's
    // own scan, set to 1 s by the child's parent before the first press, and Space).
    enum class Input { Drag, Taps, Keys, Switch } input = Input::Drag;
    // Inside a level: sees only where the hands are and what lies under them, never a label's
    // text or a note's or coin's value, and does only what the hands show.
    bool hands_only = false;
    // A child who makes mistakes: before each move, with this chance, a wrong move the game
    // refuses (a greyed key, a note on another slot, a coin worth more than is owed), drawn from
    // `seed`. 0: never, and no draw is made.
    double errors = 0;
    uint64_t seed = 1;
    // Plays the coin games instead of the shops: presses their sign (the picture of coins), does
    // what the hand there shows, and stops once back on the shop selection.
    bool coin_games = false;
    // Stop after this many levels have ended (0: once every level of every shop is passed).
    int levels = 0;
    // Long runs: instead of the newest open level, levels 1 to this of every open shop in turn,
    // passed or not (0: off).
    int replay_up_to = 0;
    // Write the summary line (or the idle child's) to standard output at the end, and what it saw
    // to standard error when it gives up.
    bool speak = true;
    // Game seconds without anything new on screen before the child gives up.
    double patience = 30;
    // Game seconds without a level passed before it gives up (the longest level takes ~10 min).
    double no_pass = 1200;
    // Each decision as a line in the game's log ("child: ...").
    bool trace = false;
    // Called just before the child presses a level button (long runs take their figures here).
    std::function<void(tt::Engine&)> before_level;
};

class ChildBot : public Bot {
  public:
    explicit ChildBot(ChildOptions o = {}) : o_(std::move(o)), slips_(o_.seed) {}

    void before_frame(tt::Engine& e) override;
    void after_frame(tt::Engine& e) override;
    bool done() const override { return done_; }
    int status() const override { return status_; }

    int levels_passed() const;  // distinct levels
    int stars() const;          // the most seen on each passed level's dialog, summed
    int levels_ended() const { return ended_; }
    int failures() const { return failures_; }
    uint64_t events() const { return finger_.events(); }
    struct Refused {
        int keys = 0, notes = 0, coins = 0;
    };
    struct LevelPlayed {
        std::string shop;  // "beverage", "bakery", "fastfood"
        int level = 0;
        bool passed = false;
        Refused refused;
    };
    const std::vector<LevelPlayed>& played() const { return played_; }
    Refused refused() const;
    std::string summary(const tt::Engine& e) const;

  private:
    struct Box {
        float cx, cy, w, h;
    };
    // A moving hand being watched to learn its path.
    struct Watch {
        tt::Ref<tt::Object> hand;
        double started = 0;
        int frames = 0;
        tt::Vec2 first, last, lo, hi;
    };
    struct Path {
        bool moves = false;
        tt::Vec2 from, to;
    };
    struct Change {
        int owed = 0, given = 0;
        tt::Vec2 drop;
        int pending_value = 0, pending_before = 0;  // the last coin handed over, to see it taken
    };

    void think(tt::Engine& e);
    bool consent_and_menus(tt::Engine& e);
    bool follow_screen_hand();
    bool steady(const Seen& s) const;
    bool selection(tt::Engine& e);
    bool coin_games(tt::Engine& e);
    bool shop(tt::Engine& e);
    bool dialogs(tt::Engine& e, const Seen& screen, int shop);  // shop: its row in the table
    bool counter(tt::Engine& e, const Seen& screen);
    void act_on_path(tt::Engine& e, const Seen& screen, const Seen& hand, const Path& p);
    bool place_notes(const Seen& screen);
    int change_owed(const tt::Engine& e, const Seen& screen) const;  // the "Change" box
    bool give_change(const Seen& screen);
    void watch_step(tt::Engine& e);
    void give_up(tt::Engine& e, const std::string& why);
    void finish(tt::Engine& e);
    void note(const std::string& what);

    void tap(const Seen& s);
    bool tap_at(tt::Vec2 p, uint64_t key);  // false when it was pressed just now
    // A piece from where it lies to its place: dragged there, or pressed where it lies (tap to
    // place) by any other input.
    void carry(tt::Vec2 from, tt::Vec2 to);
    int after_carry(int frames) const;  // frames to wait before looking again
    static int glide_frames();
    // Keys and one switch: a press of the control at `p` through the focus ring.
    void press_by_focus(tt::Vec2 p);
    void aim_step(tt::Engine& e);
    bool on(const Seen* s) const { return s && s->on_stage(); }
    bool still(const Seen& s) const;
    const Seen* shown(const Seen& root, std::string_view suffix) const;
    std::vector<const Seen*> coins(const Seen& screen, int value) const;
    static const char* shop_name(int shop);
    bool slip();                                // this move goes wrong (ChildOptions::errors)
    const Seen* greyed_key(const Seen& right);  // a key beside it that takes no press now
    bool finger_input() const {
        return o_.input == ChildOptions::Input::Drag || o_.input == ChildOptions::Input::Taps;
    }

    ChildOptions o_;
    std::mt19937_64 slips_;
    View view_;
    Finger finger_;
    std::unordered_map<uint64_t, Box> last_boxes_, boxes_;
    int frame_ = 0;
    double now_ = 0;
    tt::Engine* e_ = nullptr;  // the engine of the frame being played
    int rest_ = 0;             // frames to wait before looking again
    double last_change_ = 0, last_pass_ = 0;
    uint64_t signature_ = 0;

    // What the child remembers.
    std::map<std::pair<int, int>, int> passed_;  // (shop, level) -> stars seen
    std::map<int, int> levels_in_shop_;          // learned from the level lists
    std::set<int> exhausted_;                    // shops with nothing left to play for now
    std::map<std::pair<int, int>, int> failed_;  // (shop, level) -> times
    int failures_ = 0, ended_ = 0;
    int hands_longest_after_ = 0;  // levels ended when every hand first waited its longest
    double result_seen_ = -1;      // when the current result dialog appeared
    double no_hand_since_ = -1;    // hands only: when the shops were last seen with no hand
    bool result_counted_ = false;
    bool level_started_ = false;  // idle: the briefing's play was pressed
    bool paused_ = false;         // idle with pause: the pause button was pressed
    int replay_next_ = 0;
    int coin_rounds_ = -1;  // the rounds the coin games' end showed as won; -1: not seen yet
    int chosen_level_ = 0;  // the number of the level button pressed last
    std::unordered_map<uint64_t, Path> paths_;     // hands already understood, by object
    std::unordered_map<uint64_t, double> tapped_;  // keys pressed recently, by object
    Watch watch_;
    bool watching_ = false;
    // Keys and one switch: the control to press, the ring being brought onto it.
    struct Aim {
        bool active = false;
        tt::Vec2 at;
        tt::Ref<tt::Object> control;
        int frames = 0, wait = 0;
    };
    Aim aim_;
    int release_in_ = 0;         // frames until the press key goes up
    uint64_t ignored_hand_ = 0;  // a hand that asks for nothing now (change of 0)
    bool paying_ = false;        // putting notes on their slots
    bool changing_ = false;      // handing back coins
    Change change_;
    double change_done_ = -1e9;  // scaled time the last change was complete
    uint64_t dropped_note_ = 0;  // the note let go last, to see it taken
    Refused refused_;            // in the level being played
    std::vector<LevelPlayed> played_;

    bool done_ = false;
    int status_ = 0;
};

}  // namespace app::bots
