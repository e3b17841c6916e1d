#pragma once
#include "engine/Object.h"

namespace game {

// Kept for the scene data that names it; it does nothing.
class onenabledisable1 : public tt::Component {
    TT_COMPONENT(onenabledisable1)
};

}  // namespace game
