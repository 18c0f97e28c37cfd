// The verified files of one asset, read off the main thread and handed to the loader
// that makes the asset's object (a texture, a JSON document, ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quodra {

struct AssetFileData {
    std::string path;                 // as the catalogue lists it
    std::vector<std::uint8_t> bytes;  // size and SHA-256 checked
};

struct AssetData {
    std::string guid;
    std::string type;
    std::string name;
    std::string collection;            // "remote" or "embedded": where the files came from
    std::vector<AssetFileData> files;  // in catalogue order
};

}  // namespace quodra
