#pragma once
// Draws the progress report inside the parents' corner, for a parent to read in five seconds:
// per shop a bar for each level, its newest play, showing one measure at a time (the mistakes,
// the right moves made before the hand showed, or the seconds per customer) with its figure
// above and the level's number below (red when that play failed); per skill (keying prices,
// paying in notes, giving change) its mistakes per customer over the last plays and a word for
// the trend, and the same per task for the coin games' rounds; and a plain list of the newest
// plays. Every word comes from data/lang.
//
// The view object holds, by name: "Measures" (a button per measure, named as the measure),
// "Legend", "Shop0" to "Shop2" (each with a child "Bars"), "Trend" with "Keys", "Notes",
// "Change" and "Coins" (each with "Bars" and a label "Words"), "List" (labels "Line0" ... ),
// "Empty" (shown while nothing was played yet), and an inactive "BarTemplate" that the bars are
// copied from: a "Bar" picture, a "Value" label above it and a "Level" label under it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tt {
class Engine;
class Object;
class Strings;
}  // namespace tt

namespace game {

struct LevelRecord;

enum class ReportMeasure { Mistakes, BeforeHand, Time };
// "Mistakes", "BeforeHand", "Time": the measure buttons' names; false for any other.
bool report_measure_named(std::string_view name, ReportMeasure& out);

// The skills whose mistakes the report counts apart.
enum class Skill { Keys, Notes, Change };

void draw_report(tt::Engine& e, tt::Object& view, ReportMeasure measure = ReportMeasure::Mistakes);
// The trend of one skill as a data/lang key, from the plays given oldest first: the newer half
// against the older; "" for no plays.
std::string trend_key(const std::vector<LevelRecord>& recent, Skill skill);
// The same from each play's mistakes per customer (or per task, for the coin games).
std::string trend_key(const std::vector<float>& recent);
// A list line of the report, in the language in use.
std::string report_line(const tt::Strings& words, const LevelRecord& r);

}  // namespace game
