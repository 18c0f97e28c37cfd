/*
 * Holds a small set of worlds, levels and pictures in memory, lets a test change it, and writes it
 * out as the asset collections that the content code then opens. The assets live in one list,
 * m_assets, and refer to each other by GUIDs computed from their names. Insert() adds to that list
 * and may move its entries, so a reference from At() or Document() should not be kept across an
 * addition. Changes reach the loader only through a later Write() or WriteRemoteTo(). The
 * remaining functions install the delivery, create a DataProvider and step frames until a
 * condition holds.
 */
#include "ContentSet.h"

#include "../platform/assets/ContentBuilder.h"
#include "content/ContentReader.h"
#include "platform/assets/AssetCollection.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/GameObject.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <thread>

namespace quodra::testing {
namespace {

// 64-bit FNV-1a: each byte is mixed in by XOR, then the hash is multiplied, wrapping around on
// overflow as unsigned arithmetic does. The seed is a parameter so that one name can give two
// different hashes. The cast keeps the result the same whether char is signed or not.
std::uint64_t Fnv1a(std::string_view text, std::uint64_t seed) {
    std::uint64_t hash = seed;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Always four parts, alpha last. The loader refuses a colour with three.
nlohmann::json ColorJson(Color c) { return nlohmann::json::array({c.r, c.g, c.b, c.a}); }

// The name goes into the GUIDs and file paths of the world lists, as in "remote/worlds", and into
// the collection that ContentBuilder writes.
const char* CollectionName(ContentSet::Collection collection) {
    return collection == ContentSet::Collection::Remote ? "remote" : "embedded";
}

}  // namespace

ContentSet::ContentSet() {
    // The two empty world lists come first because AddWorld() looks its list up with Document(),
    // which throws when the list is not there.
    for (const Collection collection : {Collection::Embedded, Collection::Remote}) {
        const std::string name = std::string(CollectionName(collection)) + "/worlds";
        Insert({collection, Guid(name), name, std::string(WorldCollection::kType), name + ".json", true,
                {{"worlds", nlohmann::json::array()}}, {}});
    }
    AddWorld(Collection::Embedded, "farm", {0.9f, 0.4f, 0.1f, 1.0f}, {"cow", "pig", "hen"});
    AddWorld(Collection::Embedded, "sea", {0.1f, 0.5f, 0.9f, 1.0f}, {"fish", "crab"});
    AddWorld(Collection::Remote, "space", {0.3f, 0.2f, 0.6f, 1.0f}, {"rocket", "moon"});
}

std::string ContentSet::Guid(std::string_view name) {
    // The two world lists have fixed GUIDs instead of computed ones, so MakeProvider() can refer
    // to them by the same constants.
    if (name == "embedded/worlds") return std::string(kEmbeddedWorlds);
    if (name == "remote/worlds") return std::string(kRemoteWorlds);
    // Two hashes of the same name from different seeds supply the digits. The result depends on
    // the name alone, so a test can work out a GUID without asking a set, and equal names collide
    // on purpose in Insert().
    const std::uint64_t high = Fnv1a(name, 0xcbf29ce484222325ull);
    const std::uint64_t low = Fnv1a(name, 0x84222325cbf29ce4ull);
    // 32 hexadecimal digits, 4 hyphens and the terminating zero make 37.
    char text[37];
    // The fixed 4 and 8 stand where a random UUID keeps its version and variant, so the text has
    // the form of a valid one. The high hash gives 8 + 4 + 3 digits and the low one 3 + 12. The
    // masks keep each part within its width, since %04x sets a minimum and would print longer
    // values in full.
    std::snprintf(text, sizeof text, "%08x-%04x-4%03x-8%03x-%012llx", static_cast<unsigned>(high >> 32),
                  static_cast<unsigned>((high >> 16) & 0xffff), static_cast<unsigned>(high & 0xfff),
                  static_cast<unsigned>((low >> 48) & 0xfff),
                  static_cast<unsigned long long>(low & 0xffffffffffffull));
    return text;
}

ContentRef<WorldContent> ContentSet::WorldContentRef(std::string_view world) {
    return ContentRef<WorldContent>(Guid(world));
}

ContentRef<LevelContent> ContentSet::LevelContentRef(std::string_view world, std::string_view level) {
    // A level's name includes its world, as in "farm/cow", so two worlds may use the same level
    // id.
    return ContentRef<LevelContent>(Guid(std::string(world) + "/" + std::string(level)));
}

std::shared_ptr<const World> ContentSet::LooseWorld(std::string_view id) {
    const std::string world(id);
    // Has the same fields as an entry written by AddWorld(), but belongs to no list. The GUIDs are
    // only computed, so neither the icon nor the content has to exist in a set.
    const nlohmann::json value = {
        {"id", world},
        {"tintColor", ColorJson(Color{0.5f, 0.5f, 0.5f, 1.0f})},
        {"colorTextTop", ColorJson(Color{1.0f, 1.0f, 1.0f, 1.0f})},
        {"colorTextBottom", ColorJson(Color{1.0f, 0.8f, 0.2f, 1.0f})},
        {"iconBackground", Guid(world + "/icon")},
        {"content", Guid(world)},
    };
    // The collecting pass needs no pictures: the icon stays null.
    ContentReader reader("loose world '" + world + "'");
    return World::Read(value, reader);
}

// Reads the current document, so worlds a test has added or renamed are included, in play order.
// If the list was removed from the set the result is empty.
std::vector<std::string> ContentSet::WorldIds(Collection collection) const {
    const std::string guid = Guid(std::string(CollectionName(collection)) + "/worlds");
    std::vector<std::string> ids;
    for (const Asset& asset : m_assets)
        if (asset.guid == guid)
            for (const nlohmann::json& world : asset.document.at("worlds")) ids.push_back(world.at("id"));
    return ids;
}

// A world that is not in the set gives an empty list instead of the exception At() would throw.
std::vector<std::string> ContentSet::LevelIds(std::string_view world) const {
    const std::string guid = Guid(world);
    std::vector<std::string> ids;
    for (const Asset& asset : m_assets)
        if (asset.guid == guid)
            for (const nlohmann::json& level : asset.document.at("levels")) ids.push_back(level.at("id"));
    return ids;
}

bool ContentSet::Has(std::string_view guid) const {
    for (const Asset& asset : m_assets)
        if (asset.guid == guid) return true;
    return false;
}

// Throws on an unknown GUID, so a mistyped name in a test fails at that point and does not quietly
// change nothing.
ContentSet::Asset& ContentSet::At(std::string_view guid) {
    for (Asset& asset : m_assets)
        if (asset.guid == guid) return asset;
    throw std::invalid_argument("the content set has no asset " + std::string(guid));
}

// Refuses a GUID already present, which keeps lookups by GUID unambiguous. Since GUIDs come from
// names, this means a name can be used once across both collections.
ContentSet::Asset& ContentSet::Insert(Asset asset) {
    if (Has(asset.guid)) throw std::invalid_argument("the content set already has " + asset.name);
    m_assets.push_back(std::move(asset));
    return m_assets.back();
}

nlohmann::json& ContentSet::Document(std::string_view guid) {
    Asset& asset = At(guid);
    // Refuses pictures, and also a document replaced through SetBytes(): WriteCollection() would
    // ignore edits to it and write the raw bytes.
    if (!asset.json) throw std::invalid_argument(asset.name + " is not a data asset");
    return asset.document;
}

void ContentSet::SetType(std::string_view guid, std::string type) { At(guid).type = std::move(type); }

void ContentSet::SetPicture(std::string_view guid, int width, int height, Color fill, Color corner) {
    SetBytes(guid, ContentBuilder::PngBytes(width, height, fill, corner));
}

void ContentSet::SetBytes(std::string_view guid, std::vector<std::uint8_t> bytes) {
    Asset& asset = At(guid);
    // Turning the flag off makes WriteCollection() write these bytes instead of the document. Type
    // and path stay, so a level can still be listed as LevelContent while its file is not JSON.
    asset.json = false;
    asset.bytes = std::move(bytes);
}

void ContentSet::Remove(std::string_view guid) {
    // An unknown GUID is no error here. References to the removed asset stay in the other
    // documents, which is how a test gets a level whose picture no collection lists.
    std::erase_if(m_assets, [guid](const Asset& asset) { return asset.guid == guid; });
}

std::string ContentSet::AddData(Collection collection, const std::string& name, const std::string& type,
                                nlohmann::json document) {
    // The GUID is returned so that the caller can put it straight into another document or load
    // the asset by it.
    return Insert({collection, Guid(name), name, type, name + ".json", true, std::move(document), {}}).guid;
}

std::string ContentSet::AddPicture(Collection collection, const std::string& name, int width, int height, Color fill,
                                   Color corner) {
    // Stored as PNG bytes with the flag off and no document, so Document() refuses it and
    // WriteCollection() copies the bytes as they are.
    return Insert({collection, Guid(name), name, "Texture", name + ".png", false, {},
                   ContentBuilder::PngBytes(width, height, fill, corner)})
        .guid;
}

void ContentSet::AddWorld(Collection collection, const std::string& world, Color tint,
                          const std::vector<std::string>& levels) {
    Document(Guid(std::string(CollectionName(collection)) + "/worlds"))["worlds"].push_back({
        {"id", world},
        {"tintColor", ColorJson(tint)},
        {"colorTextTop", ColorJson(Color{1.0f, 1.0f, 1.0f, 1.0f})},
        {"colorTextBottom", ColorJson(Color{1.0f, 0.8f, 0.2f, 1.0f})},
        {"iconBackground", AddPicture(collection, world + "/icon", kPictureSide, kPictureSide, tint, tint)},
        {"content", Guid(world)},
    });
    const Color backdrop{0.8f, 0.9f, 1.0f, 1.0f};
    // The world is entered with an empty list of levels and must be there before the loop below,
    // because AddLevel() finds it by GUID and appends to it.
    AddData(collection, world, std::string(WorldContent::kType),
            {{"levels", nlohmann::json::array()},
             {"transparency", 0.3},
             {"environmentBackground",
              AddPicture(collection, world + "/background", kPictureSide, kPictureSide, backdrop, backdrop)}});
    for (const std::string& level : levels) AddLevel(world, level);
}

void ContentSet::AddLevel(std::string_view world, const std::string& level) {
    Asset& worldContent = At(Guid(world));
    // Copied now, while the reference is still good: the pictures added below may move the world's
    // entry. A level always goes into its world's collection.
    const Collection collection = worldContent.collection;
    const std::string base = std::string(world) + "/" + level;
    const Color opaque{0.9f, 0.3f, 0.2f, 1.0f};
    const Color white{1.0f, 1.0f, 1.0f, 1.0f};
    const Color clear{1.0f, 1.0f, 1.0f, 0.0f};
    // Adds the picture and returns its GUID in one go, so the JSON below can be written with the
    // pictures in place. Names follow the level, as in "farm/cow/line0".
    auto picture = [&](const std::string& part, Color fill, Color corner) {
        return AddPicture(collection, base + "/" + part, kPictureSide, kPictureSide, fill, corner);
    };
    nlohmann::json lines = nlohmann::json::array();
    // Three line images, to go with the four waypoints below: the loader demands exactly one
    // waypoint more than there are line images.
    for (int i = 0; i < 3; ++i) lines.push_back(picture("line" + std::to_string(i), opaque, opaque));
    // The coloured picture is given as an object with its own scale and the others as bare GUIDs,
    // so an unchanged level exercises both forms the reader accepts.
    nlohmann::json content = {
        {"chipImage", picture("chip", opaque, white)},
        {"colorImage", {{"texture", picture("color", opaque, white)}, {"pixelsPerUnit", 32}, {"pivot", {0.5, 0.5}}}},
        // Opaque in one corner only: the area to paint may be small.
        {"whiteImage", picture("white", clear, white)},
        {"dottedImage", picture("dotted", white, opaque)},
        {"lineImages", lines},
        {"levelTemplate", {{"waypoints", {{-1.0, -1.0}, {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}}}}},
        {"puzzleCuttingType", "SixPiecePortrait"},
    };
    AddData(collection, base, std::string(LevelContent::kType), std::move(content));
    // Re-fetched: the inserts above may have moved the world's entry.
    At(Guid(world)).document["levels"].push_back({
        {"id", level},
        {"whiteIcon", picture("whiteIcon", white, opaque)},
        {"completeIcon", picture("completeIcon", opaque, opaque)},
        {"content", Guid(base)},
    });
}

void ContentSet::WriteCollection(Collection collection, const std::filesystem::path& folder) const {
    ContentBuilder builder(folder, CollectionName(collection));
    for (const Asset& asset : m_assets) {
        if (asset.collection != collection) continue;
        // A copy, because this function is const and the bytes are moved into the builder below.
        // The same set can thus be written more than once.
        std::vector<std::uint8_t> bytes = asset.bytes;
        if (asset.json) {
            const std::string text = asset.document.dump();
            bytes.assign(text.begin(), text.end());
        }
        std::vector<std::string> labels;
        // Each remote asset gets the preload label and no embedded one does. RemotePreloadBytes()
        // counts on this.
        if (collection == Collection::Remote) labels.emplace_back(kPreloadLabel);
        builder.AddFile(asset.guid, asset.name, asset.type, asset.path, std::move(bytes), std::move(labels));
    }
    // Reported as a test failure without stopping, so a collection that cannot be opened is named
    // here and not just seen later as a load that fails.
    if (!builder.Open()) ADD_FAILURE() << "the " << CollectionName(collection) << " collection does not open";
}

void ContentSet::Write() const {
    WriteCollection(Collection::Embedded, EmbeddedRoot());
    WriteCollection(Collection::Remote, RemoteRoot());
}

// Writes the remote collection alone, to a folder of the caller's choice, and leaves the embedded
// files as they are.
void ContentSet::WriteRemoteTo(const std::filesystem::path& folder) const {
    WriteCollection(Collection::Remote, folder);
}

std::uint64_t ContentSet::RemotePreloadBytes() const {
    std::uint64_t total = 0;
    // All remote assets count, since all carry the preload label. A document is measured by the
    // same dump() that WriteCollection() writes, so the sum equals the bytes of the asset files;
    // the collection's own listing is not included.
    for (const Asset& asset : m_assets)
        if (asset.collection == Collection::Remote)
            total += asset.json ? asset.document.dump().size() : asset.bytes.size();
    return total;
}

ContentDeliverySettings ContentSet::DeliverySettings(std::string_view remoteBaseUrl) const {
    ContentDeliverySettings settings;
    // The same folder Write() fills, so the set must be written before a delivery with these
    // settings opens it.
    settings.embeddedRoot = EmbeddedRoot();
    settings.cacheFolder = CacheFolder();
    settings.remote.baseUrl = std::string(remoteBaseUrl);
    settings.remote.connectTimeoutSeconds = 2.0;
    settings.remote.stallTimeoutSeconds = 5.0;
    // With no retry and short timeouts, a test whose remote address cannot be reached gets its
    // failure soon and does not wait through repeated attempts.
    settings.remote.retryCount = 0;
    settings.remote.retryDelaySeconds = 0.0;
    return settings;
}

ContentDelivery& ContentSet::InstallDelivery(TestRuntime& runtime, std::string_view remoteBaseUrl,
                                             const std::function<void(ContentDeliverySettings&)>& adjust) const {
    ContentDeliverySettings settings = DeliverySettings(remoteBaseUrl);
    // Runs after the defaults are filled in, so a test changes only the settings it cares about.
    // An empty function is allowed and skipped.
    if (adjust) adjust(settings);
    return runtime->Install<ContentDelivery>(std::move(settings));
}

Ref<DataProvider> ContentSet::MakeProvider(const std::function<void(DataProvider&)>& configure) {
    GameObject* object = GameObject::Create("DataProvider");
    // Inactive while configured: the provider reads its settings when it wakes.
    object->SetActive(false);
    DataProvider* provider = object->AddComponent<DataProvider>();
    provider->m_embedWorldsRef = ContentRef<WorldCollection>(std::string(kEmbeddedWorlds));
    provider->m_remoteWorldsRef = ContentRef<WorldCollection>(std::string(kRemoteWorlds));
    provider->m_production = {std::string(kProductionBucket), ""};
    provider->m_development = {std::string(kDevelopmentBucket), ""};
    provider->m_debugLogs = true;
    // Comes after the defaults, so it can replace any of them, and before the object is activated,
    // as later changes would miss the reading of the settings.
    if (configure) configure(*provider);
    // Wakes the provider with its final settings.
    object->SetActive(true);
    return provider;
}

bool ContentSet::RunUntil(TestRuntime& runtime, const std::function<bool()>& condition, int maxFrames) {
    // The condition is tested before each step and once more after the last, so a limit of 5
    // allows 5 steps and 6 tests. A condition that already holds costs no frame, and a limit of 0
    // merely tests it.
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (condition()) return true;
        // What the workers finish now is delivered in the next frame's input phase.
        if (AssetSystem* assets = runtime->Find<AssetSystem>()) assets->WaitUntilIdle();
        // Web requests run on the HTTP client's own thread; give it the processor.
        std::this_thread::yield();
        runtime.Step();
    }
    // The last step may have fulfilled the condition, so it is asked again and not taken as
    // failed.
    return condition();
}

}  // namespace quodra::testing
