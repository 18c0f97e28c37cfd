// The names the content baker (tools/baker) writes and the game looks up: the GUIDs of
// the two world collections' data assets and the label every downloadable asset
// carries. Header-only and without dependencies, so the baker shares it with the game.
#pragma once

#include <string_view>

namespace quodra {

struct ContentIds {
    // The WorldCollection of the collection shipped with the game.
    static constexpr std::string_view kEmbeddedWorlds = "0c8f5d2a-6b1e-4f37-9a4c-2e7d1b9f3a60";
    // The WorldCollection of the remote collection, fetched into the download cache.
    static constexpr std::string_view kRemoteWorlds = "5e2b7c91-0d4f-4a68-b3e5-8f1c6a2d9e47";
    // Carried by every remote asset: what the data provider downloads before it loads
    // the remote collection.
    static constexpr std::string_view kPreloadLabel = "preload";
};

}  // namespace quodra
