/*
 * Chooses today's theme and starts its splash look in the constructor, then hands that look over
 * through Take. Without an asset system, a list or a theme, Take returns null.
 */
#include "startup/SplashPrefetch.h"

#include "platform/app/SystemClock.h"
#include "platform/assets/AssetSystem.h"
#include "platform/core/Runtime.h"
#include "startup/StartupSeasonManager.h"

namespace quodra {

SplashPrefetch::SplashPrefetch(Runtime& runtime, const ContentRef<SeasonList>& list) {
    AssetSystem* assets = runtime.Find<AssetSystem>();
    if (!assets) return;
    const std::shared_ptr<const SeasonList> themes = StartupSeasonManager::ReadList(list);
    if (!themes) return;
    const std::shared_ptr<const SeasonContent> season =
        StartupSeasonManager::Choose(themes->Seasons(), SystemClock::Now());
    if (!season) return;
    m_theme = season->ID();
    m_look = std::make_unique<SeasonLook>(*assets);
    // No handler is needed: the startup scene polls IsReady.
    m_look->Load(*season, SeasonLook::Use::Splash, {});
}

std::unique_ptr<SeasonLook> SplashPrefetch::Take(const SeasonContent& season) {
    if (!m_look || season.ID() != m_theme) return nullptr;
    // Moving empties m_look, so a second call returns null.
    return std::move(m_look);
}

}  // namespace quodra
