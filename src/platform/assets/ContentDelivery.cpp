/*
 * Joins the asset system, which opens and serves collections, with the downloader, which fills the
 * cache folder. A completed download ends in ReopenRemote, so the asset system takes the new
 * cached catalogue before the caller hears of success. The HTTP client and the downloader are made
 * on first need by Downloader. Callbacks hold a weak pointer to m_alive and do nothing, not even
 * call `done`, once this object is gone.
 */
#include "platform/assets/ContentDelivery.h"

#include "platform/assets/AssetCollection.h"
#include "platform/core/Log.h"

#include <system_error>
#include <vector>

namespace quodra {
// m_assets is made from m_settings.assets, not from the parameter, which has been moved from by
// then; this needs m_settings to be declared before m_assets.
ContentDelivery::ContentDelivery(Runtime& runtime, ContentDeliverySettings settings)
    : m_runtime(runtime), m_settings(std::move(settings)), m_assets(runtime.FindOrInstall<AssetSystem>(m_settings.assets)) {}

ContentDelivery::~ContentDelivery() {
    *m_alive = false;
}

void ContentDelivery::Initialize(Done done) {
    std::weak_ptr<bool> alive = m_alive;
    m_assets.OpenCollectionAsync(m_settings.embeddedRoot, [this, alive, done = std::move(done)](const std::string& error) {
        if (alive.expired()) return;
        std::error_code ec;
        // The error_code form does not throw; a folder that cannot be examined counts as having no
        // cached catalogue, which is normal before the first download and gives no warning.
        const bool cached = std::filesystem::is_regular_file(
            m_settings.cacheFolder / AssetCollection::kCatalogueFile, ec);
        if (!cached) {
            if (done) done(error);
            return;
        }
        // The cache is tried even when the embedded collection failed; `done` still gets the
        // embedded error.
        m_assets.OpenCollectionAsync(m_settings.cacheFolder, [alive, done, error](const std::string& cacheError) {
            if (alive.expired()) return;
            if (!cacheError.empty()) Log::Warning("The download cache is not used: " + cacheError);
            if (done) done(error);
        });
    });
}

std::string ContentDelivery::OpenEmbeddedNow() {
    AssetCollection::Opened opened = AssetCollection::Open(m_settings.embeddedRoot);
    if (opened.collection) m_assets.SetCollection(std::move(opened.collection));
    return opened.error;
}

void ContentDelivery::SetRemoteAddress(std::string bucketId, std::string badge) {
    // Refuses the whole change, so bucket and badge stay a matching pair.
    if (m_downloader && m_downloader->Busy()) {
        Log::Warning("The remote content address cannot change while a download runs; kept as it was");
        return;
    }
    m_settings.remote.bucketId = std::move(bucketId);
    m_settings.remote.badge = std::move(badge);
    // The next call of Downloader makes one with the new address; until then DownloadProgress
    // reports an empty Progress.
    m_downloader.reset();
}

ContentDownloader& ContentDelivery::Downloader() {
    // The client comes first because the downloader is built on a reference to it. A hook set
    // before the client existed waits in m_hook and is installed here, ahead of any request.
    if (!m_client) {
        m_client = std::make_unique<HttpClient>(m_settings.remote.ClientSettings());
        m_client->SetRequestHook(m_hook);
    }
    if (!m_downloader)
        m_downloader = std::make_unique<ContentDownloader>(m_runtime, *m_client, m_settings.remote, m_settings.cacheFolder);
    return *m_downloader;
}

void ContentDelivery::SetRequestHook(HttpClient::RequestHook hook) {
    m_hook = std::move(hook);
    if (m_client) m_client->SetRequestHook(m_hook);
}

// Calls `then` whether or not the catalogue could be opened.
void ContentDelivery::ReopenRemote(std::function<void()> then) {
    std::weak_ptr<bool> alive = m_alive;
    m_assets.OpenCollectionAsync(m_settings.cacheFolder, [alive, then = std::move(then)](const std::string&) {
        // A failure is logged by the asset system; the collection before stays in use.
        if (!alive.expired()) then();
    });
}

bool ContentDelivery::DownloadSize(std::string label, std::function<void(const DownloadSizeResult&)> done) {
    ContentDownloader& downloader = Downloader();
    std::weak_ptr<bool> alive = m_alive;
    // The label is copied, not moved, because the callback may need it for a second step.
    const bool started = downloader.MeasureLabel(label, [this, alive, label, done](const ContentDownloader::Result& measured) {
        if (alive.expired()) return;
        DownloadSizeResult result{measured.succeeded ? measured.bytesToFetch : 0, measured.error};
        // With 5000 bytes missing the caller gets 5000 at once and the cache is left alone; only a
        // successful measure of 0 goes on.
        if (!measured.succeeded || measured.bytesToFetch > 0) {
            if (done) done(result);
            return;
        }
        // Nothing is missing: a download now only brings the cached catalogue up to date.
        const bool saving = m_downloader->DownloadLabel(label, [this, alive, done, result](const ContentDownloader::Result& saved) {
            if (alive.expired()) return;
            if (!saved.succeeded) {
                if (done) done(DownloadSizeResult{saved.bytesToFetch, saved.error});
                return;
            }
            ReopenRemote([done, result] {
                if (done) done(result);
            });
        });
        // If the downloader refuses to start, its callback will not come, so the measured answer
        // is given here.
        if (!saving && done) done(result);
    });
    return started;
}

bool ContentDelivery::DownloadLabel(std::string label, std::function<void(const ContentDownloader::Result&)> done) {
    std::weak_ptr<bool> alive = m_alive;
    return Downloader().DownloadLabel(std::move(label), [this, alive, done](const ContentDownloader::Result& result) {
        if (alive.expired()) return;
        // After a failure the remote collection in use stays as it was.
        if (!result.succeeded) {
            if (done) done(result);
            return;
        }
        ReopenRemote([done, result] {
            if (done) done(result);
        });
    });
}

ContentDownloader::Progress ContentDelivery::DownloadProgress() const {
    return m_downloader ? m_downloader->CurrentProgress() : ContentDownloader::Progress{};
}

}  // namespace quodra
