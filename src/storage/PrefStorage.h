// The typed layer over the preference store: reads and writes through PrefStorageKey,
// composes the stored key name, and keeps records as compact JSON text. Every write is
// committed to disk at once.
//
// Stored forms: int, float and string as themselves; bool as the integer 1 or 0 (only 1
// reads as true); a record (a key of std::shared_ptr<Record>) as JSON text, through two
// functions of the record found by argument-dependent lookup:
//   std::string ToJson(const Record&);
//   void FromJson(std::string_view text, Record&);  // throws when the text is not a Record
//
// Errors (programming errors, nothing is read or written): std::invalid_argument for a
// key that needs a storage identifier used without one; NotSupportedError for the record
// accessors used with a plain type. A stored text that is not valid JSON for the record
// throws the parser's error to the caller.
#pragma once

#include "platform/prefs/PreferenceStore.h"
#include "storage/IStorageIdentifier.h"
#include "storage/NotSupportedError.h"
#include "storage/PrefStorageKey.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace quodra {

class PrefStorage {
public:
    using OptionalString = std::optional<std::string>;

    // Reads return the key's default when nothing is stored, or (with a warning) a value
    // of another type, such as text under a number key; they never write.
    static int GetInt(const PrefStorageKey<int>& key, const IStorageIdentifier* storageId = nullptr);
    static OptionalString GetString(const PrefStorageKey<OptionalString>& key,
                                    const IStorageIdentifier* storageId = nullptr);
    static float GetFloat(const PrefStorageKey<float>& key, const IStorageIdentifier* storageId = nullptr);
    static bool GetBool(const PrefStorageKey<bool>& key, const IStorageIdentifier* storageId = nullptr);

    static void SetInt(const PrefStorageKey<int>& key, int value, const IStorageIdentifier* storageId = nullptr);
    static void SetString(const PrefStorageKey<OptionalString>& key, std::string value,
                          const IStorageIdentifier* storageId = nullptr);
    static void SetFloat(const PrefStorageKey<float>& key, float value, const IStorageIdentifier* storageId = nullptr);
    static void SetBool(const PrefStorageKey<bool>& key, bool value, const IStorageIdentifier* storageId = nullptr);

    // The record stored under the key, parsed anew; the key's own default object (not a
    // copy) when nothing or an empty text is stored.
    template <class T>
    static T GetObject(const PrefStorageKey<T>& key, const IStorageIdentifier* storageId = nullptr);
    // Stores the record as JSON text; a null record is stored as an empty text.
    template <class T>
    static void SetObject(const PrefStorageKey<T>& key, const T& value, const IStorageIdentifier* storageId = nullptr);

    template <class T>
    static void Delete(const PrefStorageKey<T>& key, const IStorageIdentifier* storageId = nullptr) {
        DeleteStored(StoredKey(key, storageId));
    }

    // The name the key is stored under: its base name, or "<base>.<identifier>" for a key
    // that needs a storage identifier (an identifier given to any other key is ignored).
    template <class T>
    static std::string StoredKey(const PrefStorageKey<T>& key, const IStorageIdentifier* storageId) {
        return ComposeKey(key.Key(), key.NeedsStorageId(), storageId);
    }

private:
    template <class T>
    struct RecordOf {
        static constexpr bool isRecord = false;
    };
    template <class R>
    struct RecordOf<std::shared_ptr<R>> {
        static constexpr bool isRecord = true;
        using Type = R;
    };

    template <class T>
    static constexpr std::string_view PlainTypeName() {
        if constexpr (std::is_same_v<T, int>) return "Int32";
        else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, OptionalString>) return "String";
        else if constexpr (std::is_same_v<T, float>) return "Single";
        else if constexpr (std::is_same_v<T, bool>) return "Boolean";
        else return {};
    }

    // The value under the stored key when it has type T; nothing when absent, and nothing
    // with a warning when it holds a value of another type.
    template <class T>
    static std::optional<T> Stored(const std::string& storedKey);
    static std::string ComposeKey(const std::string& baseName, bool needsStorageId,
                                  const IStorageIdentifier* storageId);
    [[noreturn]] static void ThrowWrongAccessor(std::string_view typeName, const std::string& storedKey);
    static std::string ReadText(const std::string& storedKey);  // empty when none
    static void WriteText(const std::string& storedKey, std::string text);
    static void DeleteStored(const std::string& storedKey);
};

template <class T>
T PrefStorage::GetObject(const PrefStorageKey<T>& key, const IStorageIdentifier* storageId) {
    const std::string storedKey = StoredKey(key, storageId);
    if constexpr (!PlainTypeName<T>().empty()) {
        ThrowWrongAccessor(PlainTypeName<T>(), storedKey);
    } else {
        static_assert(RecordOf<T>::isRecord, "records are kept through keys of std::shared_ptr<Record>");
        using Record = typename RecordOf<T>::Type;
        const std::string text = ReadText(storedKey);
        if (text.empty()) return key.DefaultValue();
        auto record = std::make_shared<Record>();
        FromJson(std::string_view(text), *record);
        return record;
    }
}

template <class T>
void PrefStorage::SetObject(const PrefStorageKey<T>& key, const T& value, const IStorageIdentifier* storageId) {
    const std::string storedKey = StoredKey(key, storageId);
    if constexpr (!PlainTypeName<T>().empty()) {
        ThrowWrongAccessor(PlainTypeName<T>(), storedKey);
    } else {
        static_assert(RecordOf<T>::isRecord, "records are kept through keys of std::shared_ptr<Record>");
        if (!value) {
            WriteText(storedKey, "");
            return;
        }
        WriteText(storedKey, ToJson(*value));
    }
}

}  // namespace quodra
