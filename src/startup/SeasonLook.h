// The pictures of one seasonal theme, loaded through the asset system and held while the
// look lives: for the splash the background, logo, scenery and mascot, for the home
// screen the background alone. Only the theme shown is ever loaded. A piece that fails to
// load is left empty with a warning, so the scene shows the rest.
#pragma once

#include "startup/SeasonContent.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quodra {

class AnimationTemplate;
class AssetSystem;
class Texture;

class SeasonLook {
public:
    enum class Use { Splash, Background };

    struct Pictures {
        std::shared_ptr<Texture> background;
        std::shared_ptr<Texture> logo;                   // splash only
        std::shared_ptr<Texture> scenery;                // splash only; null when the theme has none
        std::shared_ptr<const AnimationTemplate> mascot;  // splash only; null when the theme has none
    };
    using Ready = std::function<void(const Pictures& pictures)>;

    explicit SeasonLook(AssetSystem& assets);
    // Gives back every load, finished or not; a load still running then answers nobody.
    ~SeasonLook();
    SeasonLook(const SeasonLook&) = delete;
    SeasonLook& operator=(const SeasonLook&) = delete;

    // Loads what the use needs; ready is called once on the main thread, in a later frame,
    // when every piece has answered. One load per look: a second call only warns.
    void Load(const SeasonContent& season, Use use, Ready ready);
    bool IsReady() const { return m_waiting == 0 && m_started; }
    const Pictures& Loaded() const { return m_pictures; }

private:
    void LoadTexture(const std::string& guid, std::shared_ptr<Texture> Pictures::*slot, const char* what);
    void LoadMascot(const std::string& guid);
    void Answered();

    AssetSystem& m_assets;
    std::string m_theme;
    Pictures m_pictures;
    Ready m_ready;
    std::vector<std::string> m_held;  // one entry per load started
    int m_waiting = 0;
    bool m_started = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace quodra
