#include "game/screens/ReportPicture.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "engine/Engine.h"
#include "engine/UI.h"
#include "game/framework/Money.h"
#include "game/framework/ProgressReport.h"
#include "game/framework/ShopTable.h"

namespace game {

namespace {
// ", in €" or ", in € with cents"; nothing for play money.
std::string money_words(const std::string& money) {
    const bool cents = money.ends_with("+cents");
    const auto kind = CurrencyByCode(cents ? money.substr(0, money.size() - 6) : money);
    if (!kind || *kind == CurrencyKind::Play) return "";
    return ", in " + std::string(CurrencyOf(*kind).sign) + (cents ? " with cents" : "");
}
}  // namespace

namespace {

constexpr float kBarsWidth = 840, kBarsHeight = 100;
constexpr size_t kTrendPlays = 12;
constexpr tt::Color kPassed{0.27f, 0.71f, 0.28f, 1}, kFailed{0.91f, 0.33f, 0.27f, 1};
constexpr tt::Color kTrend{0.30f, 0.55f, 0.85f, 1};
}  // namespace

namespace {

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

tt::Object* add_bar(tt::Engine& e, const tt::Object& templ, tt::Object& bars, float x, float width,
                    float height, tt::Color colour, const std::string& under) {
    tt::Object* bar = e.instantiate(templ, &bars);
    bar->set_active(true);
    const float h = std::max(height, 8.f);
    bar->set_local_position({x, -kBarsHeight / 2 + h / 2, 0});
    if (auto* r = bar->get_component<tt::Rect>()) r->SetSize(width, h);
    if (tt::Object* shape = bar->find("Bar")) {
        if (auto* r = shape->get_component<tt::Rect>()) r->SetSize(width, h);
        if (auto* im = shape->get_component<tt::Image>()) im->color = colour;
    }
    if (tt::Object* l = bar->find("Level")) {
        l->set_local_position({0, -h / 2 - 16, 0});
        set_text(l, under);
    }
    return bar;
}

// "2026-12-24T15:29:45Z" -> "24 Dec 16:29" in the device's own time.
std::string local_when(const std::string& utc) {
    std::tm tm{};
    if (std::sscanf(utc.c_str(), "%4d-%2d-%2dT%2d:%2d:%2dZ", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                    &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6)
        return utc;
    tm.tm_year -= 1900;
    tm.tm_mon -= 1;
    const std::time_t t = timegm(&tm);
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%d %b %H:%M", &local);
    return buf;
}

// A count as a parent reads it: a hand-made report may hold nine-digit counts, which would
// only push the rest of the line off the card.
std::string count(int64_t n) {
    return n > 9999 ? "9999+" : std::to_string(n);
}

std::string duration(int32_t s) {
    return s >= 90 ? count((int64_t{s} + 30) / 60) + " min" : std::to_string(s) + " s";
}

std::string shop_words(const tt::Engine& e, const std::string& shop) {
    const ShopRow* row = shop_row(shop);
    // English, as the rest of the line is.
    return row ? e.strings().text_in(0, row->wordsKey) : shop;
}

float per_customer(const LevelRecord& r) {
    return static_cast<float>(r.mistakes()) / static_cast<float>(std::max(r.customers, 1));
}

}  // namespace

std::string trend_words(const std::vector<LevelRecord>& recent) {
    if (recent.size() < 2) return recent.empty() ? "" : "First play";
    float all = 0;
    for (const auto& r : recent) all += per_customer(r);
    if (all == 0) return "No mistakes";
    const size_t half = recent.size() / 2;
    float older = 0, newer = 0;
    for (size_t i = 0; i < half; ++i) older += per_customer(recent[i]);
    for (size_t i = recent.size() - half; i < recent.size(); ++i) newer += per_customer(recent[i]);
    older /= static_cast<float>(half);
    newer /= static_cast<float>(half);
    // A quarter of a mistake per customer either way is noise on a few plays.
    if (newer < older - 0.25f) return "Fewer mistakes";
    if (newer > older + 0.25f) return "More mistakes";
    return "About the same";
}

void draw_report(tt::Engine& e, tt::Object& view) {
    const std::vector<LevelRecord>& all = report_of(e).records();
    const tt::Object* templ = view.find("BarTemplate");
    if (!templ) return;
    if (tt::Object* empty = view.find("Empty")) empty->set_active(all.empty());

    // Per shop: the newest play of every level, in level order.
    const auto shops = shop_table();
    for (size_t s = 0; s < shops.size(); ++s) {
        tt::Object* bars = view.find("Shop" + std::to_string(s) + "/Bars");
        if (!bars) continue;
        clear(e, *bars);
        std::map<int32_t, const LevelRecord*> newest;
        for (const LevelRecord& r : all)
            if (r.shop == shops[s].name) newest[r.level] = &r;
        if (newest.empty()) continue;
        const int32_t levels = std::max(newest.rbegin()->first, 5);
        const float step = std::min(kBarsWidth / static_cast<float>(levels), 84.f);
        for (const auto& [level, r] : newest) {
            const float x = -kBarsWidth / 2 + step * (static_cast<float>(level) - 0.5f);
            const float h = r->passed ? kBarsHeight * static_cast<float>(r->stars) / 3 : 0;
            add_bar(e, *templ, *bars, x, step * 0.6f, h, r->passed ? kPassed : kFailed,
                    std::to_string(level));
        }
    }

    // Mistakes per customer over the last plays, oldest on the left.
    std::vector<LevelRecord> recent(
        all.end() - static_cast<long>(std::min(all.size(), kTrendPlays)), all.end());
    if (tt::Object* bars = view.find("Trend/Bars")) {
        clear(e, *bars);
        const float step = 560.f / static_cast<float>(kTrendPlays);
        for (size_t i = 0; i < recent.size(); ++i) {
            // Two mistakes per customer fill the bar: beyond that the child needs help anyway.
            const float h = std::min(per_customer(recent[i]) / 2.f, 1.f) * kBarsHeight;
            add_bar(e, *templ, *bars, -280 + step * (static_cast<float>(i) + 0.5f), step * 0.6f, h,
                    kTrend, "");
        }
    }
    set_text(view.find("Trend/Words"), trend_words(recent));

    // The plain list, newest first.
    for (size_t i = 0;; ++i) {
        tt::Object* line = view.find("List/Line" + std::to_string(i));
        if (!line) break;
        if (i >= all.size()) {
            set_text(line, "");
            continue;
        }
        const LevelRecord& r = all[all.size() - 1 - i];
        set_text(line, local_when(r.when) + "   " + shop_words(e, r.shop) + " " +
                           std::to_string(r.level) + ": " + (r.passed ? "passed" : "failed") +
                           ", " + std::to_string(r.stars) + " stars, " + count(r.served) + "/" +
                           count(r.customers) + " paid, " + count(r.mistakes()) + " mistakes, " +
                           duration(r.seconds) + money_words(r.money));
    }
}

}  // namespace game
