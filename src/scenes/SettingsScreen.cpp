#include "scenes/SettingsScreen.h"

#include "content/UiPictures.h"
#include "localization/Localizer.h"
#include "localization/TextStaticLocalizer.h"
#include "platform/app/SystemLanguage.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/SceneWidgets.h"
#include "screens/AddressPopup.h"
#include "screens/SettingsView.h"
#include "screens/SpriteSet.h"
#include "screens/ToggleSwitch.h"
#include "screens/UiPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quodra::scenes {
namespace {

// Reference pixels from the screen's middle. Each column holds a switch above and a
// button below; in a right-to-left language the x of everything is mirrored.
constexpr float kColumnSpacing = 500.0f;
constexpr float kColumnWidth = 440.0f;
constexpr float kCardWidth = 1480.0f;  // clear of the back button in the corner at 16:9
constexpr float kCardPadding = 22.0f;
constexpr float kSignSide = 170.0f;
constexpr float kSignY = 300.0f;
constexpr float kSwitchLabelY = 172.0f;
constexpr Vector2 kTrackSize{300.0f, 140.0f};
constexpr float kKnobSide = 120.0f;
constexpr float kKnobMargin = 10.0f;
constexpr float kTrackY = 60.0f;
constexpr float kLinkSide = 190.0f;
constexpr float kLinkY = -210.0f;
constexpr float kLabelHeight = 80.0f;
constexpr float kLinkLabelGap = 8.0f;
// The rows' extents: the switches from their signs' tops to their tracks' bottoms, the
// links from their buttons' tops to their words' bottoms.
constexpr float kSwitchesTop = kSignY + kSignSide * 0.5f;
constexpr float kSwitchesBottom = kTrackY - kTrackSize.y * 0.5f;
constexpr float kLinksTop = kLinkY + kLinkSide * 0.5f;
constexpr float kLinksBottom = kLinkY - kLinkSide * 0.5f - kLinkLabelGap - kLabelHeight;
constexpr float kBackSide = 160.0f;
constexpr float kMargin = 40.0f;
constexpr Vector2 kPopupSize{1200.0f, 620.0f};

constexpr const char* kKnobOn = "switch-knob-on";
constexpr const char* kKnobOff = "switch-knob-off";

const Color kInk = Color::FromBytes(0x3B, 0x46, 0x56);
const Color kAddressInk = Color::FromBytes(0x1D, 0x4E, 0x89);

bool RightToLeft() {
    const std::optional<SystemLanguage> language = SystemLanguageFromName(Localizer::CurrentLocale());
    return language && WritesRightToLeft(*language);
}

// A rect of a given size centred at a point of its parent's middle.
RectTransform& PlaceAt(GameObject& object, Vector2 size, Vector2 centre) {
    RectTransform& rect = RectTransform::Of(object);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(centre);
    return rect;
}

void ShowPicture(GameObject& object, const UiPictures* pictures, const std::string& name) {
    if (const PictureRef* ref = pictures ? pictures->Find(name) : nullptr) object.AddComponent<UiPicture>(*ref);
}

// A word in the screen's style, filled from its key in the current language (none: set by
// code). It takes no taps of its own: a tap on it goes to the switch or button it is on.
Text& AddWords(const std::string& name, Transform& parent, Vector2 size, Vector2 centre, const std::string& key,
               int fontSize) {
    GameObject* object = GameObject::Create(name, &parent);
    PlaceAt(*object, size, centre);
    Text& words = CreateLabel("Text", object->GetTransform(), "",
                              {.size = fontSize, .outline = 7.0f, .outlineColor = kInk});
    words.SetBestFit(true, fontSize / 2, fontSize);
    words.SetRaycastTarget(false);
    if (!key.empty()) words.GetGameObject().AddComponent<TextStaticLocalizer>()->m_stringKey = key;
    return words;
}

// A column's switch: the whole column (sign, word and track) takes the tap.
ToggleSwitch& AddSwitch(const std::string& name, Transform& parent, float x, const UiPictures* pictures,
                        const std::string& sign, const std::string& key) {
    GameObject* column = GameObject::Create(name, &parent);
    const float middle = (kSwitchesTop + kSwitchesBottom) * 0.5f;
    PlaceAt(*column, {kColumnWidth, kSwitchesTop - kSwitchesBottom}, {x, middle});
    auto* catcher = column->AddComponent<Image>();
    catcher->SetColor(Color{1.0f, 1.0f, 1.0f, 0.0f});
    catcher->SetRaycastTarget(true);

    GameObject* picture = GameObject::Create("Sign", &column->GetTransform());
    PlaceAt(*picture, {kSignSide, kSignSide}, {0.0f, kSignY - middle});
    picture->AddComponent<Image>()->SetRaycastTarget(false);
    ShowPicture(*picture, pictures, sign);
    AddWords("Label", column->GetTransform(), {kColumnWidth, kLabelHeight}, {0.0f, kSwitchLabelY - middle}, key, 60);

    GameObject* track = GameObject::Create("Track", &column->GetTransform());
    RectTransform& trackRect = PlaceAt(*track, kTrackSize, {0.0f, kTrackY - middle});
    track->AddComponent<Image>()->SetRaycastTarget(false);
    ShowPicture(*track, pictures, "switch-track");
    GameObject* knob = GameObject::Create("Knob", &track->GetTransform());
    RectTransform& knobRect = RectTransform::Of(*knob);
    knobRect.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    knobRect.SetPivot({0.0f, 0.5f});
    knobRect.SetSizeDelta({kKnobSide, kKnobSide});
    auto* knobImage = knob->AddComponent<Image>();
    knobImage->SetRaycastTarget(false);

    auto* toggle = column->AddComponent<ToggleSwitch>();
    toggle->m_foreground = Ref<Image>(knobImage);
    toggle->m_background = Ref<RectTransform>(&trackRect);
    toggle->m_foregroundMargin = kKnobMargin;
    knobRect.SetAnchoredPosition({toggle->KnobPosition(false), 0.0f});
    return *toggle;
}

// A round picture button with its word under it; a tap on the word is the button's.
Button& AddLink(const std::string& name, Transform& parent, float x, const UiPictures* pictures,
                const std::string& picture, const std::string& key) {
    Button& button = CreateRoundButton(name, parent, {.offset = {x, kLinkY}, .side = kLinkSide}, pictures, picture);
    GameObject& object = button.GetGameObject();
    AddWords("Label", object.GetTransform(), {kColumnWidth, kLabelHeight},
             {0.0f, -kLinkSide * 0.5f - kLinkLabelGap - kLabelHeight * 0.5f}, key, 54);
    return button;
}

// A white card with a slate rim and round corners, drawn at its size in reference pixels:
// one picture stretched that far would blur its rim. fillAlpha 0-1: the fill's opacity
// (the rim is opaque).
std::shared_ptr<Texture> MakeCard(int width, int height, float radius, float rim, float fillAlpha) {
    std::shared_ptr<Texture> card = Texture::Create(width, height);
    std::vector<std::uint8_t>& pixels = card->MutableRgba();
    const Color fill = Color::FromBytes(0xFF, 0xFD, 0xF8);
    const Color edge = Color::FromBytes(0x8A, 0x96, 0xA6);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Distance outside the rounded rectangle (negative inside).
            const float px = std::abs(x + 0.5f - width * 0.5f) - (width * 0.5f - radius);
            const float py = std::abs(y + 0.5f - height * 0.5f) - (height * 0.5f - radius);
            const float ox = std::max(px, 0.0f);
            const float oy = std::max(py, 0.0f);
            const float outside = std::sqrt(ox * ox + oy * oy) + std::min(std::max(px, py), 0.0f) - radius;
            const float cover = std::clamp(0.5f - outside, 0.0f, 1.0f);
            const float inner = std::clamp(-outside - rim + 0.5f, 0.0f, 1.0f);
            const Color c{edge.r + (fill.r - edge.r) * inner, edge.g + (fill.g - edge.g) * inner,
                          edge.b + (fill.b - edge.b) * inner, cover * (1.0f + (fillAlpha - 1.0f) * inner)};
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(std::lround(c.r * 255.0f));
            p[1] = static_cast<std::uint8_t>(std::lround(c.g * 255.0f));
            p[2] = static_cast<std::uint8_t>(std::lround(c.b * 255.0f));
            p[3] = static_cast<std::uint8_t>(std::lround(c.a * 255.0f));
        }
    }
    card->MarkChanged();
    card->SetDisplayOnly(true);  // nothing reads it back: its pixels go once drawn
    return card;
}

