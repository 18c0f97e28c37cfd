// The whole content bake: every world under content/worlds (its card, its backdrop, its
// levels' pictures), the seasonal themes, the jigsaw board and the animations they name,
// written as the embedded and the remote collection with the data assets the game reads
// (WorldCollection, WorldContent, LevelContent, PuzzleBoard, SeasonList).
//
// Pictures are baked in parallel, and only when their inputs changed since the last bake
// (BakeCache). Any bad input fails the bake: every problem is reported, one line each,
// and no collection is written.
//
// Assets are named "<world>", "<world>/card", "<world>/environment", "<world>/<level>"
// (its LevelContent) and "<world>/<level>/<picture>" (color, white, dotted, line01...,
// chip, whiteIcon, completeIcon, decoration), and "<world>/<level>/finale", the Skeleton a
// picture that marks its parts makes (its level's endAnimation); their GUIDs are NameGuid(name). In the
// embedded collection also: "board" (the PuzzleBoard) and "seasons", the SeasonList:
//   {"seasons": [{"id", "start": [day, month], "end": [day, month],   (the everyday theme may lack them)
//                 "background": <picture>, "logo": <picture>, "scenery": <picture>,  (optional)
//                 "mascot": "<Skeleton GUID>"}]}
// with entry 0 the everyday theme, and "ui", the UiPictures of the screens' pictures
// (content/ui/<name>.svg as "ui/<name>"): {"pictures": {"<name>": <picture>}}. Every remote asset carries the preload label, and the
// two WorldCollections have fixed GUIDs (content/ContentIds.h, shared with the game).
#pragma once

#include "CollectionWriter.h"
#include "PictureBaker.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::bake {

struct ContentBakeSettings {
    std::filesystem::path content;   // content/: worlds/, seasons/, animations/, ui/
    std::filesystem::path embedded;  // the embedded collection's folder
    std::filesystem::path remote;    // the remote collection's folder (<bucket>/latest)
    std::filesystem::path stamps;    // what earlier bakes made
    int jobs = 0;                    // threads; 0: one per processor
    std::string animationBakerVersion;  // in the animations' and finales' stamp keys: changes with the baker's code
    PictureStyle style;
};

struct ContentBakeReport {
    int worlds = 0;
    int levels = 0;
    int seasons = 0;
    int unitsBaked = 0;  // units of work baked this time
    int unitsKept = 0;   // units taken unchanged from the stamps
    std::vector<std::string> notes;
    std::vector<std::string> errors;  // "<file>: <element>: <reason>"; none written when any
};

class ContentBaker {
public:
    // Part of every stamp key: a change to what the baker makes needs a new version.
    static constexpr std::string_view kVersion = "quodra-bake 1";
    static constexpr double kPixelsPerUnit = 100.0;  // the level pictures, icons, chip and backdrops
    static constexpr double kLinePixelsPerUnit = 50.0;

    explicit ContentBaker(ContentBakeSettings settings);
    // Reads and checks every source, bakes the pictures (in parallel) and the animations
    // whose inputs changed, then writes both collections and forgets the stamps of
    // removed sources.
    ContentBakeReport Run();

private:
    ContentBakeSettings m_settings;
};

}  // namespace quodra::bake
