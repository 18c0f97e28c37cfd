// One world's authored source, content/worlds/<id>/world.json, read and checked:
//   {"id", "collection": "embedded"|"remote", "order": n, "tintColor": [r,g,b,a],
//    "colorTextTop": [...], "colorTextBottom": [...], "transparency": 0-1,
//    "card": "card.svg", "environment": "environment.svg",
//    "worldAnimation": "<animation folder>", "environmentAnimation": "<...>",  (optional)
//    "levels": [{"id", "picture": "levels/x.svg", "cutting": "<cutting type name>",
//                "endAnimation": "<animation folder>"}]}                     (optional)
// Files are relative to the world's folder.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quodra::bake {

struct LevelSource {
    std::string id;
    std::filesystem::path picture;
    std::string cutting;  // a PuzzleCuttingTypes name
    std::optional<std::string> endAnimation;
};

struct WorldSource {
    std::filesystem::path file;
    std::string id;
    std::string collection;  // "embedded" or "remote"
    long long order = 0;
    std::array<double, 4> tintColor{};
    std::array<double, 4> colorTextTop{};
    std::array<double, 4> colorTextBottom{};
    double transparency = 0.0;  // 0-1
    std::filesystem::path card;
    std::filesystem::path environment;
    std::optional<std::string> worldAnimation;
    std::optional<std::string> environmentAnimation;
    std::vector<LevelSource> levels;

    // Throws BakeError ("<file>: <field>: <reason>").
    static WorldSource Read(const std::filesystem::path& worldJson);
};

}  // namespace quodra::bake