// A soft card behind a row, from its top to its bottom (reference y from the middle), so
// the words stand out from whatever season is behind.
void AddCard(const std::string& name, Transform& parent, float top, float bottom) {
    GameObject* card = GameObject::Create(name, &parent);
    const Vector2 size{kCardWidth, top - bottom + 2.0f * kCardPadding};
    PlaceAt(*card, size, {0.0f, (top + bottom) * 0.5f});
    auto* image = card->AddComponent<Image>();
    image->SetTexture(MakeCard(static_cast<int>(size.x), static_cast<int>(size.y), 56.0f, 6.0f, 0.72f));
    image->SetRaycastTarget(false);
}

AddressPopup& AddAddressPopup(Transform& parent, const UiPictures* pictures, bool rightToLeft) {
    GameObject& root = CreateFilling("AddressPopup", parent);
    auto* popup = root.AddComponent<AddressPopup>();
    // The dimmed screen beside the card, not under it: a tap on the card stays the card's.
    GameObject& dimmed = CreateFilling("Dim", root.GetTransform());
    auto* dim = dimmed.AddComponent<Image>();
    dim->SetColor(Color{0.0f, 0.0f, 0.0f, 0.45f});
    dim->SetRaycastTarget(true);
    auto* dimButton = dimmed.AddComponent<Button>();
    dimButton->SetPressedScale(1.0f);

    GameObject* panel = GameObject::Create("Panel", &root.GetTransform());
    RectTransform& panelRect = PlaceAt(*panel, kPopupSize, {0.0f, 0.0f});
    auto* card = panel->AddComponent<Image>();
    card->SetTexture(MakeCard(static_cast<int>(kPopupSize.x), static_cast<int>(kPopupSize.y), 48.0f, 8.0f, 1.0f));
    card->SetRaycastTarget(true);  // a tap on the card is not one on the dimmed screen

    GameObject* message = GameObject::Create("Message", &panel->GetTransform());
    PlaceAt(*message, {kPopupSize.x - 120.0f, 140.0f}, {0.0f, 200.0f});
    Text& words = CreateLabel("Text", message->GetTransform(), "", {.size = 46, .top = kInk, .bottom = kInk});
    words.SetBestFit(true, 28, 46);
    words.SetRaycastTarget(false);
    words.GetGameObject().AddComponent<TextStaticLocalizer>()->m_stringKey = "settings.link.failed";

    GameObject* address = GameObject::Create("Address", &panel->GetTransform());
    PlaceAt(*address, {kPopupSize.x - 120.0f, 150.0f}, {0.0f, 50.0f});
    Text& shown = CreateLabel("Text", address->GetTransform(), "",
                              {.font = "DejaVuSans.ttf", .size = 44, .top = kAddressInk, .bottom = kAddressInk});
    shown.SetBestFit(true, 22, 44);
    shown.SetRaycastTarget(false);

    const float side = 150.0f;
    const float buttonsY = -125.0f;
    const float apart = rightToLeft ? -190.0f : 190.0f;
    Button& copy = CreateRoundButton("CopyButton", panel->GetTransform(), {.offset = {-apart, buttonsY}, .side = side},
                                     pictures, "button-copy");
    // Its word changes once the address is copied: the popup sets it.
    Text& copyLabel = AddWords("Label", copy.GetTransform(), {400.0f, 64.0f}, {0.0f, -side * 0.5f - 42.0f}, "", 44);
    Button& close = CreateRoundButton("CloseButton", panel->GetTransform(), {.offset = {apart, buttonsY}, .side = side},
                                      pictures, "button-close");
    AddWords("Label", close.GetTransform(), {400.0f, 64.0f}, {0.0f, -side * 0.5f - 42.0f}, "settings.link.close", 44);

    popup->m_panel = Ref<RectTransform>(&panelRect);
    popup->m_addressLabel = Ref<Text>(&shown);
    popup->m_copyLabel = Ref<Text>(&copyLabel);
    copy.OnClick.Subscribe(popup, &AddressPopup::OnCopyButtonClicked);
    close.OnClick.Subscribe(popup, &AddressPopup::OnCloseButtonClicked);
    dimButton->OnClick.Subscribe(popup, &AddressPopup::OnCloseButtonClicked);
    root.SetActive(false);
    return *popup;
}

}  // namespace

