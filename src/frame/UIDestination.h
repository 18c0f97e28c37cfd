// Where a flow of screens leads: a default view, an alternative one and the level being
// played. Read-only once made.
#pragma once

#include <memory>
#include <string>

namespace quodra {

class GameInfo;

class UIDestination {
public:
    UIDestination() = default;
    UIDestination(std::string defaultViewId, std::string alternativeViewId, std::shared_ptr<const GameInfo> gameInfo);

    const std::string& DefaultViewId() const { return m_defaultViewId; }
    const std::string& AlternativeViewId() const { return m_alternativeViewId; }
    // May be null.
    const std::shared_ptr<const GameInfo>& GetGameInfo() const { return m_gameInfo; }

private:
    std::string m_defaultViewId;
    std::string m_alternativeViewId;
    std::shared_ptr<const GameInfo> m_gameInfo;
};

}  // namespace quodra
