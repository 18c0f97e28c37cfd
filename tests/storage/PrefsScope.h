// Gives one test its own preference store (in memory, or a file in a fresh folder) and
// leaves an empty one in memory behind. OnDisk reads the file as a new run would, so it
// sees only what was committed.
#pragma once

#include "platform/prefs/PreferenceStore.h"
#include "support/TempDir.h"

#include <filesystem>
#include <optional>
#include <string>

namespace quodra::testing {

class PrefsScope {
public:
    enum class Kind { Memory, File };

    explicit PrefsScope(Kind kind = Kind::Memory) {
        PlayerPrefs::Install(kind == Kind::File ? PreferenceStore::Open(File()) : PreferenceStore::InMemory());
    }
    ~PrefsScope() { PlayerPrefs::Install(PreferenceStore::InMemory()); }
    PrefsScope(const PrefsScope&) = delete;
    PrefsScope& operator=(const PrefsScope&) = delete;

    std::filesystem::path File() const { return m_dir.Path() / "prefs.sqlite"; }
    std::optional<PreferenceStore::Value> OnDisk(const std::string& key) const {
        return PreferenceStore::Open(File())->Get(key);
    }

private:
    TempDir m_dir;
};

}  // namespace quodra::testing
