#include "app/bots/ToddlerBot.h"

#include <algorithm>
#include <cmath>

namespace app::bots {

int ToddlerBot::frames(float seconds) const {
    return std::max(1, static_cast<int>(std::lround(seconds / step_)));
}

void ToddlerBot::before_frame(tt::Engine& e) {
    if (e.time().unscaled_delta > 0) step_ = e.time().unscaled_delta;
    if (!finger_.busy()) press(e);
    finger_.before_frame(e);
}

void ToddlerBot::press(tt::Engine& e) {
    view_.look(e);
    if (const Seen* yes = view_.find_on_stage("TermsPanel/Card/Yes")) {
        finger_.tap(yes->centre());
        finger_.pause(frames(1));
        return;
    }
    if (view_.find_on_stage("ParentsCorner/Panel/Card")) {
        finger_.back();
        finger_.pause(frames(1));
        return;
    }
    if (!view_.find_on_stage("ParentalGate/Panel/Card")) {
        burst_ = 0;
        // Anywhere else (a press that slipped past the gate's close) it goes back to the menu.
        if (const Seen* b = view_.find_on_stage("MainMenu(Clone)/ParentsButton");
            b && !view_.find_on_stage("ExitDialog/Stay"))
            finger_.tap(b->centre());
        else
            finger_.back();
        finger_.pause(frames(0.5f));
        return;
    }
    auto anywhere = [&] {
        return tt::Vec2{rng_.unit() * tt::kStageWidth, rng_.unit() * tt::kStageHeight};
    };
    // Holds are one press in three, the taps of a burst counted: 5 % bursts of 5.5 taps on
    // average, 41 % holds, 54 % single taps.
    if (burst_ > 0) {
        // Mashing one spot, a tap at a time, so none lands once the gate has closed.
        --burst_;
        const tt::Vec2 near{mash_.x + (rng_.unit() - 0.5f) * 80,
                            mash_.y + (rng_.unit() - 0.5f) * 80};
        finger_.tap(near, frames(0.04f + 0.06f * rng_.unit()));
        finger_.pause(frames(burst_ ? 0.05f + 0.05f * rng_.unit() : 0.1f + 0.9f * rng_.unit()));
        return;
    }
    const float kind = rng_.unit();
    if (kind < 0.05f) {
        mash_ = anywhere();
        burst_ = rng_.range(3, 9);
        return;
    } else if (kind < 0.05f + 0.54f) {
        finger_.tap(anywhere(), frames(0.05f + 0.25f * rng_.unit()));
    } else {
        finger_.tap(anywhere(), frames(0.5f + 5.5f * rng_.unit()));
    }
    finger_.pause(frames(0.1f + 0.9f * rng_.unit()));
}

}  // namespace app::bots
