#pragma once
// The 1920 x 1080 reference stage fitted into an output of any size and aspect: uniform scale,
// centred, bars on the two free sides.
#include <algorithm>

#include "engine/Math.h"
#include "engine/Render.h"

namespace tt::sdl {

struct Letterbox {
    float scale = 1, offset_x = 0, offset_y = 0;

    static Letterbox fit(float out_w, float out_h) {
        Letterbox lb;
        if (out_w <= 0 || out_h <= 0) return lb;
        lb.scale = std::min(out_w / kStageWidth, out_h / kStageHeight);
        lb.offset_x = (out_w - kStageWidth * lb.scale) * 0.5f;
        lb.offset_y = (out_h - kStageHeight * lb.scale) * 0.5f;
        return lb;
    }

    // A point on the output (window pixels) as a stage point; points on the bars clamp to the
    // stage's edge, so a press that starts on a bar still lands somewhere sensible.
    Vec2 to_stage(float x, float y) const {
        const float sx = (x - offset_x) / scale, sy = (y - offset_y) / scale;
        return {std::clamp(sx, 0.f, kStageWidth), std::clamp(sy, 0.f, kStageHeight)};
    }
    float out_x(float stage_x) const { return offset_x + stage_x * scale; }
    float out_y(float stage_y) const { return offset_y + stage_y * scale; }
};

}  // namespace tt::sdl
