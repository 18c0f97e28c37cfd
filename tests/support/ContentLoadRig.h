// Opens baked collections as the game does (the content facility on a test runtime of its
// own, the remote one from a download cache, nothing reachable online) and loads content
// assets through the game's own loader, each to its answer. Header-only: the suites that
// use it link the content and asset libraries.
#pragma once

#include "content/ContentError.h"
#include "content/ContentLoader.h"
#include "platform/assets/AssetSystem.h"
#include "platform/assets/ContentDelivery.h"
#include "support/TestRuntime.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace quodra::testing {

template <class T>
struct Loaded {
    std::shared_ptr<const T> object;
    std::string error;
};

class ContentLoadRig {
public:
    // The embedded collection's folder, and a folder holding the remote collection as
    // the download cache keeps it (one that does not exist: none).
    ContentLoadRig(const std::filesystem::path& embedded, const std::filesystem::path& cache) {
        ContentDeliverySettings settings;
        settings.embeddedRoot = embedded;
        settings.cacheFolder = cache;
        settings.remote.baseUrl = "http://127.0.0.1:9";  // nothing listens: every load comes from the disk
        settings.remote.retryCount = 0;
        m_delivery = &m_runtime->Install<ContentDelivery>(std::move(settings));
        bool opened = false;
        m_delivery->Initialize([&](const std::string& error) {
            m_openError = error;
            opened = true;
        });
        if (!RunUntil([&] { return opened; })) m_openError = "the collections never opened";
        m_loader = std::make_unique<ContentLoader>(m_delivery->Assets());
    }

    const std::string& OpenError() const { return m_openError; }
    ContentDelivery& Delivery() { return *m_delivery; }
    ContentLoader& Loader() { return *m_loader; }

    template <class T>
    Loaded<T> Load(const std::string& guid) {
        Loaded<T> answer;
        bool answered = false;
        m_loader->Load<T>(ContentRef<T>(guid), [&](std::shared_ptr<const T> object, std::exception_ptr error) {
            answer.object = std::move(object);
            answer.error = ExceptionMessage(error);
            answered = true;
        });
        if (!RunUntil([&] { return answered; })) answer.error = "the load of " + guid + " never answered";
        return answer;
    }

    // Frames until the condition holds (at most 20,000); what the workers finish is
    // delivered in the frame after they finish it.
    bool RunUntil(const std::function<bool()>& condition) {
        for (int frame = 0; frame < 20000; ++frame) {
            if (condition()) return true;
            if (AssetSystem* assets = m_runtime->Find<AssetSystem>()) assets->WaitUntilIdle();
            m_runtime.Step();
        }
        return condition();
    }

private:
    TestRuntime m_runtime;
    ContentDelivery* m_delivery = nullptr;
    std::unique_ptr<ContentLoader> m_loader;
    std::string m_openError;
};

}  // namespace quodra::testing
