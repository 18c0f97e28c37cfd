// The seasonal themes, content/seasons/seasons.json, read and checked:
//   [{"id", "start": [day, month], "end": [day, month], "background": "x.svg",
//     "mascot": "<animation folder>", "logo": "x.svg", "scenery": "x.svg" (optional)}]
// Entry 0 is the everyday theme (its dates may be left out). A theme shows from its start
// day up to, not including, its end day, both taken in the same year: a window that
// crosses New Year never matches, so it is refused, and so is any date some year lacks
// (29 February, 31 April...).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quodra::bake {

struct DayOfYear {
    int day = 1;    // 1-31
    int month = 1;  // 1-12
};

struct SeasonSource {
    std::string id;
    std::optional<DayOfYear> start;
    std::optional<DayOfYear> end;
    std::filesystem::path background;  // 2048x1152
    std::filesystem::path logo;
    std::optional<std::filesystem::path> scenery;
    std::string mascot;

    // Throws BakeError ("<file>: <field>: <reason>").
    static std::vector<SeasonSource> ReadList(const std::filesystem::path& seasonsJson);
};

}  // namespace quodra::bake
