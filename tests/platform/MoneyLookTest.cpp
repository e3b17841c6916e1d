// Every piece of every money is drawn as the game draws it, and no two pieces of one money may
// look alike: they differ in size, in outline or in colour, with their value's label left out
// (a child who cannot read yet tells them apart by look).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "game/framework/Money.h"
#include "platform/sdl/Shapes.h"

namespace tt::sdl {
namespace {

using nlohmann::json;

json all_sprites() {
    json all = json::object();
    auto add = [&](const std::filesystem::path& f) {
        std::ifstream in(f);
        const json doc = json::parse(in);
        for (auto& [k, v] : doc["sprites"].items()) all[k] = v;
    };
    const std::filesystem::path data = std::filesystem::path(TT_SOURCE_DIR) / "data";
    add(data / "sprites.json");
    for (auto& e : std::filesystem::directory_iterator(data / "sprites"))
        if (e.path().extension() == ".json") add(e.path());
    return all;
}

struct Look {
    float size = 0;                // the longer side
    std::vector<bool> silhouette;  // on a 64 x 64 grid over the sprite
    float r = 0, g = 0, b = 0;     // mean colour of what is covered
};

Look look_of(const json& def) {
    const int w = def["size"][0], h = def["size"][1];
    const Image img = draw_shape(def["shape"], w, h, def, nullptr);
    Look l;
    l.size = static_cast<float>(std::max(w, h));
    constexpr int kGrid = 64;
    for (int gy = 0; gy < kGrid; ++gy)
        for (int gx = 0; gx < kGrid; ++gx)
            l.silhouette.push_back((img.at(gx * w / kGrid, gy * h / kGrid) >> 24) > 127);
    float n = 0;
    for (uint32_t p : img.argb) {
        if ((p >> 24) <= 127) continue;
        l.r += ((p >> 16) & 255) / 255.f, l.g += ((p >> 8) & 255) / 255.f, l.b += (p & 255) / 255.f;
        ++n;
    }
    l.r /= n, l.g /= n, l.b /= n;
    return l;
}

TEST(MoneyLook, NoTwoPiecesOfOneMoneyLookAlike) {
    const json sprites = all_sprites();
    for (const game::Currency& c : game::Currencies()) {
        std::vector<std::pair<const game::MoneyPiece*, Look>> looks;
        for (const game::MoneyPiece& p : c.pieces) {
            for (std::string_view name : {p.sprite, p.held}) {
                SCOPED_TRACE(std::string(name));
                ASSERT_TRUE(sprites.contains(std::string(name)));
                EXPECT_EQ(sprites[std::string(name)]["shape"],
                          p.form == game::PieceForm::Coin ? "coin" : "note");
            }
            looks.emplace_back(&p, look_of(sprites[std::string(p.sprite)]));
        }
        for (size_t i = 0; i < looks.size(); ++i)
            for (size_t j = i + 1; j < looks.size(); ++j) {
                const Look &a = looks[i].second, &b = looks[j].second;
                const float size = std::fabs(a.size - b.size) / std::max(a.size, b.size);
                float outline = 0;
                for (size_t k = 0; k < a.silhouette.size(); ++k)
                    outline += a.silhouette[k] != b.silhouette[k];
                outline /= static_cast<float>(a.silhouette.size());
                const float colour = std::hypot(a.r - b.r, a.g - b.g, a.b - b.b);
                EXPECT_TRUE(size >= 0.04f || outline >= 0.02f || colour >= 0.08f)
                    << c.code << " " << looks[i].first->value << " and " << looks[j].first->value
                    << " look alike: size " << size << ", outline " << outline << ", colour "
                    << colour;
            }
    }
}

}  // namespace
}  // namespace tt::sdl
