/*
 * Holds the tables of the four moneys and the arithmetic on them: writing, saying and reading
 * amounts, and working out the notes and change of a sale. Amounts stay integers in minor units
 * and are split by `unit` only when text or clips are made. MoneyInUse finds the currency, and
 * most of the other functions take one as `c`. For a sale, RaisedBill gives a sum that NotesFor
 * breaks into notes, and a ChangeGiving then tracks the piles and what is still owed. The run's
 * choice of money lives in the engine's `run_settings`, not here.
 */
#include "game/framework/Money.h"

#include <algorithm>
#include <array>
#include <utility>

#include "engine/Engine.h"
#include "game/framework/GameManager.h"
#include "game/framework/StoreKeys.h"
#include "game/framework/Voice.h"

namespace game {

namespace {

using enum PieceForm;

// The sizes are the issuers' own (millimetres); play money has none, it is drawn as it always was.
constexpr MoneyPiece kPlay[] = {
    {1, Coin, "shop_coin_1", "shop_coin_1", 0},
    {2, Coin, "shop_coin_2", "shop_coin_2", 0},
    {5, Coin, "shop_coin_5", "shop_coin_5", 0},
    {10, Note, "shop_note_10", "shop_note_10_straight", 0},
    {20, Note, "shop_note_20", "shop_note_20_straight", 0},
    {50, Note, "shop_note_50", "shop_note_50_straight", 0},
};

// In every piece table the rows must rise in value, one row per value: NotesFor and
// ChangeGiving::next walk from the back to find the largest first, ChangeGiving::give takes the
// front pile as the smallest, and Currency::piece stops at the first match.
constexpr MoneyPiece kEuro[] = {
    {1, Coin, "eur_1", "eur_1", 16.25f},
    {2, Coin, "eur_2", "eur_2", 18.75f},
    {5, Coin, "eur_5", "eur_5", 21.25f},
    {10, Coin, "eur_10", "eur_10", 19.75f},
    {20, Coin, "eur_20", "eur_20", 22.25f},
    {50, Coin, "eur_50", "eur_50", 24.25f},
    {100, Coin, "eur_100", "eur_100", 23.25f},
    {200, Coin, "eur_200", "eur_200", 25.75f},
    {500, Note, "eur_500", "eur_500_held", 120},
    {1000, Note, "eur_1000", "eur_1000_held", 127},
    {2000, Note, "eur_2000", "eur_2000_held", 133},
    {5000, Note, "eur_5000", "eur_5000_held", 140},
};

constexpr MoneyPiece kPound[] = {
    {1, Coin, "gbp_1", "gbp_1", 20.3f},
    {2, Coin, "gbp_2", "gbp_2", 25.9f},
    {5, Coin, "gbp_5", "gbp_5", 18.0f},
    {10, Coin, "gbp_10", "gbp_10", 24.5f},
    {20, Coin, "gbp_20", "gbp_20", 21.4f},
    {50, Coin, "gbp_50", "gbp_50", 27.3f},
    {100, Coin, "gbp_100", "gbp_100", 23.43f},
    {200, Coin, "gbp_200", "gbp_200", 28.4f},
    {500, Note, "gbp_500", "gbp_500_held", 125},
    {1000, Note, "gbp_1000", "gbp_1000_held", 132},
    {2000, Note, "gbp_2000", "gbp_2000_held", 139},
    {5000, Note, "gbp_5000", "gbp_5000_held", 146},
};

// 25 is no multiple of 10, so the step decides which coins reach the tray: at a step of 10 the
// base piece is 10 and the 25 stays out, at a step of 50 the base is 25 and the 10 stays out.
constexpr MoneyPiece kDollar[] = {
    {1, Coin, "usd_1", "usd_1", 19.05f},
    {5, Coin, "usd_5", "usd_5", 21.21f},
    {10, Coin, "usd_10", "usd_10", 17.91f},
    {25, Coin, "usd_25", "usd_25", 24.26f},
    {100, Note, "usd_100", "usd_100_held", 156},
    {500, Note, "usd_500", "usd_500_held", 156},
    {1000, Note, "usd_1000", "usd_1000_held", 156},
    {2000, Note, "usd_2000", "usd_2000_held", 156},
};

// Play money must stay first, because CurrencyOf falls back to row 0.
constexpr std::array<Currency, 4> kCurrencies = {{
    {CurrencyKind::Play, "play", 1, "", "", kPlay, ""},
    {CurrencyKind::Euro, "eur", 100, "€", "c", kEuro, "eur"},
    {CurrencyKind::Pound, "gbp", 100, "£", "p", kPound, "gbp"},
    {CurrencyKind::Dollar, "usd", 100, "$", "¢", kDollar, "usd"},
}};

// ReadAmount compares whole texts, so an amount typed with an ordinary space does not match one
// written with these marks.
constexpr std::string_view kNoBreakSpace = "\u00a0";
constexpr std::string_view kNarrowNoBreakSpace = "\u202f";

// Whole units with the language's thousands mark (Spanish leaves four digits together).
std::string grouped(int32_t whole, std::string_view lang) {
    // Expects no minus sign, which would be counted as a digit; FormatAmount takes it off first.
    std::string digits = std::to_string(whole);
    std::string_view mark = ",";
    // The fewest digits that get a mark: 1234 becomes "1,234" in English but stays "1234" in
    // Spanish, where 12345 becomes "12.345".
    size_t from = 4;
    if (lang == "de") mark = ".";
    if (lang == "fr") mark = kNarrowNoBreakSpace;
    if (lang == "es") mark = ".", from = 5;
    if (digits.size() < from) return digits;
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A mark goes in wherever the digits still to come are a multiple of three: in 1234567
        // before the 2 (six left) and before the 5 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0) out += mark;
        out += digits[i];
    }
    return out;
}

// For 0 to 99 only; the leading zero is kept, so 5 gives "05" and 205 cents read "2.05", not
// "2.5".
std::string two_digits(int32_t n) {
    return {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
}

void append(std::vector<std::string>& to, std::vector<std::string> more) {
    for (auto& s : more) to.push_back(std::move(s));
}

// The largest piece that divides every amount of this step.
int32_t smallest_pile(const Currency& c, int32_t step) {
    // A euro step of 50 gives 50; a dollar step of 50 gives 25, as there is no 50 piece in that
    // table.
    int32_t best = 1;
    for (const MoneyPiece& p : c.pieces)
        if (step % p.value == 0) best = std::max(best, p.value);
    return best;
}

constexpr int32_t kMostInAPile = 5;

}  // namespace

std::vector<const MoneyPiece*> Currency::notes() const {
    std::vector<const MoneyPiece*> out;
    for (const MoneyPiece& p : pieces)
        if (p.form == PieceForm::Note) out.push_back(&p);
    return out;
}

// The pointer leads into the constant tables, so it stays valid; null means this money has no such
// piece.
const MoneyPiece* Currency::piece(int32_t value) const {
    for (const MoneyPiece& p : pieces)
        if (p.value == value) return &p;
    return nullptr;
}

const Currency& CurrencyOf(CurrencyKind kind) {
    for (const Currency& c : kCurrencies)
        if (c.kind == kind) return c;
    return kCurrencies[0];
}

std::span<const Currency> Currencies() {
    return kCurrencies;
}

std::optional<CurrencyKind> CurrencyByCode(std::string_view code) {
    for (const Currency& c : kCurrencies)
        if (c.code == code) return c.kind;
    return std::nullopt;
}

// Compares numbers instead of casting the value, so a stored 9 yields nullopt and never a
// CurrencyKind outside the enum.
std::optional<CurrencyKind> CurrencyByKey(int32_t value) {
    for (const Currency& c : kCurrencies)
        if (static_cast<int32_t>(c.kind) == value) return c.kind;
    return std::nullopt;
}

namespace {
struct MoneyWarned {
    bool currency = false;
};

// The run's own choice hides the stored one without changing it. Going through GameManager::stored
// gives the table's default when the key is not yet written.
int32_t setting(tt::Engine& e, const std::string& key) {
    if (auto it = e.run_settings.find(key); it != e.run_settings.end()) return it->second;
    return GameManager::stored(e.store(), key);
}
}  // namespace

const Currency& MoneyInUse(tt::Engine& e) {
    const int32_t v = setting(e, keys::kCurrency);
    if (auto kind = CurrencyByKey(v)) return CurrencyOf(*kind);
    // The exchange sets the flag and returns its old value, so only the first call with a bad
    // value logs; later ones fall back silently.
    if (!std::exchange(e.statics<MoneyWarned>().currency, true))
        e.log().warning("Currency " + std::to_string(v) + " names no money: play money it is");
    return CurrencyOf(CurrencyKind::Play);
}

bool CentsInUse(tt::Engine& e) {
    return MoneyInUse(e).real() && setting(e, keys::kCents) != 0;
}

bool SetRunMoney(tt::Engine& e, const std::string& code, bool cents, std::string& error) {
    // An empty code leaves the currency to the store. A wrong word returns before anything is set,
    // so `cents` is not applied either.
    if (!code.empty()) {
        const auto kind = CurrencyByCode(code);
        if (!kind) {
            error = "--currency takes play, eur, gbp or usd, not \"" + code + "\"";
            return false;
        }
        e.run_settings[keys::kCurrency] = static_cast<int32_t>(*kind);
    }
    // False does not switch cents off; it leaves the stored setting in charge.
    if (cents) e.run_settings[keys::kCents] = 1;
    return true;
}

std::string FormatAmount(int32_t minor, const Currency& c, std::string_view lang) {
    if (!c.real()) return std::to_string(minor);
    std::string sign_first;
    // The sign is taken off before the division, so it leads the whole text: -250 euro cents
    // become "-€2.50", or "-2,50 €" in German.
    if (minor < 0) sign_first = "-", minor = -minor;
    const int32_t whole = minor / c.unit, cents = minor % c.unit;
    // Any language code other than these three is written the English way, as in DecimalMark.
    const bool english = lang != "de" && lang != "fr" && lang != "es";
    if (english) {
        // Zero is left to the branch below and reads "€0"; only English uses the short form, so 50
        // cents are "0,50 €" in German.
        if (whole == 0 && cents > 0)
            return sign_first + std::to_string(cents) + std::string(c.cent);
        std::string s = sign_first + std::string(c.sign) + grouped(whole, lang);
        if (cents) s += "." + two_digits(cents);
        return s;
    }
    std::string s = sign_first + grouped(whole, lang);
    if (cents) s += "," + two_digits(cents);
    s += lang == "fr" ? kNarrowNoBreakSpace : kNoBreakSpace;
    return s + std::string(c.sign);
}

namespace {

// Before a noun some counting words take the noun's gender: "vingt et une livres", "veintiuna
// libras", "doscientas libras", Spanish "veintiún euros", German "hundertein Euro". Such a word has
// its own clip, the counting word's name with "_f" or "_m"; the others are said as counted.
bool has_noun_form(std::string_view lang, bool feminine, std::string_view clip) {
    const bool one = clip == "1";
    const bool tens_and_one =
        clip.size() == 2 && clip[0] >= '2' && clip[0] <= '9' && clip[1] == '1';
    if (lang == "de") return one;
    // French "soixante et onze", "quatre-vingt-onze" end in eleven, which does not change.
    if (lang == "fr") return feminine && (one || (tens_and_one && clip != "71" && clip != "91"));
    if (lang == "es") {
        // "h2" and above change only for a feminine noun: "h2" becomes "h2_f" before pounds and
        // stays "h2" before euros.
        const bool hundreds = clip.size() == 2 && clip[0] == 'h' && clip[1] >= '2';
        return one || tens_and_one || (feminine && hundreds);
    }
    return false;
}

std::vector<std::string> before_noun(std::vector<std::string> clips, std::string_view lang,
                                     bool feminine) {
    // Tests each clip by itself, so the clips must still be the bare names from NumberClips,
    // without a suffix.
    for (std::string& clip : clips)
        if (has_noun_form(lang, feminine, clip)) clip += feminine ? "_f" : "_m";
    return clips;
}

// Only the pound is feminine where gender shows (French "livre", Spanish "libra"); pence,
// cents and every other unit are masculine (German "Pfund" is neuter, said as the masculine).
bool feminine_unit(const Currency& c, std::string_view lang) {
    return c.kind == CurrencyKind::Pound && (lang == "fr" || lang == "es");
}

}  // namespace

std::vector<std::string> AmountClips(int32_t minor, const Currency& c, std::string_view lang) {
    if (!c.real()) return NumberClips(minor);
    std::vector<std::string> out;
    if (minor <= 0) return out;
    const std::string code(c.clips);
    const int32_t whole = minor / c.unit, cents = minor % c.unit;
    if (whole == 0) {
        // One cent has a clip of its own, so "1" is not sent through before_noun here; the same
        // holds for one whole unit below.
        if (cents == 1) return {code + "_c1"};
        out = before_noun(NumberClips(cents), lang, false);
        out.push_back(code + "_c");
        return out;
    }
    if (whole == 1) {
        out.push_back(code + "_1");
    } else {
        out = before_noun(NumberClips(whole), lang, feminine_unit(c, lang));
        out.push_back(code);
    }
    if (cents) {
        if (lang == "es") out.push_back("and");
        // No noun follows these cents, so they keep the counting form: €2.21 in Spanish is "2",
        // "eur", "and", "21", while 21 cents alone are "21_m", "eur_c".
        append(out, NumberClips(cents));
    }
    return out;
}

char DecimalMark(std::string_view lang) {
    return lang == "de" || lang == "fr" || lang == "es" ? ',' : '.';
}

std::string KeyedText(int32_t minor, const Currency& c, std::string_view lang) {
    if (!c.real()) return std::to_string(minor);
    // No thousands mark and no sign here, unlike FormatAmount: €1,234.50 is keyed "1234.50", and
    // 50 cents "0.50".
    std::string s = std::to_string(minor / c.unit);
    if (minor % c.unit) s += DecimalMark(lang) + two_digits(minor % c.unit);
    return s;
}

std::optional<int32_t> ReadAmount(std::string_view text, const Currency& c, std::string_view lang) {
    // Every amount up to the largest a level can reach; the text must be exactly one of them.
    auto matches = [&](int32_t v) { return FormatAmount(v, c, lang) == text; };
    std::string digits;
    for (char ch : text)
        if (ch >= '0' && ch <= '9') digits += ch;
    // Seven digits are the limit so that neither stoi nor the multiplication by 100 below can
    // overflow: 9999999 gives 999999900.
    if (digits.empty() || digits.size() > 7) return std::nullopt;
    const int32_t n = std::stoi(digits);
    // The digits are the amount in minor units, or in whole units when no cents are written.
    for (int32_t v : {n, n * c.unit})
        if (matches(v)) return v;
    return std::nullopt;
}

std::string PieceName(const Currency& c, int32_t value) {
    return (c.real() ? "m" : "") + std::to_string(value);
}

std::optional<int32_t> PieceValue(const Currency& c, std::string_view name) {
    if (name.ends_with("(Clone)")) name.remove_suffix(7);
    if (c.real()) {
        if (!name.starts_with("m")) return std::nullopt;
        name.remove_prefix(1);
    }
    // The length and digit checks come first because stoi throws on text with no number and on one
    // too large.
    if (name.empty() || name.size() > 6 ||
        name.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    const int32_t v = std::stoi(std::string(name));
    // In play money only coins count, so the tray's "10" is refused as a note slot; real notes
    // such as "m500" are accepted.
    if (!c.piece(v) || (!c.real() && c.piece(v)->form != PieceForm::Coin)) return std::nullopt;
    return v;
}

int32_t RaisedBill(int32_t bill, const Currency& c) {
    const int32_t ten = 10 * c.unit;
    if (bill <= 0) return 0;
    // Adding one less than ten units before dividing rounds up but leaves exact multiples alone:
    // in play money 37 becomes 40 and 40 stays 40.
    return (bill + ten - 1) / ten * ten;
}

// Takes the largest note as often as it fits: 80 in play money is 50, 20, 10. Each money has a
// note of 10 whole units, so a sum from RaisedBill leaves no remainder; for another sum, what is
// below the smallest note is dropped.
std::vector<int32_t> NotesFor(int32_t raised, const Currency& c) {
    std::vector<int32_t> out;
    const auto notes = c.notes();
    for (auto it = notes.rbegin(); it != notes.rend(); ++it)
        while (raised >= (*it)->value) {
            out.push_back((*it)->value);
            raised -= (*it)->value;
        }
    return out;
}

std::vector<ChangeGiving::Pile> ChangeGiving::supply(const Currency& c, int32_t step,
                                                     int32_t smallest_note_paid) {
    const int32_t most = 10 * c.unit - step;  // the largest change a raised bill leaves
    const int32_t base = smallest_pile(c, step);
    std::vector<Pile> out;
    for (const MoneyPiece& p : c.pieces) {
        // Whole euros paid with a 1000 note: `most` is 900 and `base` 100, which leaves five of
        // 100, four of 200 and one of 500. A piece that is no multiple of `base` could leave a
        // rest the others cannot make.
        if (p.value >= smallest_note_paid || p.value > most || p.value % base != 0) continue;
        out.push_back({p.value, std::min(kMostInAPile, most / p.value)});
    }
    return out;
}

ChangeGiving::ChangeGiving(const Currency& c, int32_t step, int32_t smallest_note_paid,
                           int32_t change)
    : piles_(supply(c, step, smallest_note_paid)), owed_(change) {}

bool ChangeGiving::takes(int32_t value) const {
    if (value > owed_) return false;
    for (const Pile& p : piles_)
        if (p.value == value) return p.count > 0;
    return false;
}

// Also returns 0 when money is owed but no pile with a fitting piece has any left; give relies on
// that to know when to refill.
int32_t ChangeGiving::next() const {
    for (auto it = piles_.rbegin(); it != piles_.rend(); ++it)
        if (takes(it->value)) return it->value;
    return 0;
}

std::vector<int32_t> ChangeGiving::give(int32_t value) {
    std::vector<int32_t> added(piles_.size(), 0);
    if (!takes(value)) return added;
    // The debt and the pile must both be updated before next() is asked, as it judges by what
    // remains.
    owed_ -= value;
    for (Pile& p : piles_)
        if (p.value == value) --p.count;
    // Only when nothing owed could be given: one more of the smallest, which every change is
    // made of. Play money so keeps the game's own tray, and a child who gives 1s toward a change
    // of 6 or 8 is never left waiting for a coin that is not there.
    if (owed_ > 0 && next() == 0 && !piles_.empty()) {
        // In play money with 8 owed, five 1s and then a 2 leave 1 owed and no 1s. The 2 and the 5
        // are too large, so one 1 is added and the result is {1, 0, 0}.
        ++piles_.front().count;
        added.front() = 1;
    }
    return added;
}

}  // namespace game
