// The content the content tests play with, written into a fresh temporary folder:
//
//   embedded (root/embedded, catalogue "embedded"): a WorldCollection of two worlds,
//     "farm" (levels "cow", "pig", "hen") and "sea" (levels "fish", "crab");
//   remote (root/remote, catalogue "remote"): a WorldCollection of one world, "space"
//     (levels "rocket", "moon"), every asset labelled "preload".
//
// Each world has its WorldContent and each level its LevelContent, with 16x16 pictures
// of their own (a square coloured picture, a white picture opaque in one corner, three
// line images for four waypoints). Assets are named "<world>", "<world>/<level>",
// "<world>/<level>/<picture>" and their GUIDs derive from those names (Guid), so every
// test knows them without a lookup table. The set is held in memory until Write, so a
// test can change or break any asset first.
//
// It also installs the content facility on a test runtime, makes a configured data
// provider and runs frames until a condition holds.
#pragma once

#include "content/ContentIds.h"
#include "content/ContentRef.h"
#include "content/DataProvider.h"
#include "content/LevelContent.h"
#include "content/World.h"
#include "content/WorldCollection.h"
#include "content/WorldContent.h"
#include "platform/assets/ContentDelivery.h"
#include "platform/core/Color.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "support/TempDir.h"
#include "support/TestRuntime.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quodra::testing {

class ContentSet {
public:
    enum class Collection { Embedded, Remote };

    // The two world collections, as a build names them to its data provider.
    static constexpr std::string_view kEmbeddedWorlds = ContentIds::kEmbeddedWorlds;
    static constexpr std::string_view kRemoteWorlds = ContentIds::kRemoteWorlds;
    // Bucket ids the configured provider uses for its two environments; a server
    // publishes the remote collection under <bucket>/latest/.
    static constexpr std::string_view kProductionBucket = "6f1c2e0a-3b9d-4c57-8e21-0d4a9b7c5e13";
    static constexpr std::string_view kDevelopmentBucket = "a41d7e5b-92c8-4f06-b3a1-5c8e0f2d7b94";
    static constexpr std::string_view kPreloadLabel = ContentIds::kPreloadLabel;
    // Nothing listens there: connections are refused at once.
    static constexpr std::string_view kUnreachableUrl = "http://127.0.0.1:9";
    static constexpr int kPictureSide = 16;  // pixels

    // Describes the whole set in memory; nothing is written yet.
    ContentSet();

    // The GUID of the asset of that name (the two collections are "embedded/worlds" and
    // "remote/worlds"). Any name gives a GUID, so an unknown name is a GUID no
    // collection lists.
    static std::string Guid(std::string_view name);
    static ContentRef<WorldContent> WorldContentRef(std::string_view world);
    static ContentRef<LevelContent> LevelContentRef(std::string_view world, std::string_view level);
    // A world read on its own: the id and content reference of the set's world of that
    // id, but not an object any provider hands out (its icon is null).
    static std::shared_ptr<const World> LooseWorld(std::string_view id);

    // World ids of a collection and level ids of a world, in play order.
    std::vector<std::string> WorldIds(Collection collection) const;
    std::vector<std::string> LevelIds(std::string_view world) const;

    // --- changes before Write ---
    bool Has(std::string_view guid) const;
    // The JSON document of a data asset (WorldCollection, WorldContent, LevelContent...).
    nlohmann::json& Document(std::string_view guid);
    // The catalogue type an asset is listed with.
    void SetType(std::string_view guid, std::string type);
    // Replaces a picture by a w x h one of one colour with the pixel (0, 0) set to corner.
    void SetPicture(std::string_view guid, int width, int height, Color fill, Color corner);
    // Replaces the bytes of an asset's file (e.g. bytes that are no PNG).
    void SetBytes(std::string_view guid, std::vector<std::uint8_t> bytes);
    // Takes an asset out of its catalogue; references to it then name an unlisted GUID.
    void Remove(std::string_view guid);
    // New assets; the name gives the GUID. Remote ones carry the "preload" label.
    std::string AddData(Collection collection, const std::string& name, const std::string& type,
                        nlohmann::json document);
    std::string AddPicture(Collection collection, const std::string& name, int width, int height, Color fill,
                           Color corner);
    // Adds a level (with its pictures and LevelContent) at the end of a world.
    void AddLevel(std::string_view world, const std::string& level);

    // --- writing ---
    // Writes both collections into EmbeddedRoot() and RemoteRoot().
    void Write() const;
    // Writes the remote collection (catalogue.json and every file) into folder, such as
    // a server's <www>/<bucket>/latest/, or the download cache.
    void WriteRemoteTo(const std::filesystem::path& folder) const;
    // Bytes of the files of the remote collection's "preload" assets.
    std::uint64_t RemotePreloadBytes() const;

    const std::filesystem::path& Root() const { return m_temp.Path(); }
    std::filesystem::path EmbeddedRoot() const { return Root() / "embedded"; }
    std::filesystem::path RemoteRoot() const { return Root() / "remote"; }
    std::filesystem::path CacheFolder() const { return Root() / "cache"; }

    // --- running ---
    // Settings for the embedded root, the cache folder and that remote server, with short
    // connect and stall time-outs and no retries.
    ContentDeliverySettings DeliverySettings(std::string_view remoteBaseUrl) const;
    ContentDelivery& InstallDelivery(TestRuntime& runtime, std::string_view remoteBaseUrl,
                                     const std::function<void(ContentDeliverySettings&)>& adjust = {}) const;
    // The provider on a new object of the active scene, awake but not initialised: both
    // collection references set, the two environments' buckets, debug logs on. configure
    // runs before it wakes.
    static Ref<DataProvider> MakeProvider(const std::function<void(DataProvider&)>& configure = {});
    // Runs frames (letting the asset system's workers finish before each) until the
    // condition holds; false if it still does not after maxFrames.
    static bool RunUntil(TestRuntime& runtime, const std::function<bool()>& condition, int maxFrames = 20000);

    // Counts the raises of an event while alive (the provider's events are process-wide).
    template <class... Args>
    class Counter {
    public:
        explicit Counter(Event<Args...>& event)
            : m_event(event), m_token(event.Subscribe([this](Args...) { ++m_count; })) {}
        ~Counter() { m_event.Unsubscribe(m_token); }
        Counter(const Counter&) = delete;
        Counter& operator=(const Counter&) = delete;

        int Count() const { return m_count; }

    private:
        Event<Args...>& m_event;
        int m_count = 0;
        EventToken m_token;
    };

private:
    struct Asset {
        Collection collection = Collection::Embedded;
        std::string guid;
        std::string name;
        std::string type;
        std::string path;
        bool json = false;
        nlohmann::json document;
        std::vector<std::uint8_t> bytes;  // when not json
    };

    Asset& At(std::string_view guid);
    Asset& Insert(Asset asset);
    void AddWorld(Collection collection, const std::string& world, Color tint, const std::vector<std::string>& levels);
    void WriteCollection(Collection collection, const std::filesystem::path& folder) const;

    TempDir m_temp;
    std::vector<Asset> m_assets;  // catalogue order
};

}  // namespace quodra::testing
