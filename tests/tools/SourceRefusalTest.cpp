// Bad content sources fail the bake with "<file>: <element>: <reason>": level pictures
// that break the SVG convention, world and theme sources with bad fields, a level naming a
// finale while its picture makes its own, and a whole bake that reports every problem and
// writes nothing.
#include "BakeError.h"
#include "BakerTestSupport.h"
#include "CollectionWriter.h"
#include "ContentBaker.h"
#include "LevelPicture.h"
#include "SeasonSource.h"
#include "WorldSource.h"
#include "platform/core/WholeFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace quodra::bake {
namespace {

namespace fs = std::filesystem;

struct Refusal {
    const char* what;
    std::string source;   // the file's text
    std::string element;  // as the message names it
    std::string reason;   // a part of the reason
};

// The message must be exactly "<file>: <element>: <reason...>".
void ExpectRefused(const std::function<void()>& read, const fs::path& file, const Refusal& refusal) {
    try {
        read();
        ADD_FAILURE() << "accepted";
    } catch (const BakeError& error) {
        const std::string message = error.what();
        const std::string head = file.string() + ": " + refusal.element + ": ";
        EXPECT_EQ(message.rfind(head, 0), 0u) << "'" << head << "' does not begin: " << message;
        EXPECT_NE(message.find(refusal.reason, head.size()), std::string::npos)
            << "'" << refusal.reason << "' is not in: " << message;
    }
}

std::string ReadText(const fs::path& path) { return WholeFile::ReadText(path).value(); }

std::string Svg(const std::string& outline, const std::string& viewBox = "0 0 1024 1024", bool colour = true) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + viewBox + "\">" +
           (colour ? "<g id=\"colour\"><rect x=\"212\" y=\"212\" width=\"600\" height=\"600\" fill=\"#e84\"/></g>" : "") +
           "<g id=\"contours\"/>" + outline + "</svg>";
}

std::string Outline(const std::string& waypoints, const std::string& d, const std::string& extra = {}) {
    return "<path id=\"outline\" data-waypoints=\"" + waypoints + "\" d=\"" + d + "\"" + extra + "/>";
}

const std::string kSquare = "M 212 212 L 812 212 L 812 812 L 212 812 Z";

TEST(SourceRefusalTest, LevelPicturesOutsideTheConventionAreRefused) {
    const std::string path = "path#outline";
    const Refusal refusals[] = {
        {"no outline", Svg(""), "<path id=\"outline\">", "no outline"},
        {"an outline too short for its waypoints",
         Svg(Outline("16", "M 462 462 L 562 462 L 562 562 L 462 562 Z")), path, "too short for 16 waypoints"},
        {"too few waypoints", Svg(Outline("7", kSquare)), path, "data-waypoints 7 is outside 8-16"},
        {"too many waypoints", Svg(Outline("17", kSquare)), path, "data-waypoints 17 is outside 8-16"},
        {"waypoints not a number", Svg(Outline("ten", kSquare)), path, "not a whole number"},
        {"waypoints missing", Svg("<path id=\"outline\" d=\"" + kSquare + "\"/>"), path, "data-waypoints is missing"},
        {"an arc", Svg(Outline("9", "M 212 512 A 300 300 0 1 1 812 512 Z")), path, "arc"},
        {"two sub-paths", Svg(Outline("9", kSquare + " M 300 300 L 400 300 L 400 400 Z")), path,
         "more than one sub-path"},
        {"an open path", Svg(Outline("9", "M 212 212 L 812 212 L 812 812 L 212 812")), path, "does not close"},
        {"a letter where a number belongs", Svg(Outline("9", "M 212 212 L 812 x Z")), path, "lacks a number"},
        {"an unknown transform", Svg(Outline("9", kSquare, " transform=\"spin(3)\"")), path, "no SVG transform"},
        {"an outline that is no path",
         Svg("<rect id=\"outline\" data-waypoints=\"9\" x=\"212\" y=\"212\" width=\"600\" height=\"600\"/>"), path,
         "must be a <path>"},
        {"another viewBox", Svg(Outline("9", kSquare), "0 0 512 512"), "svg viewBox", "0 0 1024 1024"},
        {"no colour group", Svg(Outline("9", kSquare), "0 0 1024 1024", false), "<g id=\"colour\">", "no such group"},
        {"not XML", "<svg viewBox=\"0 0 1024 1024\"><g id=\"colour\">", "svg", "no readable SVG"},
    };
    ::quodra::testing::TempDir dir;
    int i = 0;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        const fs::path file = dir.Write("picture" + std::to_string(i++) + ".svg", refusal.source);
        ExpectRefused([&] { LevelPicture::Read(file); }, file, refusal);
    }
}

// A world folder with its files; the world.json text is the case's.
fs::path WriteWorld(const ::quodra::testing::TempDir& dir, const std::string& name, const std::string& worldJson) {
    const std::string square = ReadText(testing::FixtureLevel("square"));
    dir.Write(name + "/levels/a.svg", square);
    dir.Write(name + "/card.svg", ReadText(testing::Fixtures() / "worlds" / "shapes" / "card.svg"));
    dir.Write(name + "/environment.svg", ReadText(testing::Fixtures() / "worlds" / "shapes" / "environment.svg"));
    return dir.Write(name + "/world.json", worldJson);
}

