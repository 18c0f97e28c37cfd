/*
 * Feeds Catalogue::Parse JSON text built in memory and checks both what it keeps and how it
 * refuses. GoodCatalogue() is the base of the tests: the first reads every field back from it, the
 * table test parses rows that spoil it or replace it outright, and the last sets each limit
 * exactly at its own numbers. Success and refusal are told apart by Result::error alone, which is
 * empty when the text was accepted. The error strings are matched in part, so rewording a parser
 * message means updating the rows that quote it.
 */
#include "platform/assets/Catalogue.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace quodra {
namespace {

using Json = nlohmann::json;

// Both GUIDs are written in lowercase on purpose: the first test looks the second one up in
// uppercase, and the duplicate case gives the second asset the first GUID in uppercase. Either
// would prove nothing about case if these constants changed to capitals.
constexpr const char* kFirstGuid = "0b1e2f3a-4c5d-4e6f-8a9b-0c1d2e3f4a5b";
constexpr const char* kSecondGuid = "3f2a9c1e-7b6d-4c5e-9f8a-1b2c3d4e5f60";
// 64 characters of valid hex, the exact form the parser demands. The tests here only parse text,
// so no file with this hash has to exist.
const std::string kHash(64, 'a');

// The default of 10 bytes is also the maxFileBytes of the last test, which accepts a file exactly
// at the limit; change the two together.
Json File(const std::string& path, std::uint64_t size = 10) {
    return {{"path", path}, {"size", size}, {"sha256", kHash}};
}

// nlohmann turns a brace list into an object when every element is a two-element list starting
// with a string, and into an array otherwise. So the outer list here becomes an object, while
// {"preload"} becomes an array of one label.
Json Asset(const std::string& guid, const std::string& name, std::vector<Json> files) {
    return {{"guid", guid}, {"type", "LevelContent"}, {"name", name}, {"labels", {"preload"}}, {"files", files}};
}

// A valid catalogue of two assets; the second one is the one the cases below spoil.
Json GoodCatalogue() {
    // The order matters: messages count from 1, so the fox is "asset 2", and the duplicate GUID
    // case expects the title to be named as asset 1. The fox has two files so that a case can
    // spoil "file 2" while file 1 stays valid.
    return {{"version", 1},
            {"collection", "remote"},
            {"assets",
             {Asset(kFirstGuid, "home/title", {File("home/title.png")}),
              Asset(kSecondGuid, "forest/fox", {File("forest/fox/colored.png"), File("forest/fox/white.png")})}}};
}

TEST(CatalogueTest, AValidCatalogueKeepsEveryFieldAndFindsAssetsByGuidInEitherCase) {
    Json text = GoodCatalogue();
    // Hashes are stored in lowercase whatever the catalogue holds: 64 times 'C' goes in, and 64
    // times 'c' is expected below.
    text["assets"][1]["files"][0]["sha256"] = std::string(64, 'C');
    // "labels" may be left out, unlike "type" or "files", whose absence is refused in the table.
    // The title then has an empty list, which is also why WithLabel("preload") finds one asset and
    // not two.
    text["assets"][0].erase("labels");
    const Catalogue::Result result = Catalogue::Parse(text.dump(), "catalogue.json");
    // ASSERT rather than EXPECT, because the checks below index into entries that a refused
    // catalogue does not have.
    ASSERT_EQ(result.error, "");
    const Catalogue& catalogue = result.catalogue;
    EXPECT_EQ(catalogue.Collection(), "remote");
    ASSERT_EQ(catalogue.Entries().size(), 2u);

    // The same GUID as kSecondGuid in capitals. The entry found still shows the lowercase
    // spelling.
    const CatalogueEntry* fox = catalogue.Find("3F2A9C1E-7B6D-4C5E-9F8A-1B2C3D4E5F60");
    ASSERT_NE(fox, nullptr);
    EXPECT_EQ(fox->guid, kSecondGuid);
    EXPECT_EQ(fox->type, "LevelContent");
    EXPECT_EQ(fox->name, "forest/fox");
    EXPECT_TRUE(fox->HasLabel("preload"));
    // Labels, unlike GUIDs, are compared with their case.
    EXPECT_FALSE(fox->HasLabel("Preload"));
    ASSERT_EQ(fox->files.size(), 2u);
    EXPECT_EQ(fox->files[0].path, "forest/fox/colored.png");
    EXPECT_EQ(fox->files[0].size, 10u);
    EXPECT_EQ(fox->files[0].sha256, std::string(64, 'c'));
    EXPECT_EQ(fox->files[1].path, "forest/fox/white.png");

    const CatalogueEntry* title = catalogue.Find(kFirstGuid);
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->labels.empty());
    // Well formed, but the last digit is 1 where the fox has 0: an unlisted GUID gives null, and
    // so does an empty one, without any error.
    EXPECT_EQ(catalogue.Find("3f2a9c1e-7b6d-4c5e-9f8a-1b2c3d4e5f61"), nullptr);
    EXPECT_EQ(catalogue.Find(""), nullptr);
    const std::vector<const CatalogueEntry*> preload = catalogue.WithLabel("preload");
    ASSERT_EQ(preload.size(), 1u);
    // Compares addresses, not contents: Find and WithLabel must point at the same stored entry
    // rather than at copies.
    EXPECT_EQ(preload[0], fox);
}

