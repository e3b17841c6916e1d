#pragma once
// The report to take away: `report.csv`, one row per customer served, for a spreadsheet.
//
//   child,when,shop,level,result,stars,customer,customers,mistakes,before_hand,seconds
//
// RFC 4180: a header row, comma separated, CRLF line ends; no field holds a comma, quote or line
// break, so none is quoted. `child` is the profile (1 to 6); `when`, `shop`, `level`, `result`,
// `stars` and `customers` are the level's, as in report.txt; `customer` counts the customers who
// paid, 1 up; `mistakes` are the level's keys, notes and coins not taken; `before_hand` the
// level's right moves made before their hand showed (empty when the hands did not wait);
// `seconds` the level's seconds played over its customers who paid, one decimal. The level's
// figures are repeated on each of its customers' rows, so a sum over rows per level is not one.
//
// After the levels come the coin games' rounds (coins.txt), in the same columns: `shop` is
// "coins." and the skill ("coins.find", "coins.more", "coins.make", "coins.fewest"), `level` 1,
// `result` passed, `stars` 0, `customer` the task (1 up) and `customers` the round's tasks,
// `mistakes` the round's moves refused, `before_hand` empty, `seconds` the round's over its tasks.
#include <string>
#include <vector>

#include "game/framework/CoinReport.h"
#include "game/framework/ProgressReport.h"

namespace game {

std::string report_csv(const std::vector<LevelRecord>& records, int child,
                       const std::vector<CoinRecord>& coins = {});

}  // namespace game
