// A typed key of the preference store: the stored name, the value read when nothing is
// stored, and whether each access must name a storage identifier (the stored name is
// then "<Key>.<Identifier>"). Immutable.
//
// T is the value as callers see it: int, float, bool, std::optional<std::string> (a
// string that may be absent) or std::shared_ptr<Record> for a record stored as JSON.
#pragma once

#include <string>
#include <utility>

namespace quodra {

template <class T>
class PrefStorageKey {
public:
    PrefStorageKey(std::string key, T defaultValue, bool needsStorageId = false)
        : m_key(std::move(key)), m_defaultValue(std::move(defaultValue)), m_needsStorageId(needsStorageId) {}

    const std::string& Key() const { return m_key; }
    const T& DefaultValue() const { return m_defaultValue; }
    bool NeedsStorageId() const { return m_needsStorageId; }
    const std::string& ToString() const { return m_key; }

private:
    std::string m_key;
    T m_defaultValue;
    bool m_needsStorageId;
};

}  // namespace quodra
