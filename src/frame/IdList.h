// Authored lists of string ids (states, views, sounds, sound groups, particles, pooled
// objects), stored among the built-in resources under their kind's type name.
//
// Resource format: {"Ids": ["menu", "game"]}; a list without "Ids" is empty.
#pragma once

#include "platform/core/Log.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quodra {

class IdList {
public:
    virtual ~IdList() = default;

    // In the order the author entered them.
    std::vector<std::string> Ids;

    // Exact, case-sensitive match. Lists never hold a null id, so null matches nothing.
    bool Exists(std::optional<std::string_view> value) const;

    // Replaces Ids with those of the resource text; on malformed text returns the reason
    // and leaves Ids as they were.
    std::optional<std::string> Parse(std::string_view text);

    // The list named T::TypeName from the built-in resources; null (after logging the
    // kind's message at its level, and a warning with the reason when the file is
    // malformed) when it cannot be had.
    template <class T>
    static std::shared_ptr<T> Load() {
        return std::static_pointer_cast<T>(LoadByName(T::TypeName, std::make_shared<T>(),
                                                      T::MissingMessage, T::MissingLevel));
    }

private:
    static std::shared_ptr<IdList> LoadByName(std::string_view typeName, std::shared_ptr<IdList> list,
                                              std::string_view missingMessage, LogLevel level);
};

// The six kinds. A new list holds the defaults below; shipped lists are authored.
// An empty MissingMessage means the user logs nothing.

struct StateIds final : IdList {
    static constexpr std::string_view TypeName = "StateIds";
    static constexpr std::string_view MissingMessage = "StateIds file not found in Resources";
    static constexpr LogLevel MissingLevel = LogLevel::Error;
    StateIds() { Ids = {"menu", "game", "success", "failed", "levelSelection"}; }
};

struct ViewIds final : IdList {
    static constexpr std::string_view TypeName = "ViewIds";
    static constexpr std::string_view MissingMessage = "ViewIds file not found in Resources";
    static constexpr LogLevel MissingLevel = LogLevel::Error;
    ViewIds() { Ids = {"menu", "game", "success", "failed", "message", "settings", "levelSelection"}; }
};

struct SoundIds final : IdList {
    static constexpr std::string_view TypeName = "SoundIds";
    static constexpr std::string_view MissingMessage = "SoundIds file not found in resources folder";
    static constexpr LogLevel MissingLevel = LogLevel::Error;
};

struct SoundGroupIds final : IdList {
    static constexpr std::string_view TypeName = "SoundGroupIds";
    static constexpr std::string_view MissingMessage = "";
    static constexpr LogLevel MissingLevel = LogLevel::Info;
    SoundGroupIds() { Ids = {"Music", "Effects", "Voices"}; }
};

struct ParticleIds final : IdList {
    static constexpr std::string_view TypeName = "ParticleIds";
    static constexpr std::string_view MissingMessage = "ParticleIds file not found in Resources";
    static constexpr LogLevel MissingLevel = LogLevel::Info;
};

struct PoolIds final : IdList {
    static constexpr std::string_view TypeName = "PoolIds";
    static constexpr std::string_view MissingMessage = "PoolIds file not found in Resources";
    static constexpr LogLevel MissingLevel = LogLevel::Error;
};

}  // namespace quodra
