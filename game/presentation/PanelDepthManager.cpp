/*
 * Adds one offset to the sorting order of a panel's sprite renderers and another to that of its
 * canvases.
 */
#include "game/presentation/PanelDepthManager.h"

#include <algorithm>
#include <limits>

#include "engine/UI.h"

namespace game {

namespace {
// Orders stay within 32 bits however large the data's offsets are.
int32_t shifted(int32_t order, int64_t by) {
    // Added in 64 bits and then clamped, so 2147483600 plus 100 gives 2147483647 instead of
    // overflowing.
    const int64_t v = static_cast<int64_t>(order) + by;
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}
int32_t hundreds(int32_t v) {
    return shifted(0, static_cast<int64_t>(v) * 100);
}
}  // namespace

void PanelDepthManager::describe(tt::Describer& d) {
    d("SpriteRenderer_Depth_Offset", SpriteRenderer_Depth_Offset)("Canvas_Depth_Offset",
                                                                  Canvas_Depth_Offset);
    d("inHundreds", inHundreds);
}

void PanelDepthManager::start() {
    // The offsets are overwritten, so an offset of 3 becomes 300 and a sprite at 5 moves to 305.
    // Running start again would multiply and shift once more.
    if (inHundreds) {
        SpriteRenderer_Depth_Offset = hundreds(SpriteRenderer_Depth_Offset);
        Canvas_Depth_Offset = hundreds(Canvas_Depth_Offset);
    }
    object().each_in_children<tt::SpriteRenderer>([&](tt::SpriteRenderer& sr) {
        sr.sortingOrder = shifted(sr.sortingOrder, SpriteRenderer_Depth_Offset);
    });
    object().each_in_children<tt::Canvas>(
        [&](tt::Canvas& c) { c.sortingOrder = shifted(c.sortingOrder, Canvas_Depth_Offset); });
}

}  // namespace game
