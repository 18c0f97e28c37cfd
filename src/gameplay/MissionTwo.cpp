/*
 * Runs the scratch colouring stage, where control passes from one shake's completion to the next
 * step. Setup dresses the surface and shakes it, and the end of that shake reveals the coloured
 * picture and starts the scratch area. EndLevel hides the surface and shakes the coloured picture,
 * and the end of that shake raises the end event. Since those callbacks drive the mission forward,
 * KillShakes detaches them before it stops a shake, and both Setup and Reset rely on it.
 */
#include "gameplay/MissionTwo.h"

#include "content/GameInfo.h"

#include "content/LevelContent.h"
#include "gameplay/ScratchArea.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/Texture.h"
#include "services/HapticManager.h"

namespace quodra {

void MissionTwo::Setup(std::shared_ptr<const LevelContent> level) {
    m_levelContent = std::move(level);
    if (!m_levelContent) {
        Log::Warning("[MissionTwo] No level content to set up");
        return;
    }
    // Must come before FitSurface: killing a shake restores the scale it started from, which would
    // overwrite the new picture's size.
    KillShakes();
    const std::shared_ptr<Sprite>& white = m_levelContent->WhiteImage();
    if (m_imageDrawing) {
        m_imageDrawing->GetGameObject().SetActive(true);
        if (const std::shared_ptr<Material>& material = m_imageDrawing->GetMaterial())
            material->SetTexture(Material::kMainTex, white ? white->GetTexture() : nullptr);
        if (white && white->GetTexture()) FitSurface(*white);
    }
    if (m_imageBack) {
        m_imageBack->SetSprite(m_levelContent->ColorImage());
        m_imageBack->SetColor(Color::White());  // the picture as painted, not tinted
        // Hidden during the intro, so the colours do not show around the edges of the shaking
        // surface.
        m_imageBack->GetGameObject().SetActive(false);
    }
    if (m_imageExtra) {
        m_imageExtra->SetSprite(m_levelContent->DecorationImage());
        m_imageExtra->GetGameObject().SetActive(true);
    }
    // The scratch area is started only from the intro shake's end, so without a surface it does
    // not start.
    if (!m_imageDrawing) return;
    m_introShake = Tween::ShakeScale(m_imageDrawing->GetTransform(), kIntroSeconds,
                                     {.strength = ShakeSettings::Flat(15.0f), .vibrato = 10, .randomness = 50.0f});
    Ref<MissionTwo> self = this;
    m_introShake.OnComplete([self] {
        if (!self) return;
        if (self->m_imageBack) self->m_imageBack->GetGameObject().SetActive(true);
        if (self->m_scratchArea) {
            self->m_scratchArea->GetGameObject().SetActive(true);
            self->m_scratchArea->Setup();
        }
    });
}

// Needs a sprite with a texture, which Setup checks. For a 1024 x 512 picture at 100 pixels per
// unit, the quad measures 0.01 and the scale is 1024 x 512, giving 10.24 x 5.12 units before any
// parent scale. A shake strength of 15 then stands for about 15 pixels on either axis.
void MissionTwo::FitSurface(const Sprite& white) {
    // A quad of one picture pixel scaled by the picture's size in pixels: the intro shake's
    // strength counts in pixels of the picture.
    const Texture& texture = *white.GetTexture();
    const float unit = 1.0f / white.PixelsPerUnit();
    m_imageDrawing->SetSize({unit, unit});
    m_imageDrawing->SetPivot(white.Pivot());
    m_imageDrawing->GetTransform().SetLocalScale(
        {static_cast<float>(texture.Width()), static_cast<float>(texture.Height()), 1.0f});
}

// The game must carry a level asset, as the pointer is followed without a check.
void MissionTwo::StartMission(const GameInfo& game) { Setup(game.LevelContentAsset()->Asset()); }

void MissionTwo::EndLevel() {
    if (m_scratchArea) m_scratchArea->GetGameObject().SetActive(false);
    if (m_imageDrawing) m_imageDrawing->GetGameObject().SetActive(false);
    if (HapticManager* haptics = HapticManager::Instance()) haptics->HapticSuccess();
    // With no picture to shake, the event is raised at once so that the sequence still moves on.
    if (!m_imageBack) {
        m_endMissionEvent.Raise();
        return;
    }
    // The strength is 0.3 here against 15 in the intro, because this scale is not counted in
    // pixels.
    m_endShake = Tween::ShakeScale(m_imageBack->GetTransform(), kEndSeconds,
                                   {.strength = ShakeSettings::Flat(0.3f), .vibrato = 3, .randomness = 20.0f});
    Ref<MissionTwo> self = this;
    m_endShake.OnComplete([self] {
        if (self) self->m_endMissionEvent.Raise();
    });
}

void MissionTwo::Reset() {
    // A shake still running would start the scratch area or end the mission afterwards.
    KillShakes();
    if (m_scratchArea) {
        m_scratchArea->Reset();
        m_scratchArea->GetGameObject().SetActive(false);
    }
    if (m_imageDrawing) m_imageDrawing->GetGameObject().SetActive(false);
    if (m_imageExtra) m_imageExtra->SetSprite(nullptr);
}

void MissionTwo::KillShakes() {
    // Killed complete, a shake puts the scale back where it started.
    if (m_introShake.IsActive()) {
        // Killing with completion would run the callback, so it is emptied first; otherwise the
        // scratch area would start during a reset or a new setup.
        m_introShake.OnComplete({});
        m_introShake.Kill(true);
    }
    if (m_endShake.IsActive()) {
        // Emptied for the same reason: the callback would raise the end event for a mission being
        // abandoned.
        m_endShake.OnComplete({});
        m_endShake.Kill(true);
    }
}

}  // namespace quodra