nlohmann::json GoodWorld() {
    return {{"id", "w"},
            {"collection", "embedded"},
            {"order", 1},
            {"tintColor", {0.2, 0.5, 0.9, 1}},
            {"colorTextTop", {1, 1, 1, 1}},
            {"colorTextBottom", {1, 0.8, 0.2, 1}},
            {"transparency", 0.3},
            {"card", "card.svg"},
            {"environment", "environment.svg"},
            {"levels", {{{"id", "a"}, {"picture", "levels/a.svg"}, {"cutting", "SixPiecePortrait"}}}}};
}

TEST(SourceRefusalTest, WorldSourcesWithBadFieldsAreRefused) {
    const auto changed = [](const std::function<void(nlohmann::json&)>& change) {
        nlohmann::json world = GoodWorld();
        change(world);
        return world.dump(2);
    };
    const Refusal refusals[] = {
        {"malformed JSON", "{\"id\": \"w\", ", "JSON", "malformed"},
        {"an unknown cutting type", changed([](auto& w) { w["levels"][0]["cutting"] = "Hexagon"; }),
         "levels[0].cutting", "\"Hexagon\" is not a cutting type"},
        {"a missing picture", changed([](auto& w) { w["levels"][0]["picture"] = "levels/none.svg"; }),
         "levels[0].picture", "does not exist"},
        {"a picture outside the world's folder", changed([](auto& w) { w["card"] = "../card.svg"; }), "card",
         "not a path inside"},
        {"an unknown collection", changed([](auto& w) { w["collection"] = "cloud"; }), "collection",
         "neither \"embedded\" nor \"remote\""},
        {"a colour out of range", changed([](auto& w) { w["tintColor"] = {2, 0, 0, 1}; }), "tintColor",
         "not a colour"},
        {"a colour of three numbers", changed([](auto& w) { w["colorTextTop"] = {1, 1, 1}; }), "colorTextTop",
         "not a colour"},
        {"transparency above 1", changed([](auto& w) { w["transparency"] = 1.5; }), "transparency",
         "1.5 is out of range (0 to 1)"},
        {"a repeated level id",
         changed([](auto& w) { w["levels"].push_back(w["levels"][0]); }), "levels[1].id", "repeated"},
        {"no levels", changed([](auto& w) { w.erase("levels"); }), "levels", "missing"},
        {"an id that names no folder", changed([](auto& w) { w["id"] = "Big Farm"; }), "id", "not an id"},
        {"an order that is no whole number", changed([](auto& w) { w["order"] = 1.5; }), "order", "not a whole number"},
    };
    ::quodra::testing::TempDir dir;
    int i = 0;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        const fs::path file = WriteWorld(dir, "world" + std::to_string(i++), refusal.source);
        ExpectRefused([&] { WorldSource::Read(file); }, file, refusal);
    }
}

TEST(SourceRefusalTest, ThemeDatesMustExistInEveryYearAndNotCrossNewYear) {
    const auto list = [](const nlohmann::json& start, const nlohmann::json& end, const std::string& secondId = "dated") {
        const nlohmann::json everyday = {{"id", "everyday"}, {"background", "bg.svg"}, {"logo", "logo.svg"}, {"mascot", "mascot"}};
        nlohmann::json dated = everyday;
        dated["id"] = secondId;
        dated["start"] = start;
        dated["end"] = end;
        return nlohmann::json::array({everyday, dated}).dump();
    };
    const Refusal refusals[] = {
        {"29 February", list({29, 2}, {10, 3}), "[1].start", "day 29 of month 2 does not exist in every year"},
        {"31 April", list({1, 4}, {31, 4}), "[1].end", "day 31 of month 4"},
        {"a window across New Year", list({1, 12}, {1, 3}), "[1].end", "New Year"},
        {"a window of no day", list({5, 5}, {5, 5}), "[1].end", "on or before its start"},
        {"month 13", list({1, 13}, {1, 3}), "[1].start", "the month 13"},
        {"a date of one number", list({1}, {1, 3}), "[1].start", "not a date"},
        {"a repeated id", list({1, 3}, {1, 4}, "everyday"), "[1].id", "repeated"},
        {"a dated theme without its end", nlohmann::json::array({{{"id", "a"}, {"background", "bg.svg"}, {"logo", "logo.svg"}, {"mascot", "m"}},
                                                                 {{"id", "b"}, {"start", {1, 3}}, {"background", "bg.svg"}, {"logo", "logo.svg"}, {"mascot", "m"}}}).dump(),
         "[1].end", "missing"},
    };
    ::quodra::testing::TempDir dir;
    int i = 0;
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        const std::string folder = "seasons" + std::to_string(i++);
        dir.Write(folder + "/bg.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2048 1152\"/>");
        dir.Write(folder + "/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 40\"/>");
        const fs::path file = dir.Write(folder + "/seasons.json", refusal.source);
        ExpectRefused([&] { SeasonSource::ReadList(file); }, file, refusal);
    }
    // The last day of February and the everyday theme without dates are fine.
    dir.Write("good/bg.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 2048 1152\"/>");
    dir.Write("good/logo.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 40\"/>");
    const std::vector<SeasonSource> seasons = SeasonSource::ReadList(dir.Write("good/seasons.json", list({28, 2}, {1, 3})));
    ASSERT_EQ(seasons.size(), 2u);
    EXPECT_FALSE(seasons[0].start.has_value());
    EXPECT_EQ(seasons[1].start->day, 28);
    EXPECT_EQ(seasons[1].end->month, 3);
}

