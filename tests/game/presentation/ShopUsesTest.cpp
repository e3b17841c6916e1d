// The uses proposed for the shops (snippets/), on the game's own data: sparkles over revealed
// stars and a paid bill, a press tint on a shop button, a zoom onto the calculator.
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Fixture.h"
#include "engine/Tween.h"
#include "engine/UI.h"
#include "game/presentation/CameraZoom.h"

namespace game::test {
namespace {

// The path is relative to this test folder in the source tree. A file that cannot be opened gives
// an empty string and not an error here; for the shop uses, the JSON parser then throws.
std::string read(const std::string& rel) {
    std::ifstream in(std::string(TT_SOURCE_DIR) + "/tests/game/presentation/" + rel);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct ShopStage : Stage {
    ShopStage() {
        std::string error;
        // Throws because fatal gtest assertions cannot be used in a constructor.
        if (!loader.load_data(TT_DATA_DIR, error)) throw std::runtime_error(error);
        // Registers the snippet under the path that the scene below names as its prefab, so it has
        // to be in place before build runs.
        loader.files["prefabs/presentation/particle_manager.json"] =
            read("snippets/particle_manager.json");
        const auto uses = nlohmann::json::parse(read("snippets/shop_uses.json"));
        // Takes the base components by value, appends those listed under kind and returns JSON
        // text ready to splice into the scene. The kind must exist in the snippet, because a const
        // json object cannot create a missing key.
        auto with = [&](const char* kind, nlohmann::json comps) {
            for (auto& c : uses[kind]) comps.push_back(c);
            return comps.dump();
        };
        const nlohmann::json image =
            nlohmann::json::parse(R"([{"type": "Rect", "fields": {"width": 160, "height": 160}},
                                                              {"type": "Image", "fields": {"sprite": "star"}}])");
        std::string stars;
        // Places the stars at x = -250, 0 and 250, hidden until a test reveals them. A comma goes
        // before each one except the first, to keep the list valid JSON.
        for (int i = 0; i < 3; ++i)
            stars += std::string(i ? "," : "") + R"({"name": "Star)" + std::to_string(i) +
                     R"(", "active": false, "position": [)" + std::to_string(-250 + 250 * i) +
                     R"(, 200, 0], "components": )" + with("star", image) + "}";
        build(
            R"({"prefab": "prefabs/presentation/particle_manager.json"},
                 {"name": "Root", "components": [{"type": "Canvas"}, {"type": "Rect", "fields": {"width": 1920, "height": 1080}}],
                  "children": [
                   {"name": "Dialog", "children": [)" +
            stars + R"(]},
                   {"name": "MoneyTray", "position": [-500, -300, 0], "components": )" +
            with("moneyTray", image) + R"(},
                   {"name": "Pause", "position": [800, 400, 0], "components": )" +
            with("inShopButton",
                 nlohmann::json::parse(
                     R"([{"type": "Rect"}, {"type": "Image", "fields": {"sprite": "circle"}},
                  {"type": "Button", "fields": {"pressedColor": [1, 1, 1, 1], "onClick": [{"target": "/Root/MoneyTray", "op": "Show"}]}}])")) +
            R"(},
                   {"name": "Calculator", "position": [500, -100, 0], "components": )" +
            with(
                "calculator",
                nlohmann::json::parse(
                    R"([{"type": "TweenPosition", "fields": {"from": [500, -700, 0], "to": [500, -100, 0],
                  "duration": 0.3, "onFinished": [{"target": ".", "op": "ZoomIn"}]}}])")) +
            "}]}");
        // The real main scene's camera must stand at z = -10 for the zoom to come home.
        frames(1);
    }
    tt::Object& sparkle_template() { return at("/ParticleManager/Sparkle"); }
    // Finds live clones by name among the scene's roots. The template is not counted, since it
    // sits under the ParticleManager and has no clone suffix.
    std::vector<tt::Object*> sparkles() {
        std::vector<tt::Object*> out;
        for (auto& r : engine.active_scene().roots)
            if (r->name() == "Sparkle(Clone)" && !r->destroyed()) out.push_back(r.get());
        return out;
    }
    int32_t sprite(const char* name) { return *engine.sprites().find(name); }
    void tap(tt::Vec2 stage) {
        engine.input().push_pointer({tt::PointerEvent::Type::Down, 0, stage});
        engine.input().push_pointer({tt::PointerEvent::Type::Up, 0, stage});
        frames(1);
    }
};
using ShopUses = On<ShopStage>;

TEST_F(ShopUses, EachRevealedStarSparklesAboveTheDialogWithoutTakingPresses) {
    for (int i = 0; i < 3; ++i) {
        at("/Root/Dialog/Star" + std::to_string(i)).set_active(true);
        seconds(0.5f);
    }
    // This is 1.5 s after the first reveal. The sparkles began at 0, 0.5 and 1.0 s and last 1.2 s
    // each, so the second and third remain and s[1] belongs to Star2.
    auto s = sparkles();
    ASSERT_EQ(s.size(), 2u) << "the first star's sparkle was over after 1.2 s";
    const tt::Vec3 star2 = at("/Root/Dialog/Star2").world_position();
    EXPECT_NEAR(s[1]->world_position().x, star2.x, 1e-4);
    EXPECT_NEAR(s[1]->world_position().y, star2.y, 1e-4);
    EXPECT_FALSE(sparkle_template().active_self()) << "the template is never shown";

    tt::DrawList list;
    engine.build_draw_list(list);
    int last_star = -1, first_sparkle = -1;
    // Keeps the last star and the first sparkle in the draw list. If even those two are in order,
    // every star is drawn before every sparkle.
    for (int i = 0; i < static_cast<int>(list.items.size()); ++i) {
        if (list.items[i].sprite == sprite("star")) last_star = i;
        if (list.items[i].sprite == sprite("pres_sparkle") && first_sparkle < 0) first_sparkle = i;
    }
    ASSERT_GE(first_sparkle, 0);
    EXPECT_LT(last_star, first_sparkle) << "drawn over the stars";

    // Asks what a press at the centre of Star2 would hit while its sparkle is drawn on top of it.
    tt::Object* hit = nullptr;
    engine.pointer_target(engine.world_to_stage(star2), &hit);
    EXPECT_EQ(hit, &at("/Root/Dialog/Star2")) << "the sparkle lets presses through";
    // Takes the time to 2.8 s, past the end of the last sparkle at 2.2 s.
    seconds(1.3f);
    EXPECT_TRUE(sparkles().empty());
}

TEST_F(ShopUses, AShopButtonTintsWhileHeldAndItsClickSparklesThePaidBill) {
    float x, y, w, h;
    // The button's Rect is given no size in the scene, so the box comes from the engine and the
    // press is aimed at its middle.
    ASSERT_TRUE(engine.stage_box(at("/Root/Pause"), x, y, w, h));
    const tt::Vec2 centre{x + w / 2, y + h / 2};
    engine.input().push_pointer({tt::PointerEvent::Type::Down, 0, centre});
    frames(1);
    auto* image = at("/Root/Pause").get_component<tt::Image>();
    // The button's own pressedColor is plain white in this scene, so the tint has to come from the
    // components added from the snippet.
    EXPECT_EQ(image->color, (tt::Color{1, 0.9f, 0.65f, 1}));
    engine.input().push_pointer({tt::PointerEvent::Type::Up, 0, centre});
    frames(1);
    EXPECT_EQ(image->color, (tt::Color{1, 1, 1, 1}));
    // The click is bound to the MoneyTray's Show, so one sparkle proves the whole path from button
    // to spot to clone.
    EXPECT_EQ(sparkles().size(), 1u);
}

TEST_F(ShopUses, TheCalculatorZoomComesHomeAfterItsHoldWithTheInterfaceAsBefore) {
    // The zoom is not started directly: the tween runs for 0.3 s and its onFinished binding calls
    // ZoomIn on the same object. Two seconds leave time for both the tween and the camera's
    // travel.
    at("/Root/Calculator").get_component<tt::TweenPosition>()->PlayForward();
    seconds(2);
    tt::Object& cam = at("/Camera");
    ASSERT_NE(cam.get_component<CameraZoom>(), nullptr);
    EXPECT_NEAR(cam.get_component<tt::Camera>()->orthographicSize, 4.6f, 1e-4);
    // The tween has finished by now, so this is the calculator's final place and the one the
    // camera should be centred on.
    const tt::Vec3 calc = at("/Root/Calculator").world_position();
    EXPECT_NEAR(cam.world_position().x, calc.x, 1e-4);
    EXPECT_EQ(at("/Root").get_component<tt::Canvas>()->renderMode,
              tt::Canvas::RenderMode::WorldSpace);
    // Long enough for the hold and the way home. After that the behaviour is gone, and the
    // camera's place, its size and the canvas mode are what they were before the zoom.
    seconds(8);
    EXPECT_EQ(cam.get_component<CameraZoom>(), nullptr);
    EXPECT_NEAR(cam.world_position().x, 0, 1e-5);
    EXPECT_NEAR(cam.get_component<tt::Camera>()->orthographicSize, 5.4f, 1e-5);
    EXPECT_EQ(at("/Root").get_component<tt::Canvas>()->renderMode,
              tt::Canvas::RenderMode::ScreenSpaceOverlay);
}

}  // namespace
}  // namespace game::test
