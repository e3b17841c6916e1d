#pragma once
// The coin games' part of the report: `coins.txt` beside the child's report.txt, in its shape:
//
//   # tinytill coins v1\n
//   when<TAB>money<TAB>skill<TAB>tasks<TAB>firstTry<TAB>mistakes<TAB>seconds\n   one per round
//   # crc32 xxxxxxxx\n         CRC-32 (zlib) of every byte before this line, lowercase hex
//
// `when` is the UTC time the round ended ("YYYY-MM-DDTHH:MM:SSZ"); `money` a code of Money.h
// ("play", "eur", "gbp", "usd"); `skill` "find", "more", "make" or "fewest"; then decimal counts:
// the round's tasks, those done with no refused move, the moves refused, and the seconds played.
// A file of its own, so report.txt keeps its lines and an older game reads it as before.
// Durability and damage are report.txt's: written whole at every round's end, a damaged file set
// aside as `coins.txt.damaged`, one that cannot be read left as it is and not written over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tt {
class Engine;
}

namespace game {

struct CoinRecord {
    std::string when;
    std::string money = "play";
    std::string skill;  // skill_name() of CoinRounds.h
    int32_t tasks = 0;
    int32_t firstTry = 0;
    int32_t mistakes = 0;
    int32_t seconds = 0;
    friend bool operator==(const CoinRecord&, const CoinRecord&) = default;
};

std::optional<std::vector<CoinRecord>> parse_coin_report(std::string_view bytes,
                                                         std::string* why = nullptr);
std::string serialize_coin_report(const std::vector<CoinRecord>& records);

// The rounds of the child playing now, read from their folder on first use.
const std::vector<CoinRecord>& coin_records(tt::Engine& e);
// Stamps the round with the time, keeps it and writes the file (after the store's write of the
// frame). False when it could not be written; it is kept in memory.
bool add_coin_record(tt::Engine& e, CoinRecord r);

}  // namespace game
