/*
 * Starts the loads of a theme's pieces together and counts the answers still due. Load begins the
 * count at one, LoadTexture and LoadMascot each add one, and Answered takes one away; at zero the
 * handler receives whatever arrived. The GUIDs noted in m_held are released by the destructor.
 */
#include "startup/SeasonLook.h"

#include "platform/anim/AnimationTemplate.h"
#include "platform/anim/SkeletonLoader.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace quodra {

SeasonLook::SeasonLook(AssetSystem& assets) : m_assets(assets) {}

SeasonLook::~SeasonLook() {
    *m_alive = false;
    for (const std::string& guid : m_held) m_assets.Release(guid);
}

void SeasonLook::Load(const SeasonContent& season, Use use, Ready ready) {
    if (m_started) {
        Log::Warning("[Season] the look of '" + m_theme + "' is loaded already; '" + season.ID() + "' is not");
        return;
    }
    m_started = true;
    m_theme = season.ID();
    m_ready = std::move(ready);
    // Counted before any load starts, so an answer cannot find the count at zero early.
    m_waiting = 1;
    LoadTexture(season.Background().texture, &Pictures::background, "background");
    if (use == Use::Splash) {
        LoadTexture(season.Logo().texture, &Pictures::logo, "logo");
        if (season.Scenery()) LoadTexture(season.Scenery()->texture, &Pictures::scenery, "scenery");
        if (season.PandaAnimation()) LoadMascot(season.PandaAnimation()->AssetGUID());
    }
    // Gives up the one that Load itself held. A splash with logo, scenery and mascot counts 1 + 4
    // = 5, so four answers remain; the background alone leaves one.
    Answered();
}

void SeasonLook::LoadTexture(const std::string& guid, std::shared_ptr<Texture> Pictures::*slot, const char* what) {
    ++m_waiting;
    m_held.push_back(guid);
    // Weak, so the callback does not keep the flag alive: it expires with the look, and must be
    // tested before any member is touched.
    std::weak_ptr<bool> alive = m_alive;
    m_assets.LoadTexture(guid, [this, alive, slot, what](const AssetResult<Texture>& result) {
        if (alive.expired()) return;
        if (result.Succeeded()) {
            // Only shown: the renderer's copy is enough.
            result.asset->SetDisplayOnly(true);
            // The slot is a pointer to a Pictures member, so the same code fills background, logo
            // or scenery.
            m_pictures.*slot = result.asset;
        }
        else Log::Warning("[Season] the " + std::string(what) + " of '" + m_theme + "' is left out: " + result.error);
        // A failure counts as an answer too; otherwise the count would never reach zero.
        Answered();
    });
}

void SeasonLook::LoadMascot(const std::string& guid) {
    ++m_waiting;
    m_held.push_back(guid);
    std::weak_ptr<bool> alive = m_alive;
    SkeletonLoader::LoadAsync(m_assets, guid, [this, alive](const AssetResult<const AnimationTemplate>& result) {
        if (alive.expired()) return;
        if (result.Succeeded()) m_pictures.mascot = result.asset;
        else Log::Warning("[Season] the mascot of '" + m_theme + "' is left out: " + result.error);
        Answered();
    });
}

void SeasonLook::Answered() {
    if (--m_waiting > 0) return;
    // Moved out first: the handler may destroy the scene object that owns this look.
    Ready ready = std::move(m_ready);
    // Empty when the caller polls IsReady instead, as the splash does.
    if (ready) ready(m_pictures);
}

}  // namespace quodra
