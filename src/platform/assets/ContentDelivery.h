// The game's content assets as one facility: the embedded collection shipped with the
// game, the remote collection kept in the download cache, loads by GUID (through the
// asset system), the download size and the download of a label, and the one hook that
// sees every web request.
//
// The remote collection in use is always the cache's own catalogue.json: it is opened at
// start (so content downloaded earlier plays offline) and opened again after each
// download that completes, and when a size query finds nothing missing (the cached
// catalogue is then brought up to date, which fetches no file).
//
// A module of its Runtime, installed by the application (tests install their own); it
// installs the asset system it works through, unless there is one, and needs it for its
// whole life. Everything runs on the main thread and every callback comes in a later frame.
#pragma once

#include "platform/assets/AssetSystem.h"
#include "platform/assets/ContentDownloader.h"
#include "platform/assets/HttpClient.h"
#include "platform/assets/RemoteContentConfig.h"
#include "platform/core/Runtime.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quodra {

struct ContentDeliverySettings {
    std::filesystem::path embeddedRoot;  // folder of the embedded catalogue.json
    std::filesystem::path cacheFolder;   // the download cache (the remote collection)
    RemoteContentConfig remote;          // address, time-outs and retries
    AssetSystemSettings assets;
};

class ContentDelivery {
public:
    using Done = std::function<void(const std::string& error)>;  // empty on success

    ContentDelivery(Runtime& runtime, ContentDeliverySettings settings);
    ~ContentDelivery();
    ContentDelivery(const ContentDelivery&) = delete;
    ContentDelivery& operator=(const ContentDelivery&) = delete;

    // Opens the embedded collection and, when the cache holds one, the remote one. `done`
    // reports the embedded collection's error (a cache that cannot be opened only warns).
    void Initialize(Done done);
    // Opens the embedded collection alone, at once on the main thread, for what the first
    // frames need before Initialize (the splash's theme list). Empty on success, else the
    // reason (logged). Initialize opens it again; loads done keep their objects.
    std::string OpenEmbeddedNow();

    // The remote collection's folder is <base>/<bucket>/<badge>/; the data provider picks
    // the bucket and the badge. Takes effect for the next request.
    void SetRemoteAddress(std::string bucketId, std::string badge);
    const RemoteContentConfig& Remote() const { return m_settings.remote; }

    AssetSystem& Assets() { return m_assets; }

    // Bytes of the label's files not yet valid in the cache, measured against the remote
    // catalogue as the server has it now. A query that cannot reach the catalogue answers
    // 0 with the reason in `error`. False (and no callback) while a download or query runs.
    bool DownloadSize(std::string label, std::function<void(const DownloadSizeResult& result)> done);
    // Fetches the label into the cache; on success the remote collection is opened again
    // before `done` is called. False (and no callback) while a download or query runs.
    bool DownloadLabel(std::string label, std::function<void(const ContentDownloader::Result& result)> done);
    bool Busy() const { return m_downloader && m_downloader->Busy(); }
    ContentDownloader::Progress DownloadProgress() const;

    // The one hook that sees every web request before it is sent; empty removes it.
    void SetRequestHook(HttpClient::RequestHook hook);
    const HttpClient::RequestHook& RequestHook() const { return m_hook; }

private:

    ContentDownloader& Downloader();
    void ReopenRemote(std::function<void()> then);

    Runtime& m_runtime;
    ContentDeliverySettings m_settings;
    AssetSystem& m_assets;
    HttpClient::RequestHook m_hook;
    std::unique_ptr<HttpClient> m_client;
    std::unique_ptr<ContentDownloader> m_downloader;  // made again when the address changes
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quodra
