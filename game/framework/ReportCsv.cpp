#include "game/framework/ReportCsv.h"

#include <cstdio>

namespace game {

std::string report_csv(const std::vector<LevelRecord>& records, int child) {
    std::string out =
        "child,when,shop,level,result,stars,customer,customers,mistakes,before_hand,seconds\r\n";
    for (const LevelRecord& r : records) {
        char per[32];
        std::snprintf(per, sizeof per, "%.1f",
                      r.served > 0 ? static_cast<double>(r.seconds) / r.served : 0.0);
        for (int32_t c = 1; c <= r.served; ++c)
            out += std::to_string(child) + "," + r.when + "," + r.shop + "," +
                   std::to_string(r.level) + "," + (r.passed ? "passed" : "failed") + "," +
                   std::to_string(r.stars) + "," + std::to_string(c) + "," +
                   std::to_string(r.customers) + "," + std::to_string(r.mistakes()) + "," +
                   (r.beforeHand ? std::to_string(*r.beforeHand) : "") + "," + per + "\r\n";
    }
    return out;
}

}  // namespace game
