/*
 * Builds the age gate popup as a tree of objects under the canvas and hands its parts to the view
 * that runs it. A centred panel over the overlay holds two alternatives, the entry with its keypad
 * and the rest with its countdown. Digit presses go to the keypad, backspace presses to the view.
 * Later siblings lie over earlier ones, so the order of creation is the order of layers. Boxes are
 * painted here pixel by pixel; icons come from the picture list.
 */
#include "scenes/AgeGateScreen.h"

#include "content/UiPictures.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "scenes/SceneWidgets.h"
#include "screens/AgeGateView.h"
#include "screens/NumberKeypad.h"
#include "screens/UiPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quodra::scenes {
namespace {

// Reference pixels.
constexpr float kKeySide = 150.0f;  // above the 120 a grown-up's finger needs, four rows still fit
constexpr float kKeyGap = 30.0f;
constexpr float kPadding = 50.0f;
constexpr Vector2 kDisplaySize{460.0f, 104.0f};
constexpr float kDisplayGap = 40.0f;
// Comes to 3 x 150 + 2 x 30 = 510, and the height below to 690. KeyPlace spreads the keys by the
// same side and gap, so the outermost ones end exactly at these edges.
constexpr float kKeypadWidth = 3.0f * kKeySide + 2.0f * kKeyGap;
constexpr float kKeypadHeight = 4.0f * kKeySide + 3.0f * kKeyGap;
// Comes to 650 x 934, within the reference height of 1080. The display hangs from the top and the
// keypad stands on the bottom, each 50 in, so kDisplayGap is simply what this height leaves
// between them: 934 - 2 x 50 - 104 - 690 = 40.
constexpr Vector2 kPanelSize{kKeypadWidth + 2.0f * kPadding + 40.0f,
                             2.0f * kPadding + kDisplaySize.y + kDisplayGap + kKeypadHeight};
constexpr float kPanelLip = 14.0f;  // the darker edge under the panel, as under the round buttons
constexpr float kPanelRadius = 56.0f;

constexpr Color kInk = Color::FromBytes(0x5A, 0x2E, 0x12);         // the screens' brown lettering
constexpr Color kInputInk = Color::FromBytes(0x6B, 0x3F, 0x1E);    // the placeholder and the year
constexpr Color kPanelFace = Color::FromBytes(0xFF, 0xF3, 0xDD);
constexpr Color kPanelRim = Color::FromBytes(0xC9, 0x9A, 0x62);
constexpr Color kPanelLipColor = Color::FromBytes(0xB0, 0x83, 0x52);
constexpr Color kDisplayFace = Color::White();
constexpr Color kDisplayRim = Color::FromBytes(0xE3, 0xCB, 0xA6);
constexpr Color kOverlay{0.12f, 0.07f, 0.03f, 0.55f};

// A rounded box with a rim, drawn at one texture pixel per reference pixel, its edges
// smoothed over one pixel. Baked pictures are 256 pixels at most: a panel this size would
// blur.
std::shared_ptr<Texture> RoundedBox(Vector2 size, float radius, float rim, Color face, Color rimColor) {
    const int width = static_cast<int>(size.x);
    const int height = static_cast<int>(size.y);
    std::shared_ptr<Texture> box = Texture::Create(width, height);
    std::vector<std::uint8_t>& rgba = box->MutableRgba();
    const float halfWidth = size.x * 0.5f;
    const float halfHeight = size.y * 0.5f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Signed distance from the box's outline, negative inside.
            const float qx = std::abs(x + 0.5f - halfWidth) - (halfWidth - radius);
            const float qy = std::abs(y + 0.5f - halfHeight) - (halfHeight - radius);
            // Beyond the start of a corner's arc on both axes this is the distance from the arc's
            // centre; along a straight side one of the two is negative and drops out.
            const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
            // Deep inside, where both are negative, the nearer side decides. Halfway down the left
            // edge of the 650-wide panel with radius 56, the first pixel has qx = 324.5 - 269 =
            // 55.5, so its distance is 55.5 - 56 = -0.5: just inside.
            const float distance = outside + std::min(std::max(qx, qy), 0.0f) - radius;
            const float cover = std::clamp(0.5f - distance, 0.0f, 1.0f);
            // Turns from rim colour to face colour one rim's width inside. With a rim of 8, the
            // pixel at -7.5 gives 0 and the one at -8.5 gives 1, so exactly eight pixels of rim
            // show along a straight side.
            const float inner = std::clamp(-distance - rim + 0.5f, 0.0f, 1.0f);
            const Color color = Color::Lerp(rimColor, face, inner);
            // The box is the same upside down, so it does not matter which end the rows start
            // from.
            std::uint8_t* pixel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            pixel[0] = Color::ToByte(color.r);
            pixel[1] = Color::ToByte(color.g);
            pixel[2] = Color::ToByte(color.b);
            pixel[3] = Color::ToByte(color.a * cover);
        }
    }
    box->MarkChanged();
    return box;
}

