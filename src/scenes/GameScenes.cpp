#include "scenes/GameScenes.h"

#include "frame/GameManager.h"
#include "frame/StateManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"

#include <string>

namespace quodra::scenes {

void RegisterAll(Runtime& runtime) { runtime.RegisterScene(std::string(kStartup), BuildStartup); }

void BuildStartup() {
    GameObject* services = GameObject::Create("Services");
    services->AddComponent<StateManager>()->m_persistAcrossScene = true;

    GameObject* game = GameObject::Create("GameManager");
    game->AddComponent<GameManager>();
}

}  // namespace quodra::scenes
