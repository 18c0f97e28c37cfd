// A copyable reference to one loadable content asset: the GUID under which the
// catalogue lists it. Two references are equal when they name the same asset.
#pragma once

#include <cctype>
#include <string>
#include <utility>

namespace quodra {

template <class T>
class ContentRef {
public:
    ContentRef() = default;
    // GUIDs compare without regard to case, as the catalogue does.
    explicit ContentRef(std::string guid) : m_guid(std::move(guid)) {
        for (char& c : m_guid) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }

    const std::string& AssetGUID() const { return m_guid; }
    bool Empty() const { return m_guid.empty(); }

    bool operator==(const ContentRef&) const = default;
    auto operator<=>(const ContentRef&) const = default;

private:
    std::string m_guid;
};

}  // namespace quodra