Image& AddBox(const std::string& name, Transform& parent, Vector2 anchor, Vector2 size, Vector2 offset,
              std::shared_ptr<Texture> texture) {
    GameObject* object = GameObject::Create(name, &parent);
    PlaceRect(*object, anchor, size, offset);
    auto* image = object->AddComponent<Image>();
    image->SetTexture(std::move(texture));
    return *image;
}

Image& AddPicture(const std::string& name, Transform& parent, Vector2 anchor, Vector2 size, Vector2 offset,
                  const UiPictures* pictures, const std::string& picture) {
    GameObject* object = GameObject::Create(name, &parent);
    PlaceRect(*object, anchor, size, offset);
    auto* image = object->AddComponent<Image>();
    image->SetRaycastTarget(false);
    // A missing list or name leaves the image without a picture and logs it; the screen is built
    // all the same.
    if (const PictureRef* ref = pictures ? pictures->Find(picture) : nullptr)
        object->AddComponent<UiPicture>(*ref);
    else
        Log::Warning("No picture '" + picture + "' for '" + name + "'");
    return *image;
}

// The texts break their lines where the string files do: wrapped at the width as well,
// a longer language leaves one word alone on a line.
Text& AddText(const std::string& name, Transform& parent, int maxSize, Color color) {
    Text& text = CreateLabel(name, parent, "", {.size = maxSize, .top = color, .bottom = color});
    TextStyle style = text.Style();
    // The size adapts to the box, between 16 and maxSize; with wrapping off, this is what keeps a
    // long translated line inside.
    style.bestFit = true;
    style.minSize = 16;
    style.maxSize = maxSize;
    style.wrap = false;
    text.SetStyle(style);
    text.SetRaycastTarget(false);
    return text;
}

// The keys' centres, from the keypad's middle: 1 2 3 / 4 5 6 / 7 8 9 / - 0 backspace, the
// way phone and desktop pads read in every language, right-to-left ones too.
Vector2 KeyPlace(int column, int row) {
    // Steps of 150 + 30 = 180 from the middle: column 0, row 0 is (-180, 270) and column 2, row 3
    // is (180, -270). Rows count down from the top while y points up.
    return {(static_cast<float>(column) - 1.0f) * (kKeySide + kKeyGap),
            (1.5f - static_cast<float>(row)) * (kKeySide + kKeyGap)};
}

void AddKeys(NumberKeypad& keypad, const UiPictures* pictures) {
    Transform& pad = keypad.GetTransform();
    for (int digit = 0; digit <= 9; ++digit) {
        // Digit 6 gives column 5 % 3 = 2 and row 5 / 3 = 1. Zero needs its own case: -1 % 3 is -1,
        // which would put it left of the pad.
        const Vector2 at = digit == 0 ? KeyPlace(1, 3) : KeyPlace((digit - 1) % 3, (digit - 1) / 3);
        Button& key = CreateRoundButton("Key" + std::to_string(digit), pad,
                                        {.corner = {0.5f, 0.5f}, .offset = at, .side = kKeySide}, pictures, "key");
        Text& label = CreateLabel("Digit", key.GetTransform(), std::to_string(digit), {.size = 84, .top = kInk,
                                                                                       .bottom = kInk});
        label.SetRaycastTarget(false);
        // The key's face sits a little above its middle, over its lower rim.
        RectTransform::Of(label.GetGameObject()).SetAnchoredPosition({0.0f, kKeySide * 0.03f});
        // digit is copied, so each key keeps its own number; keypad is captured by reference and
        // must outlive the handler.
        key.OnClick.Subscribe(&keypad, [&keypad, digit] { keypad.OnKeyClicked(digit); });
    }
}

}  // namespace

