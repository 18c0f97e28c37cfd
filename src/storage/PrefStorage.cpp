/*
 * Maps typed keys onto entries of the preference store. Reads compose the stored name, ask Stored
 * for a value of the expected type and fall back to the key's default. Writes compose the name
 * first, so a missing identifier throws before the store is touched, then set the value and save.
 * The header's record templates come through ReadText and WriteText.
 */
#include "storage/PrefStorage.h"

#include "platform/core/Log.h"

#include <stdexcept>
#include <variant>

namespace quodra {

std::string PrefStorage::ComposeKey(const std::string& baseName, bool needsStorageId,
                                    const IStorageIdentifier* storageId) {
    if (!needsStorageId) return baseName;
    if (!storageId) throw std::invalid_argument("[Quodra.Storage] Key '" + baseName + "' need storage identifier.");
    return baseName + "." + storageId->Identifier();
}

void PrefStorage::ThrowWrongAccessor(std::string_view typeName, const std::string& storedKey) {
    throw NotSupportedError("[Quodra.Storage] Use appropriate getter/setter methods for type " +
                            std::string(typeName) + " (key: " + storedKey + ")");
}

// T must be an alternative of PreferenceStore::Value, or std::get_if does not compile.
template <class T>
std::optional<T> PrefStorage::Stored(const std::string& storedKey) {
    const std::optional<PreferenceStore::Value> stored = PlayerPrefs::Store().Get(storedKey);
    if (!stored) return std::nullopt;
    // The match is exact, with no conversion: an int 3 under a float key gives the default, not
    // 3.0.
    if (const T* value = std::get_if<T>(&*stored)) return *value;
    // Not silently 0 or false: a music switch holding text would turn the music off.
    Log::Warning("[Quodra.Storage] Key '" + storedKey + "' holds " + std::string(PreferenceStore::KindOf(*stored)) +
                 ", not " + std::string(PreferenceStore::KindOf(PreferenceStore::Value(T{}))) +
                 ": read as its default");
    return std::nullopt;
}

int PrefStorage::GetInt(const PrefStorageKey<int>& key, const IStorageIdentifier* storageId) {
    return Stored<int>(StoredKey(key, storageId)).value_or(key.DefaultValue());
}

PrefStorage::OptionalString PrefStorage::GetString(const PrefStorageKey<OptionalString>& key,
                                                   const IStorageIdentifier* storageId) {
    // Asks for std::string, the form the store holds. A stored empty text counts as present and is
    // returned instead of the default.
    if (std::optional<std::string> text = Stored<std::string>(StoredKey(key, storageId))) return text;
    return key.DefaultValue();
}

float PrefStorage::GetFloat(const PrefStorageKey<float>& key, const IStorageIdentifier* storageId) {
    return Stored<float>(StoredKey(key, storageId)).value_or(key.DefaultValue());
}

bool PrefStorage::GetBool(const PrefStorageKey<bool>& key, const IStorageIdentifier* storageId) {
    // Read as int because SetBool writes 1 or 0. A stored 2 gives false even when the default is
    // true; the default serves only a missing or non-int value.
    const std::optional<int> stored = Stored<int>(StoredKey(key, storageId));
    return stored ? *stored == 1 : key.DefaultValue();
}

void PrefStorage::SetInt(const PrefStorageKey<int>& key, int value, const IStorageIdentifier* storageId) {
    PlayerPrefs::SetInt(StoredKey(key, storageId), value);
    PlayerPrefs::Save();
}

void PrefStorage::SetString(const PrefStorageKey<OptionalString>& key, std::string value,
                            const IStorageIdentifier* storageId) {
    WriteText(StoredKey(key, storageId), std::move(value));
}

void PrefStorage::SetFloat(const PrefStorageKey<float>& key, float value, const IStorageIdentifier* storageId) {
    PlayerPrefs::SetFloat(StoredKey(key, storageId), value);
    PlayerPrefs::Save();
}

void PrefStorage::SetBool(const PrefStorageKey<bool>& key, bool value, const IStorageIdentifier* storageId) {
    PlayerPrefs::SetInt(StoredKey(key, storageId), value ? 1 : 0);
    PlayerPrefs::Save();
}

// Absent and empty look alike here, so GetObject answers both with the key's default.
std::string PrefStorage::ReadText(const std::string& storedKey) { return PlayerPrefs::GetString(storedKey, ""); }

void PrefStorage::WriteText(const std::string& storedKey, std::string text) {
    PlayerPrefs::SetString(storedKey, std::move(text));
    PlayerPrefs::Save();
}

// Later reads give the default, whereas a string key set to "" still reads as present.
void PrefStorage::DeleteStored(const std::string& storedKey) {
    PlayerPrefs::DeleteKey(storedKey);
    PlayerPrefs::Save();
}

}  // namespace quodra
