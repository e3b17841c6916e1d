#pragma once
// The coin games, reached from the fourth sign of the shop selection and open from the start:
// four short voiced rounds with the money in use (CoinRounds.h), one after the other, each as
// errorless as the till. The voice says the task, the screen's pointing hand sits on the piece
// to take, a right move gets the small happy sound and a wrong one is refused with a gentle
// shake; so a child who cannot read passes by following the hand. A piece is tapped (or pressed
// by the focus ring or one switch); in the rounds that fill the tray it may be dragged there as
// well. Each round ends with a line in coins.txt (CoinReport.h); the store is not touched.
#include <string>
#include <vector>

#include "engine/Fields.h"
#include "game/framework/BaseMenu.h"
#include "game/presentation/TapPlaces.h"
#include "game/screens/CoinRounds.h"

namespace game {

class CoinGames : public BaseMenu, public TapPlaces {
    TT_COMPONENT(CoinGames)
  public:
    CoinGames() { state = GameState::CoinGames; }

    std::vector<CoinPools> pools;  // one per money, by its code
    int32_t tasks = 3;             // tasks in a round
    tt::Ref<tt::Object> title;     // the round's words, for a child who reads
    tt::Ref<tt::Object> amount;    // the amount asked for (Make, Fewest) or named (Find)
    tt::Ref<tt::Object> sum;       // what lies in the tray, added up: "2 + 2 + 1 = 5"
    tt::Ref<tt::Object> pieces;    // where the pieces are laid out
    tt::Ref<tt::Object> tray;      // where Make and Fewest put them
    tt::Ref<tt::Object> piece;     // the template of a piece (inactive)
    tt::Ref<tt::Object> rounds;    // a marker per round, "1" to "4", each with a child "Done"
    tt::Ref<tt::Object> done;      // the panel at the end, with its button "Next"
    tt::Ref<tt::Object> guide;     // the pointing hand (a ScreenHand)
    float pause = 1.0f;            // seconds between a task done and the next

    // A piece pressed (its button).
    void Tap(tt::Object* piece);
    // A piece let go after a drag, over the tray or not.
    void Drop(tt::Object& piece, bool over_tray);
    void NextTask();
    void OnNext();  // the end panel's button: back to the selection
    void OnBackBtn();

    // What is being played, for tests and the bots' summary.
    int round() const { return round_; }
    const CoinTask* task() const;
    int32_t missing() const { return missing_; }
    int32_t value_of(const tt::Object& piece) const;

    bool PlaceFor(const tt::Object& piece, tt::Vec2& stage) const override;
    void RefuseTap(tt::Object& piece) override;

    void start() override;
    void describe(tt::Describer& d) override;
    void operations(tt::Ops& ops) override;
    void validate(tt::Validation& v) const override;

  private:
    const CoinPools* pools_in_use() const;
    void begin_round();
    void show_task();
    void say_task() const;
    void clear_pieces();
    tt::Object* lay(int32_t value, tt::Vec3 at, float scale, tt::Object* parent, bool pressable);
    void take();  // a right move
    void refuse(tt::Object& piece);
    void fill_tray(int32_t value, tt::Vec3 from);
    void point_at(tt::Object* target);
    void show_words();
    void end_round();
    bool fills_tray() const;

    std::vector<CoinTask> plan_;
    size_t task_ = 0;
    int round_ = 0;  // 0..3, 4 once every round is done
    int32_t missing_ = 0;
    std::vector<int32_t> given_;
    bool waiting_ = false;  // between a task done and the next
    int32_t mistakes_ = 0, first_try_ = 0, task_mistakes_ = 0;
    double round_started_ = 0;
};

// On a piece: follows the finger that drags it, and on release tells the screen where it went;
// let go where it went down, it is a tap, answered by the piece's button.
class CoinPiece : public tt::Component {
    TT_COMPONENT(CoinPiece)
  public:
    int32_t value = 0;  // in the money's smallest unit
    bool draggable = false;
    tt::Vec3 home;  // where it lies

    bool handles_pointer() const override { return true; }
    void on_pointer_down(const tt::PointerData& p) override;
    void on_drag(const tt::PointerData& p) override;
    void on_pointer_up(const tt::PointerData& p) override;
    bool on_tap(const tt::PointerData& p, tt::Vec2& carry_to) override;
    void describe(tt::Describer& d) override;

  private:
    tt::Vec2 down_;
    bool held_ = false, dragged_ = false, carried_ = false;
};

}  // namespace game