// One way to be refused: how to make the text, what the error must say and under which limits.
struct RefusedCase {
    const char* what;
    // A function, so that the text is made when its row runs and not at program start; one row
    // alone is 200000 brackets long.
    std::function<std::string()> text;
    std::vector<std::string> expected;  // all found in the error
    // Rows that leave this out run under the default limits. The row "file too large" relies on
    // them: 1ull << 40 is 1099511627776 bytes, against a default of 268435456.
    CatalogueLimits limits = {};
};

// Changes the parsed tree and not the text, so the result is still well-formed JSON and the
// refusal must come from the catalogue's own rules. The asset is passed by reference into the
// tree, so a case may edit one field or, as with "a = 7", replace the whole asset.
std::string Spoiled(const std::function<void(Json& asset)>& spoil) {
    Json text = GoodCatalogue();
    spoil(text["assets"][1]);
    return text.dump();
}

// Spoils the second file only, so messages speak of "file 2". File 1 keeps forest/fox/colored.png,
// which lets the "listed twice" case collide with it.
std::string WithPath(const std::string& path) {
    return Spoiled([&](Json& asset) { asset["files"][1]["path"] = path; });
}

// The second asset named as the messages name it.
const std::string kFox = std::string("asset 2 (GUID '") + kSecondGuid + "', 'forest/fox'): ";

// Starts from the defaults and changes just the limit under test, so that no other limit can be
// the cause of the refusal.
CatalogueLimits Limits(std::function<void(CatalogueLimits&)> change) {
    CatalogueLimits limits;
    change(limits);
    return limits;
}

