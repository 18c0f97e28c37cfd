/*
 * Looks up and extends the completed levels, and converts them to and from JSON text. Writing
 * builds a document with nlohmann::ordered_json. Reading makes one pass with JsonReader, in which
 * ReadProgress checks the shape and hands worlds and levels to a visitor, here RecordBuilder.
 * FromJson touches the progress only after the whole text has passed, so a text that throws leaves
 * it as it was.
 */
#include "storage/GameProgress.h"

#include "storage/JsonReader.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace quodra {
namespace {

using Kind = JsonReader::Kind;

// The next value's kind; throws naming the member when it is none of the allowed ones.
Kind Expect(JsonReader& reader, Kind wanted, bool nullAllowed, const std::string& what) {
    const Kind kind = reader.Peek();
    // Peek does not consume the value: the caller still has to read it, or to Skip it when the
    // answer is Null.
    if (kind == wanted || (nullAllowed && kind == Kind::Null)) return kind;
    // A number in place of the level list gives "'m_levelIDs' must be an array, not number".
    throw std::invalid_argument(what + ", not " + std::string(JsonReader::NameOf(kind)));
}

// Walks the stored text once and tells the visitor what it holds, in text order:
//   ResetWorlds()   "m_worldProgressions" begins (a repeated member replaces the earlier)
//   BeginWorld(), WorldID(id), ResetLevels(), Level(id), EndWorld()   for each entry
// Absent or null members read as empty; unknown members are checked and skipped. The
// strings handed over live only until the next call.
template <class Visitor>
void ReadProgress(std::string_view text, Visitor& visitor) {
    JsonReader reader(text);
    std::string name;
    std::string value;
    Expect(reader, Kind::Object, false, "the game progress must be a JSON object");
    reader.BeginObject();
    while (reader.NextMember(name)) {
        if (name != "m_worldProgressions") {
            reader.Skip();
            continue;
        }
        // Comes before the null test, so that a repeated member holding null also empties what an
        // earlier one filled.
        visitor.ResetWorlds();
        if (Expect(reader, Kind::Array, true, "'m_worldProgressions' must be an array") == Kind::Null) {
            reader.Skip();
            continue;
        }
        reader.BeginArray();
        while (reader.NextElement()) {
            Expect(reader, Kind::Object, false, "a world progress must be a JSON object");
            visitor.BeginWorld();
            reader.BeginObject();
            // name is shared with the outer loop, which has finished with it and reads it anew for
            // its next member.
            while (reader.NextMember(name)) {
                if (name == "m_worldID") {
                    if (Expect(reader, Kind::String, true, "'m_worldID' must be a string") == Kind::Null) {
                        reader.Skip();
                        // value may still hold the last string read, such as a level of the
                        // previous world; without this a null id would take it over.
                        value.clear();
                    } else {
                        reader.ReadString(value);
                    }
                    visitor.WorldID(value);
                } else if (name == "m_levelIDs") {
                    visitor.ResetLevels();
                    if (Expect(reader, Kind::Array, true, "'m_levelIDs' must be an array") == Kind::Null) {
                        reader.Skip();
                        continue;
                    }
                    reader.BeginArray();
                    while (reader.NextElement()) {
                        Expect(reader, Kind::String, false, "each of 'm_levelIDs' must be a string");
                        reader.ReadString(value);
                        visitor.Level(value);
                    }
                } else {
                    reader.Skip();
                }
            }
            // The world is handed over only here because its members may come in either order,
            // levels before the id included.
            visitor.EndWorld();
        }
    }
    // Refuses text after the closing brace, such as a second object.
    reader.ExpectEnd();
}

// Builds the record.
struct RecordBuilder {
    std::vector<WorldProgress> worlds;
    std::string worldID;
    std::vector<std::string> levelIDs;

    void ResetWorlds() { worlds.clear(); }
    // EndWorld moves both members away, which leaves their contents unspecified. Clearing them
    // also keeps a world without an id or levels from inheriting those of the one before.
    void BeginWorld() {
        worldID.clear();
        levelIDs.clear();
    }
    void WorldID(const std::string& id) { worldID = id; }
    void ResetLevels() { levelIDs.clear(); }
    void Level(const std::string& id) { levelIDs.push_back(id); }
    void EndWorld() { worlds.emplace_back(std::move(worldID), std::move(levelIDs)); }
};

}  // namespace

bool GameProgress::HasCompletedLevel(std::string_view worldID, std::string_view levelID) const {
    const WorldProgress* world = Find(worldID);
    return world && world->HasCompletedLevel(levelID);
}

void GameProgress::MarkLevelAsComplete(const std::string& worldID, const std::string& levelID) {
    WorldProgress* world = Find(worldID);
    // The pointer is taken after the vector has grown, and it holds only until the next world is
    // added.
    if (!world) world = &m_worldProgressions.emplace_back(worldID);
    world->MarkLevelAsComplete(levelID);
}

WorldProgress* GameProgress::Find(std::string_view worldID) {
    // A linear search; the first entry with the id wins if stored text repeats one.
    for (WorldProgress& world : m_worldProgressions)
        if (world.WorldID() == worldID) return &world;
    return nullptr;
}

const WorldProgress* GameProgress::Find(std::string_view worldID) const {
    for (const WorldProgress& world : m_worldProgressions)
        if (world.WorldID() == worldID) return &world;
    return nullptr;
}

std::string ToJson(const GameProgress& progress) {
    // Starting from an explicit array makes a progress without worlds write [] and not null.
    nlohmann::ordered_json worlds = nlohmann::ordered_json::array();
    for (const WorldProgress& world : progress.m_worldProgressions) {
        // ordered_json keeps the order of insertion; the plain json type sorts its keys and would
        // put m_levelIDs before m_worldID.
        nlohmann::ordered_json entry = nlohmann::ordered_json::object();
        entry["m_worldID"] = world.WorldID();
        entry["m_levelIDs"] = world.LevelIDs();
        worlds.push_back(std::move(entry));
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["m_worldProgressions"] = std::move(worlds);
    // dump throws when an id is not valid UTF-8; FileStorage::SetObject catches that and reports
    // the record as unwritable.
    return json.dump();
}

void FromJson(std::string_view text, GameProgress& progress) {
    // A text of exactly 1,048,576 bytes is still read.
    if (text.size() > GameProgress::kMaxTextBytes)
        throw std::invalid_argument("the game progress is " + std::to_string(text.size()) +
                                    " bytes of text, more than " + std::to_string(GameProgress::kMaxTextBytes));
    RecordBuilder builder;
    ReadProgress(text, builder);
    progress.m_worldProgressions = std::move(builder.worlds);
}

}  // namespace quodra
