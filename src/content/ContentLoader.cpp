/*
 * Runs each load as a chain of callbacks: LoadErased requests the parsed document, OnDocument runs
 * the build once to learn which pictures it needs and requests them, and the last picture result
 * starts OnPictures, which runs the build again and answers with the object. One shared Pending
 * carries the state along the chain and stays in m_held until Release. A load released before it
 * has answered never answers. ReadNowErased is a separate path with one build pass, no Pending and
 * no picture loading.
 */
#include "content/ContentLoader.h"

#include "platform/assets/AssetSystem.h"
#include "platform/assets/JsonDocument.h"
#include "platform/render/Texture.h"

#include <algorithm>

namespace quodra {
namespace {

struct ContentDocument {
    std::string description;  // "<type> <guid> ('<name>')", for messages
    nlohmann::json value;
};

}  // namespace

// State of one load, owned jointly by m_held and the callbacks that capture it, so it outlasts a
// Release while results are still due.
struct ContentLoader::Pending {
    std::string guid;
    std::string type;
    Build build;
    Answer answer;
    bool released = false;
    std::vector<std::string> pictures;  // requested from the asset system, so held
    std::shared_ptr<const ContentDocument> document;
    ContentReader::Textures textures;
    // Keeps the first failure; later ones are dropped.
    std::string pictureError;
    std::size_t picturesWaiting = 0;
};

ContentLoader::ContentLoader(AssetSystem& assets) : m_assets(assets) {}

ContentLoader::~ContentLoader() { *m_alive = false; }

void ContentLoader::LoadErased(const std::string& guid, std::string_view type, Build build, Answer answer) {
    auto pending = std::make_shared<Pending>();
    pending->guid = guid;
    pending->type = std::string(type);
    pending->build = std::move(build);
    pending->answer = std::move(answer);
    // Entered before the request, so Release finds the load whatever its outcome. Loads of the
    // same GUID queue up in call order.
    m_held[guid].push_back(pending);

    // Copied out, like the type, so that the parsing function running on a worker touches neither
    // the loader nor the Pending.
    const std::size_t maxDepth = m_assets.Settings().maxJsonDepth;
    // Expires with the loader, which holds the only owning pointer, so a late result returns
    // before it uses a dead this.
    std::weak_ptr<bool> alive = m_alive;
    m_assets.LoadAsync<const ContentDocument>(
        guid,
        [type = pending->type, maxDepth](const AssetData& data, std::string& error) -> std::shared_ptr<const ContentDocument> {
            if (data.type != type) {
                error = "it is a " + data.type + ", not a " + type;
                return nullptr;
            }
            if (data.files.size() != 1) {
                error = "a data asset has one file, this one has " + std::to_string(data.files.size());
                return nullptr;
            }
            const std::string_view text(reinterpret_cast<const char*>(data.files[0].bytes.data()),
                                        data.files[0].bytes.size());
            JsonDocument::Result parsed = JsonDocument::Parse(text, maxDepth);
            if (!parsed.Ok()) {
                error = "file " + data.files[0].path + ": not valid JSON: " + parsed.error;
                return nullptr;
            }
            return std::make_shared<const ContentDocument>(
                ContentDocument{type + " " + data.guid + " ('" + data.name + "')", std::move(parsed.value)});
        },
        [this, alive, pending](const AssetResult<const ContentDocument>& result) {
            if (alive.expired() || pending->released) return;
            if (!result.Succeeded()) {
                pending->answer(nullptr, ContentError::Make(result.error));
                return;
            }
            pending->document = result.asset;
            OnDocument(pending);
        });
}

void ContentLoader::OnDocument(const std::shared_ptr<Pending>& pending) {
    // With no textures given, this pass only gathers GUIDs and its object is thrown away. Bad
    // fields already surface here, before any picture is requested.
    ContentReader collecting(pending->document->description);
    try {
        pending->build(pending->document->value, collecting);
    } catch (const ContentError& error) {
        // ContentError is the one type caught, so a build has to report its refusals that way to
        // have them reach the answer.
        pending->answer(nullptr, std::current_exception());
        return;
    }
    pending->pictures = collecting.TextureGuids();
    // Set to the full count before the first request, so an early result cannot bring it to 0
    // while others are still to be requested.
    pending->picturesWaiting = pending->pictures.size();
    if (pending->pictures.empty()) {
        OnPictures(pending);
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    for (const std::string& picture : pending->pictures) {
        m_assets.LoadTexture(picture, [this, alive, pending, picture](const AssetResult<Texture>& result) {
            if (alive.expired() || pending->released) return;
            if (result.Succeeded())
                pending->textures[picture] = result.asset;
            else if (pending->pictureError.empty())
                pending->pictureError = result.error;
            // Failures count down too. With three pictures and the second one failing, the count
            // goes 3, 2, 1, 0 and only then does OnPictures report the error.
            if (--pending->picturesWaiting == 0) OnPictures(pending);
        });
    }
}

void ContentLoader::OnPictures(const std::shared_ptr<Pending>& pending) {
    const std::string& description = pending->document->description;
    if (!pending->pictureError.empty()) {
        pending->answer(nullptr, ContentError::Make(description + ": a picture cannot be read: " + pending->pictureError));
        return;
    }
    ContentReader building(description, pending->textures);
    std::shared_ptr<const void> object;
    try {
        object = pending->build(pending->document->value, building);
    } catch (const ContentError&) {
        pending->answer(nullptr, std::current_exception());
        return;
    }
    // What is built keeps its pictures; the decoded copies held here are not needed.
    pending->textures.clear();
    pending->answer(std::move(object), nullptr);
}

// Ends the oldest load of the GUID, so two loads need two calls. Marking it released also silences
// results still on their way.
bool ContentLoader::Release(std::string_view guid) {
    const auto it = m_held.find(guid);
    if (it == m_held.end() || it->second.empty()) return false;
    // The copy keeps the Pending alive past the erase, since its guid and pictures are read below.
    std::shared_ptr<Pending> pending = it->second.front();
    it->second.erase(it->second.begin());
    if (it->second.empty()) m_held.erase(it);
    pending->released = true;
    m_assets.Release(pending->guid);
    // Empty if the document never got as far as requesting pictures. Each GUID is listed once, so
    // every LoadTexture is matched by one Release.
    for (const std::string& picture : pending->pictures) m_assets.Release(picture);
    return true;
}

std::shared_ptr<const void> ContentLoader::ReadNowErased(AssetSystem& assets, std::string_view guid,
                                                        const Build& build, std::string& error) {
    AssetResult<const nlohmann::json> read = assets.ReadJsonNow(guid);
    // Written on success too, replacing whatever the caller had in it.
    error = read.error;
    if (!read.asset) return nullptr;
    try {
        // A reader without textures yields null sprites, so this suits types that keep
        // PictureRefs. Messages name the asset by GUID only.
        ContentReader reader{std::string(guid)};
        return build(*read.asset, reader);
    } catch (const ContentError& refused) {
        error = refused.what();
        return nullptr;
    }
}

}  // namespace quodra
