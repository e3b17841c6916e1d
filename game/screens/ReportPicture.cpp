#include "game/screens/ReportPicture.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Strings.h"
#include "engine/UI.h"
#include "game/framework/CoinReport.h"
#include "game/framework/Money.h"
#include "game/framework/ProgressReport.h"
#include "game/framework/ShopTable.h"

namespace game {

namespace {

constexpr float kBarsWidth = 840, kBarsHeight = 56, kSkillWidth = 200, kSkillHeight = 40;
constexpr size_t kTrendPlays = 12;
constexpr float kListFontSize = 28;  // before the longest line is fitted
constexpr tt::Color kMistakes{0.93f, 0.55f, 0.20f, 1}, kBeforeHand{0.27f, 0.71f, 0.28f, 1},
    kTime{0.30f, 0.55f, 0.85f, 1}, kSkill{0.55f, 0.45f, 0.80f, 1};
constexpr tt::Color kLevel{0.18f, 0.23f, 0.30f, 1}, kFailed{0.85f, 0.20f, 0.15f, 1};
constexpr tt::Color kBetter{0.15f, 0.55f, 0.20f, 1}, kWorse{0.85f, 0.20f, 0.15f, 1},
    kSame{0.29f, 0.38f, 0.47f, 1};

struct MeasureRow {
    ReportMeasure measure;
    const char* name;  // the button's
    const char* legend;
    tt::Color colour;
};
constexpr MeasureRow kMeasures[] = {
    {ReportMeasure::Mistakes, "Mistakes", "report.legend.mistakes", kMistakes},
    {ReportMeasure::BeforeHand, "BeforeHand", "report.legend.before_hand", kBeforeHand},
    {ReportMeasure::Time, "Time", "report.legend.time", kTime},
};

struct SkillRow {
    Skill skill;
    const char* name;  // the trend's child
};
constexpr SkillRow kSkills[] = {
    {Skill::Keys, "Keys"}, {Skill::Notes, "Notes"}, {Skill::Change, "Change"}};

const MeasureRow& row_of(ReportMeasure m) {
    for (const MeasureRow& r : kMeasures)
        if (r.measure == m) return r;
    return kMeasures[0];
}

tt::Text* label(tt::Object* o) {
    return o ? o->get_component<tt::Text>() : nullptr;
}

void set_text(tt::Object* o, const std::string& s) {
    if (tt::Text* t = label(o)) t->text = s;
}

// The bars drawn when the corner was last opened go; the new ones are copies of the template.
void clear(tt::Engine& e, tt::Object& bars) {
    for (const auto& c : bars.children()) e.destroy(c.get());
}

struct BarLook {
    float x, width, height, full;
    tt::Color colour;
    std::string value, under;
    tt::Color underColour = kLevel;
};

void add_bar(tt::Engine& e, const tt::Object& templ, tt::Object& bars, const BarLook& b) {
    tt::Object* bar = e.instantiate(templ, &bars);
    bar->set_active(true);
    const float h = std::max(b.height, 6.f);
    bar->set_local_position({b.x, -b.full / 2 + h / 2, 0});
    if (auto* r = bar->get_component<tt::Rect>()) r->SetSize(b.width, h);
    if (tt::Object* shape = bar->find("Bar")) {
        if (auto* r = shape->get_component<tt::Rect>()) r->SetSize(b.width, h);
        if (auto* im = shape->get_component<tt::Image>()) im->color = b.colour;
    }
    if (tt::Object* v = bar->find("Value")) {
        v->set_local_position({0, h / 2 + 17, 0});
        set_text(v, b.value);
    }
    if (tt::Object* l = bar->find("Level")) {
        l->set_local_position({0, -h / 2 - 17, 0});
        set_text(l, b.under);
        if (tt::Text* t = label(l)) {
            t->color = b.underColour;
            t->bold = b.underColour == kFailed;
        }
    }
}

// A count as a parent reads it: a hand-made report may hold nine-digit counts, which would
// only push the rest of the line off the card.
std::string count(int64_t n) {
    return n > 9999 ? "9999+" : std::to_string(n);
}

// `key`.one or `key`.other with {n}; French counts nothing as one.
std::string counted(const tt::Strings& words, const std::string& key, int64_t n) {
    const bool one = n == 1 || (n == 0 && words.code() == "fr");
    return words.format(key + (one ? ".one" : ".other"), {{"n", count(n)}});
}

std::string duration(const tt::Strings& words, int64_t s) {
    return s >= 90 ? words.format("report.minutes", {{"n", count((s + 30) / 60)}})
                   : words.format("report.seconds", {{"n", count(s)}});
}

// "2026-12-24T15:29:45Z" -> "24 Dec 16:29" in the device's own time and the language's months.
std::string local_when(const tt::Strings& words, const std::string& utc) {
    std::tm tm{};
    if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
        return utc;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const std::time_t t = timegm(&tm);
    std::tm local{};
    localtime_r(&t, &local);
    std::istringstream months(words.text("report.months"));
    std::string month;
    for (int i = 0; i <= local.tm_mon && months >> month;) ++i;
    char day[8], time[8];
    std::snprintf(day, sizeof day, "%02d", local.tm_mday);
    std::strftime(time, sizeof time, "%H:%M", &local);
    return words.format("report.when", {{"day", day}, {"month", month}, {"time", time}});
}

std::string shop_words(const tt::Strings& words, const std::string& shop) {
    const ShopRow* row = shop_row(shop);
    return row ? words.text(row->wordsKey) : shop;
}

// ", in €" or ", in € with cents"; nothing for play money.
std::string money_words(const tt::Strings& words, const std::string& money) {
    const bool cents = money.ends_with("+cents");
    const auto kind = CurrencyByCode(cents ? money.substr(0, money.size() - 6) : money);
    if (!kind || *kind == CurrencyKind::Play) return "";
    return words.format(cents ? "report.money_cents" : "report.money",
                        {{"sign", std::string(CurrencyOf(*kind).sign)}});
}

int64_t skill_mistakes(const LevelRecord& r, Skill s) {
    switch (s) {
        case Skill::Keys:
            return r.wrongKeys;
        case Skill::Notes:
            return r.refusedNotes;
        case Skill::Change:
            return r.refusedCoins;
    }
    return 0;
}

float per_customer(const LevelRecord& r, Skill s) {
    return static_cast<float>(skill_mistakes(r, s)) / static_cast<float>(std::max(r.customers, 1));
}

int64_t seconds_per_customer(const LevelRecord& r) {
    return (int64_t{r.seconds} + std::max(r.customers, 1) / 2) / std::max(r.customers, 1);
}

// The figure a level's bar shows for a measure; nothing when that play did not measure it.
std::optional<int64_t> figure(const LevelRecord& r, ReportMeasure m) {
    switch (m) {
        case ReportMeasure::Mistakes:
            return r.mistakes();
        case ReportMeasure::BeforeHand:
            if (r.beforeHand) return *r.beforeHand;
            return std::nullopt;
        case ReportMeasure::Time:
            return seconds_per_customer(r);
    }
    return std::nullopt;
}

}  // namespace

bool report_measure_named(std::string_view name, ReportMeasure& out) {
    for (const MeasureRow& r : kMeasures)
        if (name == r.name) {
            out = r.measure;
            return true;
        }
    return false;
}

std::string trend_key(const std::vector<LevelRecord>& recent, Skill skill) {
    std::vector<float> per_play;
    for (const auto& r : recent) per_play.push_back(per_customer(r, skill));
    return trend_key(per_play);
}

std::string trend_key(const std::vector<float>& recent) {
    if (recent.size() < 2) return recent.empty() ? "" : "report.trend.first";
    float all = 0;
    for (float m : recent) all += m;
    if (all == 0) return "report.trend.none";
    const size_t half = recent.size() / 2;
    float older = 0, newer = 0;
    for (size_t i = 0; i < half; ++i) older += recent[i];
    for (size_t i = recent.size() - half; i < recent.size(); ++i) newer += recent[i];
    older /= static_cast<float>(half);
    newer /= static_cast<float>(half);
    // A quarter of a mistake per customer either way is noise on a few plays.
    if (newer < older - 0.25f) return "report.trend.fewer";
    if (newer > older + 0.25f) return "report.trend.more";
    return "report.trend.same";
}

std::string report_line(const tt::Strings& words, const LevelRecord& r) {
    std::string line = words.format(
        "report.line", {{"when", local_when(words, r.when)},
                        {"shop", shop_words(words, r.shop)},
                        {"level", std::to_string(r.level)},
                        {"result", words.text(r.passed ? "report.passed" : "report.failed")},
                        {"paid", count(r.served)},
                        {"customers", count(r.customers)},
                        {"mistakes", counted(words, "report.mistakes", r.mistakes())},
                        {"time", duration(words, r.seconds)}});
    return line + money_words(words, r.money);
}

void draw_report(tt::Engine& e, tt::Object& view, ReportMeasure measure) {
    const tt::Strings& words = e.strings();
    const std::vector<LevelRecord>& all = report_of(e).records();
    const tt::Object* templ = view.find("BarTemplate");
    if (!templ) return;
    if (tt::Object* empty = view.find("Empty")) empty->set_active(all.empty());
    const MeasureRow& shown = row_of(measure);
    if (tt::Object* legend = view.find("Legend"))
        if (tt::Text* t = label(legend)) {
            t->key = shown.legend;
            t->read_words(words);
        }
    // The measure shown looks as the corner's open tab does.
    const auto on = e.sprites().find("front_tab_on"), off = e.sprites().find("front_tab_off");
    if (tt::Object* buttons = view.find("Measures"); buttons && on && off)
        for (const MeasureRow& m : kMeasures)
            if (tt::Object* b = buttons->find(m.name))
                if (auto* im = b->get_component<tt::Image>())
                    im->sprite.id = m.measure == measure ? *on : *off;

    // Per shop: the newest play of every level, in level order, on one scale for all shops so
    // that their bars compare.
    const auto shops = shop_table();
    std::vector<std::map<int32_t, const LevelRecord*>> newest(shops.size());
    int64_t tallest = 0;
    for (size_t s = 0; s < shops.size(); ++s) {
        for (const LevelRecord& r : all)
            if (r.shop == shops[s].name) newest[s][r.level] = &r;
        for (const auto& [level, r] : newest[s])
            tallest = std::max(tallest, figure(*r, measure).value_or(0));
    }
    // A level with a few mistakes is not drawn as a full bar; nor a short wait per customer.
    const int64_t floor = measure == ReportMeasure::Time ? 60 : 4;
    const float scale = kBarsHeight / static_cast<float>(std::max(tallest, floor));
    for (size_t s = 0; s < shops.size(); ++s) {
        tt::Object* bars = view.find("Shop" + std::to_string(s) + "/Bars");
        if (!bars) continue;
        clear(e, *bars);
        if (newest[s].empty()) continue;
        const int32_t levels = std::max(newest[s].rbegin()->first, 5);
        const float step = std::min(kBarsWidth / static_cast<float>(levels), 84.f);
        for (const auto& [level, r] : newest[s]) {
            const auto f = figure(*r, measure);
            std::string value = f ? count(*f) : "-";
            if (f && measure == ReportMeasure::Time) value = duration(words, *f);
            add_bar(e, *templ, *bars,
                    {-kBarsWidth / 2 + step * (static_cast<float>(level) - 0.5f), step * 0.6f,
                     static_cast<float>(std::min(f.value_or(0), tallest)) * scale, kBarsHeight,
                     // No bar where the play did not measure it: a flat one would read as 0.
                     f ? shown.colour : tt::Color{0, 0, 0, 0}, value, std::to_string(level),
                     r->passed ? kLevel : kFailed});
        }
    }

    // Per skill: its mistakes per customer over the last plays, oldest on the left; the coin
    // games' per task over their last rounds.
    std::vector<LevelRecord> recent(
        all.end() - static_cast<long>(std::min(all.size(), kTrendPlays)), all.end());
    auto draw_skill = [&](const std::string& name, const std::vector<float>& per_play) {
        tt::Object* column = view.find("Trend/" + name);
        if (!column) return;
        if (tt::Object* bars = column->find("Bars")) {
            clear(e, *bars);
            const float step = kSkillWidth / static_cast<float>(kTrendPlays);
            for (size_t i = 0; i < per_play.size(); ++i) {
                // Two mistakes each fill the bar: beyond that the child needs help anyway.
                const float h = std::min(per_play[i] / 2.f, 1.f) * kSkillHeight;
                add_bar(e, *templ, *bars,
                        {-kSkillWidth / 2 + step * (static_cast<float>(i) + 0.5f), step * 0.6f, h,
                         kSkillHeight, kSkill, "", ""});
            }
        }
        // A skill with nothing to show says so, beside the others' words, rather than stand blank.
        const std::string key = per_play.empty() ? "report.trend.unplayed" : trend_key(per_play);
        if (tt::Text* t = label(column->find("Words"))) {
            t->key = key;
            t->text = key.empty() ? "" : words.text(key);
            t->color = key == "report.trend.fewer"  ? kBetter
                       : key == "report.trend.more" ? kWorse
                                                    : kSame;
        }
    };
    for (const SkillRow& k : kSkills) {
        std::vector<float> per_play;
        for (const auto& r : recent) per_play.push_back(per_customer(r, k.skill));
        draw_skill(k.name, per_play);
    }
    const std::vector<CoinRecord>& rounds = coin_records(e);
    std::vector<float> per_task;
    for (size_t i = rounds.size() - std::min(rounds.size(), kTrendPlays); i < rounds.size(); ++i)
        per_task.push_back(static_cast<float>(rounds[i].mistakes) /
                           static_cast<float>(std::max(rounds[i].tasks, 1)));
    draw_skill("Coins", per_task);

    // The plain list, newest first, every line at the size the longest fits: lines of sizes
    // that differ read as a list that is not one.
    std::vector<tt::Text*> lines;
    for (size_t i = 0;; ++i) {
        tt::Object* line = view.find("List/Line" + std::to_string(i));
        if (!line || !label(line)) break;
        lines.push_back(label(line));
        set_text(line, i < all.size() ? report_line(words, all[all.size() - 1 - i]) : "");
    }
    const auto* box = lines.empty() ? nullptr : lines.front()->object().get_component<tt::Rect>();
    if (!box) return;
    float size = kListFontSize;
    for (tt::Text* t : lines) {
        t->fontSize = kListFontSize;
        size = std::min(size, t->fitted_size(box->width, box->height));
    }
    for (tt::Text* t : lines) t->fontSize = size;
}

}  // namespace game
