#include "game/screens/ReportPicture.h"

#include "engine/Engine.h"

namespace game {

void draw_report(tt::Engine&, tt::Object&) {}

}  // namespace game
