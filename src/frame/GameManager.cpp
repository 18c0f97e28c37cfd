/*
 * Narrows the shared BaseGameManager instance with a checked cast instead of keeping its own.
 */
#include "frame/GameManager.h"

namespace quodra {

GameManager* GameManager::Instance() { return dynamic_cast<GameManager*>(BaseGameManager::Instance()); }

}  // namespace quodra
