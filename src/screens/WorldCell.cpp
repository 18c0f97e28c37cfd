/*
 * Fills one carousel card from its WorldCellData, as a world card or as the download card, and
 * keeps it in step with the strip's position and the preload events. UpdateContent chooses between
 * ShowWorld and ShowDownload, and a reload tap goes through it again. Animations come through the
 * shared context and may arrive late, so each callback checks that the cell still exists and still
 * wants the result. Taps are handed to the context's callbacks, which the strip sets. The preload
 * handlers act only while the cell holds the download card.
 */
#include "screens/WorldCell.h"

#include "content/DataProvider.h"
#include "content/World.h"
#include "localization/LocalizeExtensions.h"
#include "platform/anim/SkeletonAnimation.h"
#include "platform/anim/SkeletonTemplate.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/GradientStrokeLabel.h"
#include "screens/ProgressBar.h"
#include "services/SoundManager.h"

#include <cmath>

namespace quodra {
namespace {

// Shared by every update of the loading bar, so that preload events and a full redraw move it at
// the same pace.
constexpr float kBarSeconds = 0.1f;

void PlayCardSound(const char* id) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound(id);
}

// Panels are optional in the template: an empty Ref is skipped.
void SetShown(const Ref<GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Chosen at the moment the error is shown; the text does not follow a later change of the
// connection by itself.
std::string PreloadErrorText() {
    return Localize(DataProvider::Online() ? "data.preload.default.error" : "data.preload.offline.error");
}

}  // namespace

// Adding 0.5 before the floor rounds halves up: 0.424 gives 42.9 and so "42%", 0.425 gives 43 and
// so "43%". From 0.995 on the text already reads "100%".
std::string WorldCell::PercentText(float fraction) {
    // In double, so 0.425 (42.5 %) is not pushed below the half by float rounding.
    const double percent = std::floor(static_cast<double>(fraction) * 100.0 + 0.5);
    return std::to_string(static_cast<long long>(percent)) + "%";
}

void WorldCell::Initialize() {
    CarouselCell::Initialize();
    if (m_button) m_button->OnClick.Subscribe(this, &WorldCell::OnCellClick);
    const std::shared_ptr<WorldCellContext> context = Context();
    if (!context || m_mascotGuid.empty() || !m_mascotAnimation) return;
    // The answer can come at once, inside Get, or long after this call, when the cell may be gone;
    // hence the Ref instead of a plain this.
    Ref<WorldCell> self(this);
    context->animations.Get(m_mascotGuid, [self](const std::shared_ptr<const AnimationTemplate>& mascot) {
        if (!self || !self->m_mascotAnimation) return;
        self->m_mascotAnimation->SetSkeleton(mascot);
        // Covers the case where ShowDownload ran before the skeleton was in and had nothing to
        // play. When the skeleton comes first, ShowDownload starts it instead.
        if (self->m_itemData.IsLoadingPlaceholder) self->m_mascotAnimation->PlayDefault(0);
    });
}

void WorldCell::OnEnable() {
    // The flag keeps the subscriptions paired: one set per enabled period, taken back in
    // OnDisable, since these events belong to DataProvider and are not tied to one card.
    if (!m_subscribed) {
        DataProvider::OnDataPreloadingProgressed.Subscribe(this, &WorldCell::OnDataPreloadingProgressed);
        DataProvider::OnDataPreloadingFinished.Subscribe(this, &WorldCell::OnDataPreloadingFinished);
        m_subscribed = true;
    }
    // A position that came while the card was disabled was stored but not passed to the animator,
    // so it is applied again here.
    UpdatePosition(m_currentPosition);
}

void WorldCell::OnDisable() {
    if (!m_subscribed) return;
    DataProvider::OnDataPreloadingProgressed.Unsubscribe(this, &WorldCell::OnDataPreloadingProgressed);
    DataProvider::OnDataPreloadingFinished.Unsubscribe(this, &WorldCell::OnDataPreloadingFinished);
    m_subscribed = false;
}

void WorldCell::OnCellClick() {
    PlayCardSound("fx_click");
    const std::shared_ptr<WorldCellContext> context = Context();
    if (!context) return;
    // The centred card is the one the strip stands on, whatever its pose's exact scale.
    if (Index() != context->selectedIndex) {
        if (context->OnCellSelected) context->OnCellSelected(m_itemData);
    } else if (context->OnCellClicked) {
        context->OnCellClicked(m_itemData);
    }
}

void WorldCell::UpdateContent(const WorldCellData& data) {
    m_itemData = data;
    if (m_itemData.IsLoadingPlaceholder) ShowDownload();
    else ShowWorld();
}

// World is not null here: WorldCellData clears IsLoadingPlaceholder only after it has checked its
// world.
void WorldCell::ShowWorld() {
    SetShown(m_worldPanel, true);
    SetShown(m_errorPanel, false);
    SetShown(m_downloadPanel, false);
    if (m_cellBackground) m_cellBackground->SetSprite(m_itemData.World->IconBackground());
    if (m_nameLabel) m_nameLabel->SetText(m_itemData.Name, m_itemData.ColorTop, m_itemData.ColorBottom);
    RestartWorldAnimation();
}

void WorldCell::ShowDownload() {
    SetShown(m_worldPanel, false);
    SetShown(m_downloadPanel, true);
    if (m_cellBackground) m_cellBackground->SetSprite(m_downloadBackground);
    // Three cases: a preload is running (bar and percentage), one is needed but not running (the
    // error panel), or there is nothing left to load or no provider (a full bar and the finished
    // text). The error panel is set in each of them, as it may still be showing from an earlier
    // state.
    const DataProvider* provider = DataProvider::Instance();
    if (provider && provider->Preloading()) {
        SetShown(m_errorPanel, false);
        const float fraction = provider->PreloadRemainingProgress().value_or(0.0f);
        if (m_loadingBar) m_loadingBar->SetProgress(fraction, true, kBarSeconds);
        if (m_loadingLabel) m_loadingLabel->SetText(PercentText(fraction));
    } else if (provider && provider->RequirePreload()) {
        ShowError();
    } else {
        SetShown(m_errorPanel, false);
        if (m_loadingBar) m_loadingBar->SetProgress(1.0f, true, kBarSeconds);
        if (m_loadingLabel) m_loadingLabel->SetText(Localize("data.preload.finished"));
    }
    DestroyWorldAnimation();
    // The mascot's skeleton may still be loading; the callback in Initialize then starts it.
    if (m_mascotAnimation && m_mascotAnimation->Skeleton()) m_mascotAnimation->PlayDefault(0);
}

void WorldCell::ShowError() {
    SetShown(m_errorPanel, true);
    if (m_errorLabel) m_errorLabel->SetText(PreloadErrorText());
}

void WorldCell::RestartWorldAnimation() {
    const auto& animation = m_itemData.World->Worldanimation();
    if (!animation) {
        if (m_worldAnimation) m_worldAnimation->SetActive(false);
        return;
    }
    const std::shared_ptr<WorldCellContext> context = Context();
    if (!context) return;
    // Copied, because m_itemData may be overwritten before the answer comes.
    const std::string worldId = m_itemData.ID;
    Ref<WorldCell> self(this);
    context->animations.Get(animation->AssetGUID(), [self, worldId](const auto& loaded) {
        // The card may show another world by the time its animation is in.
        if (self && !self->m_itemData.IsLoadingPlaceholder && self->m_itemData.ID == worldId)
            self->PlaceWorldAnimation(loaded);
    });
}

void WorldCell::PlaceWorldAnimation(const std::shared_ptr<const AnimationTemplate>& animation) {
    // Two requests for the same world can both be answered, for example after a refresh during the
    // load; removing the previous instance first leaves just one on the card.
    DestroyWorldAnimation();
    Transform& parent = m_shadowEffect ? *m_shadowEffect : GetTransform();
    GameObject* instance = SkeletonTemplate::ForUi(animation).Instantiate(&parent);
    if (!instance) return;
    instance->SetActive(true);
    instance->GetTransform().SetAsLastSibling();
    if (m_worldPanel) m_worldPanel->GetTransform().SetAsLastSibling();  // the name draws over it
    instance->GetTransform().SetLocalPosition(Vector3{});
    instance->GetTransform().SetLocalScale({kWorldAnimationScale, kWorldAnimationScale, 0.0f});
    instance->AddComponent<CanvasGroup>();  // the home screen fades it when a world opens
    m_worldAnimation = Ref<GameObject>(instance);
    // Needs m_worldAnimation to be set already: this call decides from the card's current scale
    // whether the new instance plays or stands still.
    UpdatePosition(m_currentPosition);
}

void WorldCell::DestroyWorldAnimation() {
    if (m_worldAnimation) Destroy(m_worldAnimation.Get());
    m_worldAnimation = {};
}

void WorldCell::UpdatePosition(float position) {
    PlayCardSound("fx_swoosh");
    m_currentPosition = position;
    // The strip's position drives this state, not time: it is played from the given place, and
    // speed 0 holds the pose there until the next position comes.
    if (m_animator && m_animator->IsActiveAndEnabled()) {
        m_animator->Play(kScrollState, position);
        m_animator->SetSpeed(0.0f);
    }
    if (!m_worldAnimation) return;
    auto* skeleton = m_worldAnimation->GetComponent<SkeletonAnimation>();
    if (!skeleton) return;
    // The limit itself does not count as large enough: at a scale of 0.7 the animation plays, at
    // 0.6 or 0.5 it stops.
    if (GetTransform().LocalScale().x > kPlayingScale) skeleton->PlayDefault(0);
    else skeleton->Stop();
}

void WorldCell::OnDataPreloadingProgressed(float fraction) {
    if (!m_itemData.IsLoadingPlaceholder) return;
    if (m_loadingBar) m_loadingBar->SetProgress(fraction, true, kBarSeconds);
    if (m_loadingLabel) m_loadingLabel->SetText(PercentText(fraction));
}

// The exception is not used; the error text depends only on whether the provider is online.
void WorldCell::OnDataPreloadingFinished(bool succeeded, std::exception_ptr) {
    if (!m_itemData.IsLoadingPlaceholder) return;
    if (succeeded) {
        SetShown(m_errorPanel, false);
        if (m_loadingLabel) m_loadingLabel->SetText(Localize("data.preload.finished"));
    } else {
        ShowError();
    }
}

void WorldCell::OnReloadButtonClicked() {
    if (!m_itemData.IsLoadingPlaceholder) return;
    if (DataProvider* provider = DataProvider::Instance()) provider->PreloadDataIfNeeded();
    // Redraws from the provider's state after the request above, so the card leaves the error
    // panel if a preload is now running.
    UpdateContent(m_itemData);
}

}  // namespace quodra