void AddSettingsScreen(Transform& canvas, const std::shared_ptr<const UiPictures>& pictures) {
    auto* view = &CreateView<SettingsView>("SettingsView", canvas, SettingsView::kViewId);
    Transform& root = view->GetTransform();
    const bool rightToLeft = RightToLeft();
    // Columns in reading order: from the left, or from the right.
    const float step = rightToLeft ? -kColumnSpacing : kColumnSpacing;
    const UiPictures* art = pictures.get();
    AddCard("SwitchesCard", root, kSwitchesTop, kSwitchesBottom);
    AddCard("LinksCard", root, kLinksTop, kLinksBottom);

    view->m_musicToggle =
        Ref<ToggleSwitch>(&AddSwitch("MusicSwitch", root, -step, art, "icon-music", "settings.music"));
    view->m_soundsToggle =
        Ref<ToggleSwitch>(&AddSwitch("SoundsSwitch", root, 0.0f, art, "icon-sounds", "settings.sounds"));
    view->m_hapticsToggle =
        Ref<ToggleSwitch>(&AddSwitch("HapticsSwitch", root, step, art, "icon-vibration", "settings.haptics"));

    Button& terms = AddLink("TermsButton", root, -step, art, "button-terms", "settings.terms");
    Button& privacy = AddLink("PrivacyButton", root, 0.0f, art, "button-privacy", "settings.privacy");
    Button& contact = AddLink("ContactButton", root, step, art, "button-contact", "settings.contact");
    terms.OnClick.Subscribe(view, &SettingsView::OnTermsOfUseButtonClicked);
    privacy.OnClick.Subscribe(view, &SettingsView::OnPrivacyPolicyButtonClicked);
    contact.OnClick.Subscribe(view, &SettingsView::OnContactButtonClicked);

    // Back is the reading direction's start: the top left, or the top right pointing right.
    const Vector2 corner{rightToLeft ? 1.0f : 0.0f, 1.0f};
    const float inset = kMargin + kBackSide * 0.5f;
    const ButtonPlace place{.corner = corner, .offset = {rightToLeft ? -inset : inset, -inset}, .side = kBackSide};
    Button& back = CreateRoundButton("BackButton", root, place, art, "button-back");
    RectTransform::Of(back.GetGameObject()).SetPivot({0.5f, 0.5f});  // turned and pressed about its middle
    if (rightToLeft) back.GetTransform().SetLocalScale({-1.0f, 1.0f, 1.0f});
    back.OnClick.Subscribe(view, &SettingsView::OnBackButtonClicked);

    view->m_addressPopup = Ref<AddressPopup>(&AddAddressPopup(root, art, rightToLeft));

    auto knobs = std::make_shared<SpriteSet>(art, std::vector<std::string>{kKnobOn, kKnobOff});
    const std::vector<Ref<ToggleSwitch>> switches = {view->m_musicToggle, view->m_soundsToggle, view->m_hapticsToggle};
    SpriteSet* set = knobs.get();
    // Called only while the set lives; the view holds it.
    set->WhenLoaded(kKnobOn, [set, switches](std::shared_ptr<const Sprite> on) {
        set->WhenLoaded(kKnobOff, [on, switches](std::shared_ptr<const Sprite> off) {
            for (const Ref<ToggleSwitch>& toggle : switches)
                if (toggle) toggle->SetSprites(on, off);
        });
    });
    view->m_pictures = std::move(knobs);
}

}  // namespace quodra::scenes