// Must stay below kFox: both are built at program start in the order they are defined, and the
// rows copy kFox. It holds the fox's GUID and name, so rows that spoil either of those expect a
// shorter or spelled-out prefix instead. Expected texts show names and paths as the message
// escapes them: the path a\b is to appear with its backslash doubled, and a line break as \x0a.
const RefusedCase kRefused[] = {
    {"bad JSON", [] { return std::string("{\"version\": 1, \"assets\": [}"); }, {"not valid JSON: line 1, column"}},
    {"trailing text", [] { return GoodCatalogue().dump() + " x"; }, {"not valid JSON"}},
    {"deep nesting", [] { return std::string(100000, '[') + std::string(100000, ']'); }, {"nested deeper than"}},
    {"top level array", [] { return std::string("[]"); }, {"the top level is a array, not an object"}},
    {"unknown version", [] { Json t = GoodCatalogue(); t["version"] = 2; return t.dump(); }, {"\"version\" is 2"}},
    {"unknown collection", [] { Json t = GoodCatalogue(); t["collection"] = "cloud"; return t.dump(); },
     {"\"collection\" is 'cloud'"}},
    {"assets missing", [] { Json t = GoodCatalogue(); t.erase("assets"); return t.dump(); }, {"\"assets\" is missing"}},
    {"assets an object", [] { Json t = GoodCatalogue(); t["assets"] = Json::object(); return t.dump(); },
     {"\"assets\" is a object, not an array"}},
    {"asset not an object", [] { return Spoiled([](Json& a) { a = 7; }); }, {"asset 2: it is a number, not an object"}},
    {"GUID a number", [] { return Spoiled([](Json& a) { a["guid"] = 12; }); },
     {"asset 2 ('forest/fox'): \"guid\" is a number, not a string"}},
    {"GUID malformed", [] { return Spoiled([](Json& a) { a["guid"] = "3f2a9c1e-7b6d-4c5e-9f8a-1b2c3d4e5f6g"; }); },
     {"asset 2 (GUID '3f2a9c1e-7b6d-4c5e-9f8a-1b2c3d4e5f6g', 'forest/fox'): the GUID is not"}},
    {"GUID too long", [] { return Spoiled([](Json& a) { a["guid"] = std::string(kSecondGuid) + "0"; }); },
     {"asset 2", "the GUID is not 36 characters"}},
    {"type missing", [] { return Spoiled([](Json& a) { a.erase("type"); }); }, {kFox + "\"type\" is missing"}},
    {"name empty", [] { return Spoiled([](Json& a) { a["name"] = ""; }); }, {"asset 2", "\"name\" is empty"}},
    {"name with a line break", [] { return Spoiled([](Json& a) { a["name"] = "fox\nerror: forged"; }); },
     {"asset 2 (GUID", "'fox\\x0aerror: forged'", "\"name\" contains a control character"}},
    {"name with a direction override", [] { return Spoiled([](Json& a) { a["name"] = "xof\u202e.exe"; }); },
     {"asset 2 (GUID", "'xof\\xe2\\x80\\xae.exe'", "\"name\" is not printable UTF-8"}},
    {"label with a line separator", [] { return Spoiled([](Json& a) { a["labels"] = {"pre\u2028load"}; }); },
     {kFox + "label 1 is not printable UTF-8"}},
    {"path with a C1 control", [] { return WithPath("forest/\u0085.png"); },
     {kFox + "file 2: \"path\" is not printable UTF-8"}},
    // JSON refuses broken UTF-8 itself; the parser's words quote the bytes it read.
    {"name that is not UTF-8",
     [] {
         // The bytes are put in after dump(), which throws on broken UTF-8. Searching with the
         // closing quote finds the name and not the paths, which go on with a slash; replacing 10
         // characters, the length of forest/fox, leaves that quote in place. The escape byte and
         // the 5000 letters then test the checks for terminal escapes and length.
         std::string text = GoodCatalogue().dump();
         return text.replace(text.find("forest/fox\""), 10, "\xff\x1b[2J" + std::string(5000, 'x'));
     },
     {"not valid JSON", "\\xff"}},
    {"a long name broken by a control character",
     [] {
         // JSON forbids a raw control character inside a string, so the parser gives up only after
         // reading 100000 letters. The error must shorten what it quotes, hence the expected
         // "xxx...".
         std::string text = GoodCatalogue().dump();
         return text.replace(text.find("forest/fox\""), 10, std::string(100000, 'x') + "\x01");
     },
     {"not valid JSON", "xxx..."}},
    {"labels a string", [] { return Spoiled([](Json& a) { a["labels"] = "preload"; }); },
     {kFox + "\"labels\" is a string, not an array"}},
    {"label a number", [] { return Spoiled([](Json& a) { a["labels"] = {"preload", 3}; }); },
     {kFox + "label 2 is a number, not a string"}},
    {"files missing", [] { return Spoiled([](Json& a) { a.erase("files"); }); }, {kFox + "\"files\" is missing"}},
    {"files a string", [] { return Spoiled([](Json& a) { a["files"] = "fox.png"; }); },
     {kFox + "\"files\" is a string, not an array"}},
    {"no files", [] { return Spoiled([](Json& a) { a["files"] = Json::array(); }); }, {kFox + "it has no files"}},
    {"file not an object", [] { return Spoiled([](Json& a) { a["files"][1] = "white.png"; }); },
     {kFox + "file 2: it is a string, not an object"}},
    {"path missing", [] { return Spoiled([](Json& a) { a["files"][1].erase("path"); }); },
     {kFox + "file 2: \"path\" is missing"}},
    {"path going up", [] { return WithPath("../x"); }, {kFox + "file 2 '../x': the path goes up with '..'"}},
    {"path going up inside", [] { return WithPath("forest/../../x"); }, {kFox, "goes up with '..'"}},
    {"absolute path", [] { return WithPath("/etc/passwd"); }, {kFox + "file 2 '/etc/passwd': the path is absolute"}},
    {"empty segment", [] { return WithPath("a//b"); }, {kFox + "file 2 'a//b': the path has an empty segment"}},
    {"trailing slash", [] { return WithPath("forest/"); }, {kFox, "empty segment"}},
    {"backslash", [] { return WithPath("a\\b"); }, {kFox + "file 2 'a\\\\b': the path contains a backslash"}},
    {"dot segment", [] { return WithPath("./a"); }, {kFox, "'.' segment"}},
    {"drive letter", [] { return WithPath("C:/Windows/x"); }, {kFox, "colon"}},
    {"path too long", [] { return WithPath(std::string(1025, 'a')); }, {kFox, "more than 1024"}},
    {"file listed twice", [] { return WithPath("forest/fox/colored.png"); },
     {kFox + "file 2 'forest/fox/colored.png': it is listed twice"}},
    {"size missing", [] { return Spoiled([](Json& a) { a["files"][1].erase("size"); }); },
     {kFox + "file 2 'forest/fox/white.png': \"size\" is missing"}},
    {"size a string", [] { return Spoiled([](Json& a) { a["files"][1]["size"] = "10"; }); },
     {kFox, "\"size\" is a string, not a whole number of bytes"}},
    {"size negative", [] { return Spoiled([](Json& a) { a["files"][1]["size"] = -1; }); },
     {kFox, "\"size\" is -1, not a whole number"}},
    {"size fractional", [] { return Spoiled([](Json& a) { a["files"][1]["size"] = 1.5; }); },
     {kFox, "\"size\" is 1.5"}},
    {"hash missing", [] { return Spoiled([](Json& a) { a["files"][1].erase("sha256"); }); },
     {kFox, "\"sha256\" is missing"}},
    {"hash too short", [] { return Spoiled([](Json& a) { a["files"][1]["sha256"] = std::string(63, 'a'); }); },
     {kFox + "file 2 'forest/fox/white.png': \"sha256\" '", "' is not 64 hex digits"}},
    {"hash not hex", [] { return Spoiled([](Json& a) { a["files"][1]["sha256"] = std::string(63, 'a') + "g"; }); },
     {kFox, "is not 64 hex digits"}},
    {"duplicate GUID", [] { return Spoiled([](Json& a) { a["guid"] = "0B1E2F3A-4C5D-4E6F-8A9B-0C1D2E3F4A5B"; }); },
     {"asset 2 (GUID '0B1E2F3A-4C5D-4E6F-8A9B-0C1D2E3F4A5B', 'forest/fox'): its GUID is also the GUID of asset 1 "
      "'home/title'"}},
    {"too many assets", [] { return GoodCatalogue().dump(); }, {"it lists 2 assets, more than the limit of 1"},
     Limits([](CatalogueLimits& l) { l.maxAssets = 1; })},
    {"too many files", [] { return GoodCatalogue().dump(); }, {kFox + "it has 2 files, more than the limit of 1"},
     Limits([](CatalogueLimits& l) { l.maxFilesPerAsset = 1; })},
    {"file too large", [] { return Spoiled([](Json& a) { a["files"][1]["size"] = 1ull << 40; }); },
     {kFox + "file 2 'forest/fox/white.png': it is 1099511627776 bytes, more than the limit of 268435456"}},
    {"oversized text", [] { return GoodCatalogue().dump() + std::string(200, ' '); },
     {"the catalogue is", "bytes, more than the limit of 300"},
     Limits([](CatalogueLimits& l) { l.maxTextBytes = 300; })},
};

