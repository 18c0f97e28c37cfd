/*
 * Turns asynchronous content work into plain calls for tests: the constructor installs the
 * delivery, steps frames until its opening has answered, and builds the loader on the delivery's
 * assets afterwards.
 */
#include "ContentLoadRig.h"

#include "platform/assets/AssetSystem.h"

namespace quodra::bake::testing {

ContentLoadRig::ContentLoadRig(const std::filesystem::path& embedded, const std::filesystem::path& cache) {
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

// The condition is tested before each step, so one already met costs no frame, and once more after
// the last of the 20000, which may have met it.
bool ContentLoadRig::RunUntil(const std::function<bool()>& condition) {
    for (int frame = 0; frame < 20000; ++frame) {
        if (condition()) return true;
        // What the workers finish is delivered in the next frame.
        if (AssetSystem* assets = m_runtime->Find<AssetSystem>()) assets->WaitUntilIdle();
        m_runtime.Step();
    }
    return condition();
}

}  // namespace quodra::bake::testing
