/*
 * Bakes units on several threads and reuses results kept on disk while a unit's key still matches.
 * Bake computes the key, asks Load for a kept result and, on a miss, bakes the unit and hands it
 * to Store. A unit's folder holds numbered blobs and a JSON stamp that gives the unit, its key and
 * each blob's SHA-256; without a matching stamp the folder counts as a miss. Units run in no fixed
 * order, so none may rely on another's result.
 */
#include "BakeCache.h"

#include "BakeError.h"
#include "BakeFiles.h"
#include "platform/assets/Sha256.h"
#include "platform/core/WholeFile.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace quodra::bake {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStampFile = "stamp.json";

}  // namespace

BakeCache::BakeCache(std::filesystem::path folder) : m_folder(std::move(folder)) {}

void BakeCache::Bake(std::vector<BakeUnit>& units, int threads) const {
    // Each index goes to exactly one worker, so a worker fills in its unit without a lock.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < units.size(); i = next++) {
            BakeUnit& unit = units[i];
            try {
                const std::string key = unit.key();
                if (std::optional<BakedUnit> kept = Load(unit.id, key)) {
                    unit.result = std::move(*kept);
                    continue;
                }
                unit.result = unit.bake();
                // Set before Store, so a unit whose Store throws has both baked and failure set;
                // failure is what tells success.
                unit.baked = true;
                Store(unit.id, key, unit.result);
            } catch (const BakeError& error) {
                // BakeError is itself a std::exception, so it must be caught first; its text
                // already names the file and element.
                unit.error = error.what();
                unit.failure = std::current_exception();
            } catch (const std::exception& error) {
                unit.error = unit.id + ": bake: " + error.what();  // a library failed, not a source
                unit.failure = std::current_exception();
            }
        }
    };
    // At least one worker and no more than there are units: 8 threads for 3 units give 3, two in
    // the pool and the calling thread.
    const std::size_t count = std::min<std::size_t>(static_cast<std::size_t>(std::max(1, threads)), units.size());
    std::vector<std::thread> pool;
    for (std::size_t t = 1; t < count; ++t) pool.emplace_back(work);
    work();
    for (std::thread& thread : pool) thread.join();
}

fs::path BakeCache::UnitFolder(const std::string& unit) const {
    std::string name = unit;
    // "farm/cow" becomes "farm-cow". Different ids can map to one name, which is why Load also
    // compares the id in the stamp.
    for (char& c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'))
            c = '-';
    return m_folder / name;
}

std::optional<BakedUnit> BakeCache::Load(const std::string& unit, const std::string& key) const {
    const fs::path folder = UnitFolder(unit);
    const std::optional<std::vector<std::uint8_t>> text = WholeFile::ReadBytes(folder / kStampFile);
    if (!text) return std::nullopt;
    // With exceptions off, malformed text gives a discarded value, which fails the is_object test
    // below.
    const nlohmann::json stamp = nlohmann::json::parse(text->begin(), text->end(), nullptr, false);
    try {
        if (!stamp.is_object() || stamp.value("unit", "") != unit || stamp.value("key", "") != key) return std::nullopt;
        BakedUnit baked;
        baked.data = stamp.at("data");
        for (const nlohmann::json& entry : stamp.at("assets")) {
            BakedAsset asset{entry.at("guid"), entry.at("type"), entry.at("name"), entry.at("labels"), {}};
            for (const nlohmann::json& file : entry.at("files")) {
                std::optional<std::vector<std::uint8_t>> bytes = WholeFile::ReadBytes(folder / file.at("blob").get<std::string>());
                // One missing or altered blob rejects the whole unit, so a caller gets all of its
                // files or nothing.
                if (!bytes || Sha256::Of(*bytes) != file.at("sha256").get<std::string>()) return std::nullopt;
                asset.files.push_back({file.at("path"), std::move(*bytes)});
            }
            baked.assets.push_back(std::move(asset));
        }
        return baked;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;  // a stamp of another baker version: bake again
    }
}

void BakeCache::Store(const std::string& unit, const std::string& key, const BakedUnit& baked) const {
    const fs::path folder = UnitFolder(unit);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw BakeError(folder, "stamps", "the folder cannot be made: " + ec.message());
    // The old stamp goes before any blob is replaced, so it cannot vouch for a mix of old and new
    // blobs.
    fs::remove(folder / kStampFile, ec);
    nlohmann::json assets = nlohmann::json::array();
    int blob = 0;
    for (const BakedAsset& asset : baked.assets) {
        nlohmann::json files = nlohmann::json::array();
        for (const BakedFile& file : asset.files) {
            // Numbering runs on across assets: two files, then one, give 0.bin, 1.bin and 2.bin.
            const std::string name = std::to_string(blob++) + ".bin";
            BakeFiles::WriteIfChanged(folder / name, file.bytes, "stamp");
            files.push_back({{"path", file.path}, {"blob", name}, {"sha256", Sha256::Of(file.bytes)}});
        }
        assets.push_back({{"guid", asset.guid}, {"type", asset.type}, {"name", asset.name}, {"labels", asset.labels},
                          {"files", files}});
    }
    // Written last: a bake stopped half-way leaves no stamp, so the unit is baked again.
    const std::string text =
        nlohmann::json{{"unit", unit}, {"key", key}, {"data", baked.data}, {"assets", assets}}.dump(1);
    BakeFiles::WriteIfChanged(folder / kStampFile, text, "stamp");
}

void BakeCache::Prune(const std::set<std::string>& units) const {
    std::set<fs::path> keep;
    for (const std::string& unit : units) keep.insert(UnitFolder(unit));
    std::error_code ec;
    std::vector<fs::path> gone;
    // Paths are collected first and removed afterwards, so the folder does not change while it is
    // being walked. A folder that cannot be opened yields no entries.
    for (const fs::directory_entry& entry : fs::directory_iterator(m_folder, ec))
        if (!keep.contains(entry.path())) gone.push_back(entry.path());
    for (const fs::path& folder : gone) fs::remove_all(folder, ec);
}

}  // namespace quodra::bake
