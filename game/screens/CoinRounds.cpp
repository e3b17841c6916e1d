/*
 * Turns a currency and its pools into the tasks of one round, and holds the rule for which piece a
 * tray may take. plan_round draws the tasks and takes_piece judges one piece against the amount
 * still missing; hinted_piece and, through it, check_pools rest on takes_piece, so hint, refusal
 * and validation agree. Nothing is kept between calls, and chance comes in through the random
 * source the caller passes.
 */
#include "game/screens/CoinRounds.h"

#include <algorithm>
#include <climits>

#include "engine/Services.h"

namespace game {

namespace {

// The fewest pieces of `piles` that make each amount up to `most` (INT_MAX: none do).
std::vector<int32_t> fewest_table(const std::vector<int32_t>& piles, int32_t most) {
    // Entry 0 is the seed every sum grows from, and it exists even for a negative amount. Each
    // amount looks back by one piece: with 1, 3 and 4, amount 6 gets 2 from 3 + 3, where taking
    // the largest first would need 3. INT_MAX is skipped before the + 1, which would overflow.
    std::vector<int32_t> best(static_cast<size_t>(std::max(most, 0)) + 1, INT_MAX);
    best[0] = 0;
    for (int32_t a = 1; a <= most; ++a)
        for (int32_t v : piles)
            if (v > 0 && v <= a && best[static_cast<size_t>(a - v)] != INT_MAX)
                best[static_cast<size_t>(a)] =
                    std::min(best[static_cast<size_t>(a)], best[static_cast<size_t>(a - v)] + 1);
    return best;
}

// The amounts are the game's own, a few whole units at most; a larger one is refused by the
// pools' check, so no table grows past this.
constexpr int32_t kLargestAmount = 100000;

template <class T>
void shuffle(std::vector<T>& v, tt::Random& random) {
    for (size_t i = v.size(); i > 1; --i)
        std::swap(v[i - 1], v[static_cast<size_t>(random.range(0, static_cast<int32_t>(i)))]);
}

std::vector<int32_t> values_below(const Currency& c, int32_t amount, bool or_equal, size_t most) {
    std::vector<int32_t> out;
    for (const MoneyPiece& p : c.pieces)
        if (p.value < amount || (or_equal && p.value == amount)) out.push_back(p.value);
    // Keeps the last values, which are the largest as long as the currency lists its pieces in
    // rising order. From 1, 2, 5, 10, 20 and 50 below 100, a limit of 5 drops the 1.
    if (out.size() > most) out.erase(out.begin(), out.end() - static_cast<std::ptrdiff_t>(most));
    return out;
}

}  // namespace

// These words also serve as the voice clip, the end of the title's text key and the skill in the
// record, so changing one changes all three.
std::string_view skill_name(CoinSkill s) {
    switch (s) {
        case CoinSkill::Find:
            return "find";
        case CoinSkill::More:
            return "more";
        case CoinSkill::Make:
            return "make";
        case CoinSkill::Fewest:
            return "fewest";
    }
    return "find";
}

void CoinPools::describe(tt::Describer& d) {
    d("money", money)("find", find)("pairs", pairs)("make", make)("pay", pay);
}

bool looks_smaller_worth_more(const Currency& c, int32_t a, int32_t b) {
    const MoneyPiece* pa = c.piece(a);
    const MoneyPiece* pb = c.piece(b);
    // Coins are compared only with coins and notes with notes, and a piece without a size never
    // counts. The order matters: 10 at 20 mm against 5 at 21 mm is true, the reverse false.
    if (!pa || !pb || pa->form != pb->form || pa->mm <= 0 || pb->mm <= 0) return false;
    return pa->mm < pb->mm && a > b;
}

bool has_smaller_worth_more(const Currency& c) {
    for (const MoneyPiece& a : c.pieces)
        for (const MoneyPiece& b : c.pieces)
            if (looks_smaller_worth_more(c, a.value, b.value)) return true;
    return false;
}

std::vector<CoinTask> plan_round(const CoinPools& pools, const Currency& c, CoinSkill skill,
                                 int count, tt::Random& random) {
    std::vector<CoinTask> out;
    auto pick = [&](const std::vector<int32_t>& pool) {
        std::vector<int32_t> v = pool;
        shuffle(v, random);
        if (v.size() > static_cast<size_t>(std::max(count, 0)))
            v.resize(static_cast<size_t>(count));
        return v;
    };
    switch (skill) {
        case CoinSkill::Find:
            for (int32_t answer : pick(pools.find)) {
                std::vector<int32_t> others;
                for (const MoneyPiece& p : c.pieces)
                    if (p.value != answer) others.push_back(p.value);
                shuffle(others, random);
                if (others.size() > 3) others.resize(3);
                // The answer goes in after the cut to three, so it is never lost, and the second
                // shuffle hides that it came last.
                others.push_back(answer);
                shuffle(others, random);
                out.push_back({skill, others, answer});
            }
            break;
        case CoinSkill::More: {
            std::vector<std::pair<int32_t, int32_t>> pairs, surprising;
            for (size_t i = 0; i + 1 < pools.pairs.size(); i += 2) {
                const std::pair p{pools.pairs[i], pools.pairs[i + 1]};
                pairs.push_back(p);
                if (looks_smaller_worth_more(c, p.first, p.second) ||
                    looks_smaller_worth_more(c, p.second, p.first))
                    surprising.push_back(p);
            }
            shuffle(pairs, random);
            if (!surprising.empty()) {
                // One of them first, the rest of the round from the whole pool.
                const auto first = surprising[static_cast<size_t>(
                    random.range(0, static_cast<int32_t>(surprising.size())))];
                // Taken out before it is put in front, so it is not asked twice; in front, it
                // outlasts the cut to count below.
                std::erase(pairs, first);
                pairs.insert(pairs.begin(), first);
            }
            if (pairs.size() > static_cast<size_t>(std::max(count, 0)))
                pairs.resize(static_cast<size_t>(count));
            for (auto [a, b] : pairs) {
                if (random.range(0, 2) == 1) std::swap(a, b);
                out.push_back({skill, {a, b}, std::max(a, b)});
            }
            break;
        }
        // Make leaves out the amount itself, so one piece is never enough; Fewest allows it. For 5
        // from 1, 2 and 5, Make shows 1 and 2, Fewest all three.
        case CoinSkill::Make:
            for (int32_t amount : pick(pools.make))
                out.push_back({skill, values_below(c, amount, false, 5), amount});
            break;
        case CoinSkill::Fewest:
            for (int32_t amount : pick(pools.pay))
                out.push_back({skill, values_below(c, amount, true, 6), amount});
            break;
    }
    return out;
}

bool takes_piece(CoinSkill skill, const std::vector<int32_t>& piles, int32_t missing,
                 int32_t value) {
    if (value <= 0 || value > missing || missing > kLargestAmount ||
        std::find(piles.begin(), piles.end(), value) == piles.end())
        return false;
    const auto best = fewest_table(piles, missing);
    const int32_t rest = best[static_cast<size_t>(missing - value)];
    if (rest == INT_MAX) return false;  // what would be left could not be made
    // With piles of 1 and 2 and 4 missing, Make accepts a 1 but Fewest refuses it: the 3 left
    // needs two more pieces, three in all, while 2 + 2 needs two.
    return skill != CoinSkill::Fewest || rest + 1 == best[static_cast<size_t>(missing)];
}

// Gives the largest accepted piece, or 0 when none fits. With piles of 2 and 5 and 6 missing it is
// 2, since a 5 would leave 1 that cannot be made.
int32_t hinted_piece(CoinSkill skill, const std::vector<int32_t>& piles, int32_t missing) {
    int32_t best = 0;
    for (int32_t v : piles)
        if (v > best && takes_piece(skill, piles, missing, v)) best = v;
    return best;
}

std::string check_pools(const CoinPools& pools, const Currency& c) {
    auto is_piece = [&](int32_t v) { return c.piece(v) != nullptr; };
    for (int32_t v : pools.find)
        if (!is_piece(v)) return "find: " + std::to_string(v) + " is no piece of " + pools.money;
    if (pools.find.empty() || pools.pairs.empty() || pools.make.empty() || pools.pay.empty())
        return "every pool needs one value at least";
    if (pools.pairs.size() % 2 != 0) return "pairs: an odd count, so the last pair has one piece";
    bool surprising = false;
    for (size_t i = 0; i + 1 < pools.pairs.size(); i += 2) {
        const int32_t a = pools.pairs[i], b = pools.pairs[i + 1];
        if (!is_piece(a) || !is_piece(b) || a == b)
            return "pairs: " + std::to_string(a) + " and " + std::to_string(b) +
                   " are not two different pieces of " + pools.money;
        surprising |= looks_smaller_worth_more(c, a, b) || looks_smaller_worth_more(c, b, a);
    }
    if (has_smaller_worth_more(c) && !surprising)
        return "pairs: none where the smaller piece is worth more, and " + pools.money + " has one";
    for (int32_t v : pools.make) {
        // The same limits as in plan_round, so the check sees the very piles the child will get. A
        // hint other than 0 means that the whole amount can be made, not just begun.
        const auto piles = values_below(c, v, false, 5);
        if (v <= 0 || v > kLargestAmount || hinted_piece(CoinSkill::Make, piles, v) == 0)
            return "make: " + std::to_string(v) + " cannot be made from the pieces below it";
    }
    for (int32_t v : pools.pay) {
        const auto piles = values_below(c, v, true, 6);
        if (v <= 0 || v > kLargestAmount || hinted_piece(CoinSkill::Fewest, piles, v) == 0)
            return "pay: " + std::to_string(v) + " cannot be paid from the pieces up to it";
    }
    return "";
}

}  // namespace game
