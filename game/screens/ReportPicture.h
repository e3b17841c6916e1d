#pragma once
// Draws the progress report inside the parents' corner, for a parent to read in five seconds:
// per shop a bar for each level (its height the stars, red when the last play failed), the
// mistakes per customer of the last plays as a row of bars with a word for the trend, and a plain
// list of the newest plays below.
//
// The view object holds, by name: "Shop0" to "Shop2" (each with a child "Bars"), "Trend" (with
// "Bars" and a label "Words"), "List" (labels "Line0" ... ), "Empty" (shown while nothing was
// played yet), and an inactive "BarTemplate" that the bars are copied from: a "Bar" picture and
// a "Level" label for the number under it.
#include <string>
#include <vector>

namespace tt {
class Engine;
class Object;
}  // namespace tt

namespace game {

struct LevelRecord;

void draw_report(tt::Engine& e, tt::Object& view);
// The trend in words, from the plays given oldest first: the newer half against the older.
std::string trend_words(const std::vector<LevelRecord>& recent);

}  // namespace game