// Each row must give the expected words and also keep the general promises of an error: it starts
// with the source name, leaves no entries behind, stays on one line and has a bounded length.
TEST(CatalogueTest, MalformedAndHostileCataloguesAreRefusedNamingTheAssetAndTheReason) {
    for (const RefusedCase& c : kRefused) {
        // Names the row in every failure, since all rows share the same checks. Those are EXPECTs,
        // so one failing row does not hide the rows after it.
        SCOPED_TRACE(c.what);
        const Catalogue::Result result = Catalogue::Parse(c.text(), "remote/catalogue.json", c.limits);
        EXPECT_TRUE(result.error.starts_with("remote/catalogue.json: ")) << result.error;
        for (const std::string& expected : c.expected)
            EXPECT_NE(result.error.find(expected), std::string::npos) << result.error << "\nlacks: " << expected;
        // Nothing is kept of a refused catalogue, not even a valid asset read before the bad one,
        // such as the title in the rows that spoil the fox.
        EXPECT_TRUE(result.catalogue.Entries().empty());
        // Names come from the catalogue and are quoted in the error: "fox\nerror: forged" printed
        // as it is would look like a second message.
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << "one line";
        EXPECT_EQ(result.error.find('\x1b'), std::string::npos) << "no terminal escape";
        // Holds for quoted input too: the path of 1025 letters would break this bound if it were
        // repeated whole.
        EXPECT_LT(result.error.size(), 600u) << "not too long";
    }
}

// The limits are inclusive: two assets, two files in the fox and 10 bytes per file all sit exactly
// on them, where the table goes beyond.
TEST(CatalogueTest, TheLimitsThemselvesAreAccepted) {
    CatalogueLimits limits;
    limits.maxAssets = 2;
    limits.maxFilesPerAsset = 2;
    limits.maxFileBytes = 10;
    const std::string text = GoodCatalogue().dump();
    // Taken from the very string that is parsed, so the text is exactly as long as allowed; one
    // byte less here would refuse it.
    limits.maxTextBytes = text.size();
    const Catalogue::Result result = Catalogue::Parse(text, "catalogue.json", limits);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.catalogue.Entries().size(), 2u);
}

}  // namespace
}  // namespace quodra
