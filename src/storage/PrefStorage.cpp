#include "storage/PrefStorage.h"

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

int PrefStorage::GetInt(const PrefStorageKey<int>& key, const IStorageIdentifier* storageId) {
    return PlayerPrefs::GetInt(StoredKey(key, storageId), key.DefaultValue());
}

PrefStorage::OptionalString PrefStorage::GetString(const PrefStorageKey<OptionalString>& key,
                                                   const IStorageIdentifier* storageId) {
    const std::optional<PreferenceStore::Value> stored = PlayerPrefs::Store().Get(StoredKey(key, storageId));
    if (stored)
        if (const std::string* text = std::get_if<std::string>(&*stored)) return *text;
    return key.DefaultValue();
}

float PrefStorage::GetFloat(const PrefStorageKey<float>& key, const IStorageIdentifier* storageId) {
    return PlayerPrefs::GetFloat(StoredKey(key, storageId), key.DefaultValue());
}

bool PrefStorage::GetBool(const PrefStorageKey<bool>& key, const IStorageIdentifier* storageId) {
    const std::string storedKey = StoredKey(key, storageId);
    if (!PlayerPrefs::HasKey(storedKey)) return key.DefaultValue();
    return PlayerPrefs::GetInt(storedKey, 0) == 1;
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

std::string PrefStorage::ReadText(const std::string& storedKey) { return PlayerPrefs::GetString(storedKey, ""); }

void PrefStorage::WriteText(const std::string& storedKey, std::string text) {
    PlayerPrefs::SetString(storedKey, std::move(text));
    PlayerPrefs::Save();
}

void PrefStorage::DeleteStored(const std::string& storedKey) {
    PlayerPrefs::DeleteKey(storedKey);
    PlayerPrefs::Save();
}

}  // namespace quodra