void AddAgeGateScreen(Transform& canvas, const UiPictures* pictures) {
    auto* view = &CreateView<AgeGateView>("AgeGateView", canvas, AgeGateView::kViewId, "popup_open", "popup_close");
    view->m_fadingTime = 0.3f;  // a popup comes and goes quicker than a screen
    view->m_overlayShouldClose = true;
    Transform& root = view->GetTransform();

    GameObject& overlay = CreateFilling("Overlay", root);
    overlay.AddComponent<Image>()->SetColor(kOverlay);
    view->m_overlay = Ref<RectTransform>(&RectTransform::Of(overlay));

    GameObject* container = GameObject::Create("Container", &root);
    RectTransform& panel = PlaceRect(*container, {0.5f, 0.5f}, kPanelSize);
    panel.SetPivot({0.5f, 0.5f});
    view->m_popupContainer = Ref<RectTransform>(&panel);
    Transform& inside = container->GetTransform();
    // Same size as the face but 14 lower and made first, so just a strip of it shows below the
    // face.
    AddBox("Lip", inside, {0.5f, 0.0f}, kPanelSize, {0.0f, -kPanelLip},
           RoundedBox(kPanelSize, kPanelRadius, 0.0f, kPanelLipColor, kPanelLipColor));
    AddBox("Face", inside, {0.5f, 0.0f}, kPanelSize, {},
           RoundedBox(kPanelSize, kPanelRadius, 8.0f, kPanelFace, kPanelRim));

    GameObject& entry = CreateFilling("Entry", inside);
    view->m_entryPanel = Ref<GameObject>(&entry);
    Image& display = AddBox("Display", entry.GetTransform(), {0.5f, 1.0f}, kDisplaySize, {0.0f, -kPadding},
                            RoundedBox(kDisplaySize, 30.0f, 5.0f, kDisplayFace, kDisplayRim));
    GameObject& field = CreateFilling("Field", display.GetTransform());
    RectTransform::Of(field).SetOffsetMin({24.0f, 8.0f});  // the text clear of the rim
    RectTransform::Of(field).SetOffsetMax({-24.0f, -8.0f});
    view->m_inputLabel = Ref<Text>(&AddText("InputLabel", field.GetTransform(), AgeGateView::kPlaceholderFontSize,
                                            kInputInk));

    GameObject* pad = GameObject::Create("Keypad", &entry.GetTransform());
    PlaceRect(*pad, {0.5f, 0.0f}, {kKeypadWidth, kKeypadHeight}, {0.0f, kPadding});
    auto* keypad = pad->AddComponent<NumberKeypad>();
    AddKeys(*keypad, pictures);
    view->m_keypad = Ref<NumberKeypad>(keypad);
    Button& backspace = CreateRoundButton("BackspaceKey", pad->GetTransform(),
                                          {.corner = {0.5f, 0.5f}, .offset = KeyPlace(2, 3), .side = kKeySide},
                                          pictures, "key-backspace");
    backspace.OnClick.Subscribe(view, &AgeGateView::OnBackspaceButtonClicked);
    view->m_backspaceButton = Ref<GameObject>(&backspace.GetGameObject());

    GameObject& rest = CreateFilling("Rest", inside);
    AddPicture("Hourglass", rest.GetTransform(), {0.5f, 1.0f}, {260.0f, 260.0f}, {0.0f, -190.0f}, pictures,
               "gate-rest");
    GameObject& words = *GameObject::Create("Countdown", &rest.GetTransform());
    PlaceRect(words, {0.5f, 0.0f}, {kPanelSize.x - 2.0f * kPadding, 300.0f}, {0.0f, 190.0f});
    view->m_restLabel = Ref<Text>(&AddText("RestLabel", words.GetTransform(), 56, kInk));
    view->m_restPanel = Ref<GameObject>(&rest);
    // Entry and rest fill the same panel, so one of them has to be hidden; the popup starts with
    // the keypad.
    rest.SetActive(false);
}

}  // namespace quodra::scenes
