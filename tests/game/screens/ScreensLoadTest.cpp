#include "FrontFixture.h"

namespace game::test {
namespace {

TEST_F(Front, BothScenesLoad) {
    load(0);
    frames(1);
    load(1);
    frames(2);
    EXPECT_NE(shown(GameState::MainMenuScene), nullptr);
}

}  // namespace
}  // namespace game::test
