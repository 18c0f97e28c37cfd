// One card of the world carousel. A world's card shows the world's picture, its name in
// the world's two colours and its animation (playing while the card is large enough to
// see it); the download card shows the mascot and the download's progress, its failure
// with a reload button, or that it has finished. The card's pose along the strip (place,
// size, order) comes from its animator's "scroll" state, sampled at the card's place.
//
// A tap on a side card asks the strip to centre it; a tap on the centred card reports it.
#pragma once

#include "platform/core/Ref.h"
#include "platform/ui/CarouselCell.h"
#include "screens/WorldCellContext.h"
#include "screens/WorldCellData.h"

#include <exception>
#include <memory>
#include <string>

namespace quodra {

class AnimationTemplate;
class Animator;
class Button;
class GameObject;
class GradientStrokeLabel;
class Image;
class ProgressBar;
class SkeletonAnimation;
class Sprite;
class Text;
class Transform;

class WorldCell : public CarouselCell<WorldCellData, WorldCellContext> {
public:
    static constexpr const char* kScrollState = "scroll";
    static constexpr float kWorldAnimationScale = 33.0f;  // canvas units per skeleton unit
    static constexpr float kPlayingScale = 0.6f;          // the card's scale above which it animates

    // Configuration, set on the template.
    Ref<Button> m_button;
    Ref<Animator> m_animator;
    Ref<Image> m_cellBackground;
    Ref<GameObject> m_worldPanel;
    Ref<GradientStrokeLabel> m_nameLabel;
    Ref<GameObject> m_errorPanel;
    Ref<ProgressBar> m_loadingBar;
    Ref<GameObject> m_downloadPanel;
    Ref<Text> m_errorLabel;
    Ref<Text> m_loadingLabel;
    Ref<SkeletonAnimation> m_mascotAnimation;
    std::shared_ptr<const Sprite> m_downloadBackground;
    Ref<Transform> m_shadowEffect;  // the part of the card the world animation stands on
    std::string m_mascotGuid;       // the mascot's skeleton asset, loaded with the cards' animations

    void Initialize() override;
    void UpdateContent(const WorldCellData& data) override;
    void UpdatePosition(float position) override;
    void OnReloadButtonClicked();

    const WorldCellData& ItemData() const { return m_itemData; }
    GameObject* WorldAnimation() const { return m_worldAnimation.Get(); }
    float CurrentPosition() const { return m_currentPosition; }

    // "43%": whole percent, halves up.
    static std::string PercentText(float fraction);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void OnCellClick();
    void OnDataPreloadingProgressed(float fraction);
    void OnDataPreloadingFinished(bool succeeded, std::exception_ptr exception);
    void ShowWorld();
    void ShowDownload();
    void ShowError();
    void RestartWorldAnimation();
    void PlaceWorldAnimation(const std::shared_ptr<const AnimationTemplate>& animation);
    void DestroyWorldAnimation();

    WorldCellData m_itemData{nullptr};
    Ref<GameObject> m_worldAnimation;
    float m_currentPosition = 0.0f;
    bool m_subscribed = false;
};

}  // namespace quodra
