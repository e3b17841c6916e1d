#pragma once
// What the coin games ask, for one money: the four skills, and the tasks of a round chosen from
// the scene data's pools. Pure functions, so a test can run them over every money and many seeds.
//
// Every answer is one a child is led to by the hand, and a wrong move is never taken:
//   Find    the voice names a piece; the one of that value among the pieces shown is taken.
//   More    two pieces; the one worth more is taken. A money with a piece that looks smaller
//           than one worth less (the euro's 10c beside its 5c, the dime beside the nickel) has
//           such a pair in every round.
//   Make    an amount from the pieces below it: any piece not more than is still missing.
//   Fewest  an amount paid with the fewest pieces: a piece is taken only when the fewest
//           pieces for what is still missing include it (each of these moneys pays fewest
//           largest first, so that is the largest piece that fits, and its equals).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Fields.h"
#include "game/framework/Money.h"

namespace tt {
class Random;
}

namespace game {

enum class CoinSkill : int32_t { Find = 0, More = 1, Make = 2, Fewest = 3 };
inline constexpr CoinSkill kCoinSkills[] = {CoinSkill::Find, CoinSkill::More, CoinSkill::Make,
                                            CoinSkill::Fewest};
// "find", "more", "make", "fewest": the report's word, and the name of the voice's prompt.
std::string_view skill_name(CoinSkill s);

// One money's pools, as the scene data gives them (values in the money's minor unit).
struct CoinPools {
    std::string money;           // Money.h's code: "play", "eur", "gbp", "usd"
    std::vector<int32_t> find;   // pieces the voice may name
    std::vector<int32_t> pairs;  // "which is worth more", two values a pair, one after the other
    std::vector<int32_t> make;   // amounts to make from the pieces below them
    std::vector<int32_t> pay;    // amounts to pay with the fewest pieces
    void describe(tt::Describer& d);
};

struct CoinTask {
    CoinSkill skill = CoinSkill::Find;
    std::vector<int32_t> shown;  // the pieces laid out, left to right (piles for Make, Fewest)
    int32_t answer = 0;          // the piece to take (Find, More) or the amount (Make, Fewest)
};

// A looks smaller than B and is worth more: both coins (or both notes) and A's real size under
// B's. Play money has no size of its own; it is drawn larger with its value, so it has none.
bool looks_smaller_worth_more(const Currency& c, int32_t a, int32_t b);
// Whether the money has such a pair at all.
bool has_smaller_worth_more(const Currency& c);

// The tasks of one round of `skill`, `count` of them (fewer only when a pool is smaller).
// Find shows up to four different pieces, More two, Make the pieces below its amount (the
// largest five), Fewest the pieces up to its amount (the largest six); the order is the
// random source's. A More round starts from a smaller-but-worth-more pair when the pool has one.
std::vector<CoinTask> plan_round(const CoinPools& pools, const Currency& c, CoinSkill skill,
                                 int count, tt::Random& random);

// Whether a piece is taken toward `missing` in a Make or Fewest task with these piles.
bool takes_piece(CoinSkill skill, const std::vector<int32_t>& piles, int32_t missing,
                 int32_t value);
// The piece the hand shows next: the largest one taken (0 when nothing is missing).
int32_t hinted_piece(CoinSkill skill, const std::vector<int32_t>& piles, int32_t missing);

// What is wrong with a money's pools, or "" (values that are not its pieces, amounts no pile
// can make, a More pool without the pair the money has).
std::string check_pools(const CoinPools& pools, const Currency& c);

}  // namespace game
