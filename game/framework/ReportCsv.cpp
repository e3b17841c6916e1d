#include "game/framework/ReportCsv.h"

#include <cstdio>

namespace game {

namespace {
std::string per_row(int32_t seconds, int32_t rows) {
    char per[32];
    std::snprintf(per, sizeof per, "%.1f", rows > 0 ? static_cast<double>(seconds) / rows : 0.0);
    return per;
}
}  // namespace

std::string report_csv(const std::vector<LevelRecord>& records, int child,
                       const std::vector<CoinRecord>& coins) {
    std::string out =
        "child,when,shop,level,result,stars,customer,customers,mistakes,before_hand,seconds\r\n";
    for (const LevelRecord& r : records) {
        const std::string per = per_row(r.seconds, r.served);
        for (int32_t c = 1; c <= r.served; ++c)
            out += std::to_string(child) + "," + r.when + "," + r.shop + "," +
                   std::to_string(r.level) + "," + (r.passed ? "passed" : "failed") + "," +
                   std::to_string(r.stars) + "," + std::to_string(c) + "," +
                   std::to_string(r.customers) + "," + std::to_string(r.mistakes()) + "," +
                   (r.beforeHand ? std::to_string(*r.beforeHand) : "") + "," + per + "\r\n";
    }
    for (const CoinRecord& r : coins)
        for (int32_t t = 1; t <= r.tasks; ++t)
            out += std::to_string(child) + "," + r.when + ",coins." + r.skill + ",1,passed,0," +
                   std::to_string(t) + "," + std::to_string(r.tasks) + "," +
                   std::to_string(r.mistakes) + ",," + per_row(r.seconds, r.tasks) + "\r\n";
    return out;
}

}  // namespace game
