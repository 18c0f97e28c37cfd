// A loaded content asset together with the reference it was loaded through; the holder
// gives the content back by handing AssetReference() to the data provider. Made only by
// the data provider. The asset is null in the provider's answer for a reference whose
// load had failed.
#pragma once

#include "content/ContentRef.h"

#include <memory>

namespace quodra {

template <class T>
class RuntimeAsset {
public:
    RuntimeAsset(std::shared_ptr<const T> asset, ContentRef<T> assetReference)
        : m_asset(std::move(asset)), m_assetReference(std::move(assetReference)) {}

    const std::shared_ptr<const T>& Asset() const { return m_asset; }
    const ContentRef<T>& AssetReference() const { return m_assetReference; }

private:
    std::shared_ptr<const T> m_asset;
    ContentRef<T> m_assetReference;
};

}  // namespace quodra
