/*
 * Takes its arguments by value and moves them into the members, so temporaries are not copied and
 * GameInfo is shared.
 */
#include "frame/UIDestination.h"

#include <utility>

namespace quodra {

UIDestination::UIDestination(std::string defaultViewId, std::string alternativeViewId,
                             std::shared_ptr<const GameInfo> gameInfo)
    : m_defaultViewId(std::move(defaultViewId)),
      m_alternativeViewId(std::move(alternativeViewId)),
      m_gameInfo(std::move(gameInfo)) {}

}  // namespace quodra