TEST(SourceRefusalTest, ABakeReportsEveryProblemAndWritesNoCollection) {
    ::quodra::testing::TempDir dir;
    const fs::path content = dir.Path() / "content";
    nlohmann::json first = GoodWorld();
    first["id"] = "first";
    first["levels"][0]["cutting"] = "Triangle";
    WriteWorld(dir, "content/worlds/first", first.dump());
    nlohmann::json second = GoodWorld();
    second["id"] = "second";
    WriteWorld(dir, "content/worlds/second", second.dump());
    const fs::path picture = dir.Write("content/worlds/second/levels/a.svg", Svg(""));
    nlohmann::json third = GoodWorld();
    third["id"] = "third";
    third["environmentAnimation"] = "nowhere";
    const fs::path thirdFile = WriteWorld(dir, "content/worlds/third", third.dump());

    ContentBakeSettings settings;
    settings.content = content;
    settings.embedded = dir.Path() / "out" / "embedded";
    settings.remote = dir.Path() / "out" / "remote";
    settings.stamps = dir.Path() / "out" / "stamps";
    const ContentBakeReport report = ContentBaker(settings).Run();
    ASSERT_EQ(report.errors.size(), 2u) << "the bad cutting and the missing animation, found while reading";
    EXPECT_NE(report.errors[0].find((content / "worlds" / "first" / "world.json").string() + ": levels[0].cutting: "),
              std::string::npos)
        << report.errors[0];
    EXPECT_EQ(report.errors[1].rfind(thirdFile.string() + ": environmentAnimation: ", 0), 0u) << report.errors[1];
    EXPECT_FALSE(fs::exists(settings.embedded / "catalogue.json"));

    // With the sources read, the picture without an outline is found while baking.
    first["levels"][0]["cutting"] = "SixPiecePortrait";
    dir.Write("content/worlds/first/world.json", first.dump());
    third.erase("environmentAnimation");
    dir.Write("content/worlds/third/world.json", third.dump());
    const ContentBakeReport again = ContentBaker(settings).Run();
    ASSERT_EQ(again.errors.size(), 1u);
    EXPECT_EQ(again.errors[0].rfind(picture.string() + ": <path id=\"outline\">: ", 0), 0u) << again.errors[0];
    EXPECT_FALSE(fs::exists(settings.embedded / "catalogue.json"));
    EXPECT_FALSE(fs::exists(settings.remote / "catalogue.json"));
}

TEST(SourceRefusalTest, ALevelWhosePictureMakesItsFinaleNamesNoEndAnimation) {
    ::quodra::testing::TempDir dir;
    nlohmann::json world = GoodWorld();
    world["levels"][0]["endAnimation"] = "handmade";
    const fs::path file = WriteWorld(dir, "content/worlds/w", world.dump());
    dir.Write("content/worlds/w/levels/a.svg", ReadText(testing::Fixtures() / "finales" / "cart.svg"));
    dir.Write("content/animations/handmade/skeleton.json", "{}");

    ContentBakeSettings settings;
    settings.content = dir.Path() / "content";
    settings.embedded = dir.Path() / "out" / "embedded";
    settings.remote = dir.Path() / "out" / "remote";
    settings.stamps = dir.Path() / "out" / "stamps";
    const ContentBakeReport report = ContentBaker(settings).Run();
    const std::string head = file.string() + ": levels[0].endAnimation: ";
    bool named = false;
    for (const std::string& error : report.errors)
        if (error.rfind(head, 0) == 0 && error.find("one or the other") != std::string::npos) named = true;
    EXPECT_TRUE(named) << "no error begins '" << head << "'";
    EXPECT_FALSE(fs::exists(settings.embedded / "catalogue.json"));

    // Without the name, the picture's own finale is the level's.
    world["levels"][0].erase("endAnimation");
    dir.Write("content/worlds/w/world.json", world.dump());
    const ContentBakeReport again = ContentBaker(settings).Run();
    ASSERT_TRUE(again.errors.empty()) << again.errors.front();
    const nlohmann::json level = nlohmann::json::parse(ReadText(settings.embedded / "w" / "a" / "level.json"));
    EXPECT_EQ(level.at("endAnimation"), NameGuid("w/a/finale"));
    EXPECT_TRUE(fs::exists(settings.embedded / "w" / "a" / "finale" / "skeleton.json"));
    EXPECT_TRUE(fs::exists(settings.embedded / "w" / "a" / "finale" / "wheelBack.png"));
}

}  // namespace
}  // namespace quodra::bake
