// Loads content data assets of the content model through the asset system: the JSON
// document (parsed on a worker, its catalogue type checked), then every picture it
// names, in parallel, then the typed object, checked. A load answers once, in a later
// frame, with the object or with a ContentError naming the asset and the reason.
//
// Each load holds the document and its pictures in the asset system until Release is
// called with the same GUID, whatever the outcome, so a load and a release always pair.
#pragma once

#include "content/ContentError.h"
#include "content/ContentReader.h"
#include "content/ContentRef.h"

#include <nlohmann/json_fwd.hpp>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class AssetSystem;

class ContentLoader {
public:
    using Build = std::function<std::shared_ptr<const void>(const nlohmann::json& document, ContentReader& reader)>;
    using Answer = std::function<void(std::shared_ptr<const void> object, std::exception_ptr error)>;

    explicit ContentLoader(AssetSystem& assets);
    ~ContentLoader();
    ContentLoader(const ContentLoader&) = delete;
    ContentLoader& operator=(const ContentLoader&) = delete;

    // T has kType (its catalogue type) and a static Read(document, reader).
    template <class T>
    void Load(const ContentRef<T>& ref, std::function<void(std::shared_ptr<const T>, std::exception_ptr)> answer) {
        LoadErased(ref.AssetGUID(), T::kType,
                   [](const nlohmann::json& document, ContentReader& reader) -> std::shared_ptr<const void> {
                       return T::Read(document, reader);
                   },
                   [answer = std::move(answer)](std::shared_ptr<const void> object, std::exception_ptr error) {
                       if (answer) answer(std::static_pointer_cast<const T>(object), error);
                   });
    }

    // Gives back what one load holds. False when no load of the GUID is held.
    bool Release(std::string_view guid);

    // A small data asset that names its pictures without loading them (a theme list, the
    // screens' pictures), read at once on the main thread: for what the first frames need.
    // Null, with the reason in `error`, when it cannot be read or is refused.
    template <class T>
    static std::shared_ptr<const T> ReadNow(AssetSystem& assets, std::string_view guid, std::string& error) {
        std::shared_ptr<const void> object = ReadNowErased(
            assets, guid,
            [](const nlohmann::json& document, ContentReader& reader) -> std::shared_ptr<const void> {
                return T::Read(document, reader);
            },
            error);
        return std::static_pointer_cast<const T>(object);
    }

private:
    struct Pending;

    void LoadErased(const std::string& guid, std::string_view type, Build build, Answer answer);
    static std::shared_ptr<const void> ReadNowErased(AssetSystem& assets, std::string_view guid, const Build& build,
                                                     std::string& error);
    void OnDocument(const std::shared_ptr<Pending>& pending);
    void OnPictures(const std::shared_ptr<Pending>& pending);

    AssetSystem& m_assets;
    // Per content GUID, one entry per load not yet released: the pictures it holds.
    std::map<std::string, std::vector<std::shared_ptr<Pending>>, std::less<>> m_held;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quodra
