#pragma once
// The money a shop counts in: play money (the default, exactly the game's own coins of 1, 2, 5
// and notes of 10, 20, 50, with no sign) or a real currency with the coins and notes a child
// meets. Every amount is an integer in the money's minor unit: one for play money, a cent (or a
// penny) for the real ones.
//
// What a piece looks like is data (data/sprites/money.json, named here per piece); what it is
// worth, how an amount is written in each language and which voice clips say it, is here.
//
// Paying, for every money alike: the bill is raised to the next multiple of 10 whole units and
// handed over in notes, largest first (for play money these are the game's own notes, and the
// shop controller keeps its own log lines for them). The change, under 10 whole units, is given
// with the pieces below the smallest note paid, from piles that a child can never empty while
// they could still be needed (see ChangeGiving).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tt {
class Engine;
}

namespace game {

// The store's "Currency" key; the values are fixed (the key is kept in saved files).
enum class CurrencyKind : int32_t { Play = 0, Euro = 1, Pound = 2, Dollar = 3 };

enum class PieceForm : uint8_t { Coin, Note };

struct MoneyPiece {
    int32_t value;  // in minor units
    PieceForm form;
    std::string_view sprite;  // as it lies in the tray or the wallet
    std::string_view held;    // as a finger holds it (notes; a coin is held as it lies)
    float mm;                 // real diameter (coin) or width (note); coins and notes are drawn
                              // at two scales, each true among its own kind
};

struct Currency {
    CurrencyKind kind;
    std::string_view code;  // the command line's word: "play", "eur", "gbp", "usd"
    int32_t unit;           // minor units in one whole unit: 1 for play money, else 100
    std::string_view sign;  // "€", "£", "$"; none for play money
    std::string_view cent;  // English for an amount under one unit: "50c", "50p", "50¢"
    std::span<const MoneyPiece> pieces;  // smallest first
    // The voice's clips, per language: the plural after a number ("eur"), "one euro" whole
    // ("eur_1", since "one" before a currency is not the counting word in every language:
    // "ein Euro", "une livre"), and the same two for the minor unit ("eur_c", "eur_c1").
    std::string_view clips;

    bool real() const { return kind != CurrencyKind::Play; }
    std::vector<const MoneyPiece*> notes() const;  // smallest first
    const MoneyPiece* piece(int32_t value) const;
};

const Currency& CurrencyOf(CurrencyKind kind);
std::span<const Currency> Currencies();  // in the order of the key's values
std::optional<CurrencyKind> CurrencyByCode(std::string_view code);
// The store's value as a currency; anything else is play money (the caller warns).
std::optional<CurrencyKind> CurrencyByKey(int32_t value);

// The money of the shop: this run's --currency, else the store's "Currency" (a value that names
// no money is play money, with a warning once).
const Currency& MoneyInUse(tt::Engine& e);
// Prices with cents: this run's --cents or the store's "Cents", with a real currency only.
bool CentsInUse(tt::Engine& e);
// The command line's --currency and --cents for this run; false with `error` for a word that
// names no money.
bool SetRunMoney(tt::Engine& e, const std::string& code, bool cents, std::string& error);

// An amount as shown in `lang` (a code of data/lang/languages.json): "37" in play money;
// "€2.50", "£3", "50p", "$0.25"... in English; "2,50 €" in German and Spanish, "2,50 €" with a
// narrow no-break space in French; whole amounts without decimals.
std::string FormatAmount(int32_t minor, const Currency& c, std::string_view lang);

// The clips that say an amount in `lang`: the number alone in play money; "two euros fifty"
// is {"2", "eur", "50"}, "one pound twenty" {"gbp_1", "20"}, "fifty cents" {"50", "eur_c"},
// and Spanish says "dos euros con cincuenta", {"2", "eur", "and", "50"}. A number before the
// unit's name agrees with it: "vingt et une livres" {"21_f", "gbp"}, "veintiún euros"
// {"21_m", "eur"}. Nothing for 0.
std::vector<std::string> AmountClips(int32_t minor, const Currency& c, std::string_view lang);

// What the calculator keys for an amount: the plain number in play money, whole units of a real
// currency ("3" for €3), and with cents the language's decimal mark and two digits ("2.50" in
// English, "2,50" in German).
std::string KeyedText(int32_t minor, const Currency& c, std::string_view lang);
// The decimal mark of a language: "." in English, "," in German, French and Spanish.
char DecimalMark(std::string_view lang);
// An amount read back from its shown text, as a child who can read does; nullopt when the text
// is not one FormatAmount writes.
std::optional<int32_t> ReadAmount(std::string_view text, const Currency& c, std::string_view lang);

// A change piece's object name in the tray: the value itself for play money ("5", as the game's
// data names its coins), "m" and the value in minor units for a real currency ("m200" for €2),
// which the tray's note slots ("10", "20", "50") cannot be taken for. PieceValue reads either
// back, with or without "(Clone)"; nullopt for any other name.
std::string PieceName(const Currency& c, int32_t value);
std::optional<int32_t> PieceValue(const Currency& c, std::string_view name);

// The bill raised to what the customer hands over: the next multiple of 10 whole units.
int32_t RaisedBill(int32_t bill, const Currency& c);
// The notes for a raised bill, in the order dealt (largest first).
std::vector<int32_t> NotesFor(int32_t raised, const Currency& c);

// The change of one customer: the piles on the tray and what may be given from them.
//
// `step` is the smallest step a price of the level takes (1 in play money; 100 for whole
// amounts of a real currency, 50, 10 or 1 with cents), so every change is a multiple of it.
// The piles are the pieces below the smallest note paid and below 10 whole units that are
// multiples of the largest piece dividing the step: every change is then made of them, and no
// piece given can leave an amount they cannot make. Each pile starts with as many pieces as the
// largest change could use, at most five (for play money the game's own five 1s, four 2s and one
// 5); when what is still owed can be given from no pile, one more of the smallest is laid out, so
// no order of giving leaves a child without the piece they need.
class ChangeGiving {
  public:
    struct Pile {
        int32_t value;
        int32_t count;
    };
    ChangeGiving(const Currency& c, int32_t step, int32_t smallest_note_paid, int32_t change);

    const std::vector<Pile>& piles() const { return piles_; }
    int32_t owed() const { return owed_; }
    // The piles' start, smallest piece first, as the tray lays them out.
    static std::vector<Pile> supply(const Currency& c, int32_t step, int32_t smallest_note_paid);
    // A piece of this value is taken now (it is not more than is owed and one lies there).
    bool takes(int32_t value) const;
    // The largest piece that may be given next; 0 when nothing is owed.
    int32_t next() const;
    // Gives one piece (nothing happens unless it is taken); returns the pieces laid out again on
    // each pile, in the order of piles(), so the tray can show them.
    std::vector<int32_t> give(int32_t value);

  private:
    std::vector<Pile> piles_;
    int32_t owed_;
};

}  // namespace game
