// A content load a screen starts on a tap: the loading spinner shows while it runs; an
// answer that comes once the screen has moved on gives the content back and does nothing
// else; a failure writes the screen's error line with the reason, and `failed` (if any)
// lets the screen take taps again. Main thread only.
#pragma once

#include "content/ContentError.h"
#include "content/ContentRef.h"
#include "content/DataProvider.h"
#include "content/RuntimeAsset.h"
#include "platform/core/Log.h"
#include "startup/Broadcaster.h"

#include <functional>
#include <memory>
#include <string>

namespace quodra {

class ScreenContentLoad {
public:
    template <class T>
    using Loaded = std::function<void(std::shared_ptr<const RuntimeAsset<T>>)>;

    // False when there is no data provider (nothing starts).
    template <class T>
    static bool Start(const ContentRef<T>& ref, std::function<bool()> stillWanted, std::string failureLine,
                      Loaded<T> loaded, std::function<void()> failed = {}) {
        DataProvider* provider = DataProvider::Instance();
        if (!provider) return false;
        Broadcaster::RequestToggleLoader(true);
        provider->LoadAsset<T>(ref, [ref, stillWanted = std::move(stillWanted), failureLine = std::move(failureLine),
                                     loaded = std::move(loaded), failed = std::move(failed)](
                                        std::shared_ptr<const RuntimeAsset<T>> content, std::exception_ptr error) {
            Broadcaster::RequestToggleLoader(false);
            if (!stillWanted || !stillWanted()) {
                if (!error)
                    if (DataProvider* p = DataProvider::Instance()) p->ReleaseAsset(ref);
                return;
            }
            if (error) {
                Log::Error(failureLine + ExceptionMessage(error));
                if (failed) failed();
                return;
            }
            if (loaded) loaded(std::move(content));
        });
        return true;
    }
};

}  // namespace quodra
