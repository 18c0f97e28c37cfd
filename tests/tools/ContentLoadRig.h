// Opens baked collections as the game does (the content facility on a test runtime,
// the remote one from a download cache) and loads content assets through the game's own
// loader, each to its answer.
#pragma once

#include "content/ContentLoader.h"
#include "platform/assets/ContentDelivery.h"
#include "support/TestRuntime.h"

#include <filesystem>
#include <memory>
#include <string>

namespace quodra::bake::testing {

template <class T>
struct Loaded {
    std::shared_ptr<const T> object;
    std::string error;
};

class ContentLoadRig {
public:
    // The embedded collection's folder, and a folder holding the remote collection as
    // the download cache keeps it (empty: none).
    ContentLoadRig(const std::filesystem::path& embedded, const std::filesystem::path& cache);

    const std::string& OpenError() const { return m_openError; }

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

private:
    bool RunUntil(const std::function<bool()>& condition);

    ::quodra::testing::TestRuntime m_runtime;
    ContentDelivery* m_delivery = nullptr;
    std::unique_ptr<ContentLoader> m_loader;
    std::string m_openError;
};

}  // namespace quodra::bake::testing
