// One level ready to play: its world and level definitions and their loaded contents.
// Immutable; built only with both contents present.
#pragma once

#include "content/LevelContent.h"
#include "content/RuntimeAsset.h"
#include "content/WorldContent.h"

#include <memory>

namespace quodra {

// Bundles a world, a level and their two loaded contents behind const accessors. The constructor
// only moves the four pointers in, so the caller must pass contents whose Asset() is not null.
// Sharing ownership keeps the definitions and contents alive as long as this object.
class Level;
class World;

class GameInfo {
public:
    GameInfo(std::shared_ptr<const quodra::World> world, std::shared_ptr<const quodra::Level> level,
             std::shared_ptr<const RuntimeAsset<quodra::WorldContent>> worldContent,
             std::shared_ptr<const RuntimeAsset<quodra::LevelContent>> levelContent)
        : m_world(std::move(world)),
          m_level(std::move(level)),
          m_worldContent(std::move(worldContent)),
          m_levelContent(std::move(levelContent)) {}

    // The quodra:: qualifier is needed: inside this class the method names hide the types of the
    // same name.
    const std::shared_ptr<const quodra::World>& World() const { return m_world; }
    const std::shared_ptr<const quodra::Level>& Level() const { return m_level; }
    // The whole RuntimeAsset is kept because its AssetReference() is needed to give the content
    // back.
    const std::shared_ptr<const RuntimeAsset<quodra::WorldContent>>& WorldContentAsset() const { return m_worldContent; }
    const std::shared_ptr<const RuntimeAsset<quodra::LevelContent>>& LevelContentAsset() const { return m_levelContent; }
    // Dereferences both the holder and its asset, so neither may be null.
    const quodra::WorldContent& WorldContent() const { return *m_worldContent->Asset(); }
    const quodra::LevelContent& LevelContent() const { return *m_levelContent->Asset(); }

private:
    std::shared_ptr<const quodra::World> m_world;
    std::shared_ptr<const quodra::Level> m_level;
    std::shared_ptr<const RuntimeAsset<quodra::WorldContent>> m_worldContent;
    std::shared_ptr<const RuntimeAsset<quodra::LevelContent>> m_levelContent;
};

}  // namespace quodra
