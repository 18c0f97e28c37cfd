/*
 * Keeps one process-wide preference store, falling back to an in-memory one when none is
 * installed.
 */
#include "platform/prefs/PreferenceStore.h"

namespace quodra {
namespace {

std::unique_ptr<PreferenceStore>& Installed() {
    static std::unique_ptr<PreferenceStore> store;
    return store;
}

}  // namespace

// The previous store is destroyed here without saving, ending references Store() returned.
void PlayerPrefs::Install(std::unique_ptr<PreferenceStore> store) { Installed() = std::move(store); }

PreferenceStore& PlayerPrefs::Store() {
    std::unique_ptr<PreferenceStore>& store = Installed();
    if (!store) store = PreferenceStore::InMemory();
    return *store;
}

}  // namespace quodra
