// The settings screen on the real scenes, played through the input system: reached from
// the home screen as the parental gate lets a grown-up through, its switches, its links
// and the popup of an address nothing could open, the way back home, and its layout in
// languages written either way on wide and squarer screens.
#include "SelfPlay.h"
#include "frame/UIManager.h"
#include "localization/Localizer.h"
#include "platform/app/DeviceLocale.h"
#include "platform/app/UrlOpener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/haptics/HapticPattern.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticDevice.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "screens/AccessRequest.h"
#include "screens/AddressPopup.h"
#include "screens/AgeGateView.h"
#include "screens/Constants.h"
#include "screens/HomeView.h"
#include "screens/SettingsView.h"
#include "screens/SpriteSet.h"
#include "screens/ToggleSwitch.h"
#include "services/SoundManager.h"
#include "storage/Settings.h"
#include "support/EnvironmentScope.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quodra {
namespace {

using testing::RunUntil;
using testing::RunUntilWithin;
using Value = PreferenceStore::Value;

UIView* CurrentScreen() { return UIManager::Instance() ? UIManager::Instance()->CurrentView() : nullptr; }

bool ScreenShowing(const char* id) {
    const UIView* view = CurrentScreen();
    return view && view->Id() == id && view->IsOpened();
}

// The language of the run, as --locale sets it, for one fixture's life.
class LanguageScope {
public:
    explicit LanguageScope(std::optional<SystemLanguage> language) {
        DeviceLocale::SetLanguageOverride(language);
        Localizer::Shutdown();
    }
    ~LanguageScope() {
        DeviceLocale::SetLanguageOverride(std::nullopt);
        Localizer::Shutdown();
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
};

// A haptic output that journals what it is asked to play, for its life.
struct RecordedHaptics {
    RecordedHaptics() { Haptics::UseDevice(device); }
    ~RecordedHaptics() { Haptics::UseDevice(nullptr); }
    std::shared_ptr<testing::RecordingHapticDevice> device = std::make_shared<testing::RecordingHapticDevice>();
};

// What the run is set up with before the game starts: its language and a haptic output
// that journals what it is asked to play.
struct RunSetup {
    explicit RunSetup(SystemLanguage language) : m_language(language) {}
    LanguageScope m_language;
    RecordedHaptics haptics;
};

// The game started on the home screen; OpenSettings then goes through as a granted gate
// lets a grown-up through.
struct SettingsScreen : RunSetup, testing::ScreenFixture {
    explicit SettingsScreen(testing::PrefsScope::Kind prefsKind = testing::PrefsScope::Kind::Memory,
                            SystemLanguage language = SystemLanguage::English)
        : RunSetup(language), testing::ScreenFixture(prefsKind) {
        testing::PreparePointerPath(runtime);
        ready = startup.Loaded() && RunUntilWithin(runtime, [] { return ScreenShowing(HomeView::kViewId); }, 30);
        if (ready) Seconds(1.0);
    }

    // Opens the settings; false when they did not open. The fade and the open clip are
    // over when it returns, unless settle is false.
    bool OpenSettings(bool settle = true) {
        AgeGateView::OnAccessVerified.Raise(AccessRequest{HomeView::kViewId, SettingsView::kViewId}, true);
        if (!RunUntilWithin(runtime, [] { return ScreenShowing(SettingsView::kViewId); }, 30)) return false;
        view = dynamic_cast<SettingsView*>(CurrentScreen());
        if (settle) Seconds(1.0);
        return view != nullptr;
    }

    GameObject& Child(const char* name) const { return view->GetTransform().Find(name)->GetGameObject(); }
    AddressPopup& Popup() const { return *view->m_addressPopup; }
    float KnobX(const ToggleSwitch& toggle) const {
        return RectTransform::Of(toggle.m_foreground->GetGameObject()).AnchoredPosition().x;
    }
    bool TogglePlaying() const { return SoundManager::Instance()->IsPlaying(SettingsView::kToggleSound); }

    bool ready = false;
    SettingsView* view = nullptr;
};

// Replaces the way addresses are opened for one test: each is recorded and answered as
// the test says, at once or later.
class RecordingOpener {
public:
    explicit RecordingOpener(std::optional<UrlOpenResult> answer) {
        m_previous = UrlOpener::SetHandler([this, answer](std::string_view url, UrlOpener::Done finish) {
            opened.emplace_back(url);
            if (answer) finish(*answer);
            else pending.push_back(std::move(finish));
        });
    }
    ~RecordingOpener() { UrlOpener::SetHandler(std::move(m_previous)); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;

    std::vector<std::string> opened;
    std::vector<UrlOpener::Done> pending;  // answers not given yet

private:
    UrlOpener::Handler m_previous;
};

TEST(SettingsScreenPlayTest, ATapFlipsASwitchWithItsSoundAndALightTapAndStoresItOnDiskAtOnce) {
    SettingsScreen game(testing::PrefsScope::Kind::File);
    ASSERT_TRUE(game.ready);
    ASSERT_TRUE(game.OpenSettings());
    struct Case {
        const char* name;
        Ref<ToggleSwitch> SettingsView::*toggle;
        const char* key;
        bool (*stored)();
    };
    const Case cases[] = {
        {"music", &SettingsView::m_musicToggle, "settings.music", Settings::Music},
        {"sounds", &SettingsView::m_soundsToggle, "settings.sfx", Settings::Sound},
        {"vibration", &SettingsView::m_hapticsToggle, "HapticsEnabled", Settings::Haptics},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToggleSwitch& toggle = *(game.view->*c.toggle);
        ASSERT_TRUE(toggle.Selected());
        const float on = toggle.KnobPosition(true);
        const float off = toggle.KnobPosition(false);
        ASSERT_FLOAT_EQ(game.KnobX(toggle), on);
        // The toggle sound of the open (or of the case before) has ended.
        ASSERT_TRUE(RunUntil(game.runtime, [&game] { return !game.TogglePlaying(); }, 600));
        game.haptics.device->calls.clear();

        game.TapButton(toggle.GetGameObject());
        EXPECT_FALSE(toggle.Selected());
        EXPECT_FALSE(c.stored());
        EXPECT_EQ(game.prefs.OnDisk(c.key), Value(0));
        EXPECT_TRUE(game.TogglePlaying());
        ASSERT_FALSE(game.haptics.device->Played().empty());
        EXPECT_EQ(game.haptics.device->Played().front(),
                  HapticPattern::For(HapticType::LightImpact).Pulses().front().signal);
        EXPECT_EQ(toggle.m_foreground->GetSprite(), game.view->m_pictures->Get("switch-knob-off"));

        game.Seconds(0.1);
        EXPECT_TRUE(toggle.Sliding());
        EXPECT_LT(game.KnobX(toggle), on);
        EXPECT_GT(game.KnobX(toggle), off);
        game.Seconds(0.1);
        game.Frames(1);
        EXPECT_FALSE(toggle.Sliding());
        EXPECT_FLOAT_EQ(game.KnobX(toggle), off);
    }
}

TEST(SettingsScreenPlayTest, WithMusicOffTheScreenOpensOnTheOffKnobPlacedWithoutSliding) {
    SettingsScreen game;
    ASSERT_TRUE(game.ready);
    Settings::SetMusic(false);
    ASSERT_TRUE(game.OpenSettings(/*settle=*/false));
    const SpriteSet& pictures = *game.view->m_pictures;
    ASSERT_NE(pictures.Get("switch-knob-off"), nullptr);
    struct Expected {
        const ToggleSwitch& toggle;
        bool on;
    };
    for (int frame = 0; frame < 2; ++frame) {  // as it opens, and once the switches have started
        for (const Expected& e : {Expected{*game.view->m_musicToggle, false},
                                  Expected{*game.view->m_soundsToggle, true},
                                  Expected{*game.view->m_hapticsToggle, true}}) {
            EXPECT_EQ(e.toggle.Selected(), e.on);
            EXPECT_FALSE(e.toggle.Sliding());
            EXPECT_FLOAT_EQ(game.KnobX(e.toggle), e.toggle.KnobPosition(e.on));
            EXPECT_EQ(e.toggle.m_foreground->GetSprite(), pictures.Get(e.on ? "switch-knob-on" : "switch-knob-off"));
        }
        game.Frames(1);
    }
    EXPECT_FALSE(Settings::Music());  // written back as it was
}

TEST(SettingsScreenPlayTest, AnAddressNothingCouldOpenShowsInThePopupUntilItIsClosed) {
    SettingsScreen game;
    ASSERT_TRUE(game.ready);
    ASSERT_TRUE(game.OpenSettings());
    RecordingOpener opener(UrlOpenResult{false, "no browser"});
    struct Case {
        const char* button;
        std::string opened;  // the start of what was opened
        std::string shown;
    };
    const std::string email(Constants::ContactEmailAddress());
    const Case cases[] = {
        {"TermsButton", std::string(Constants::TermsOfUseURL()), std::string(Constants::TermsOfUseURL())},
        {"PrivacyButton", std::string(Constants::PrivacyPolicyURL()), std::string(Constants::PrivacyPolicyURL())},
        {"ContactButton", "mailto:" + email + "?subject=", email},  // the address, not the whole link
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        LogCapture log;
        game.TapButton(game.Child(c.button));
        ASSERT_EQ(opener.opened.size(), 1u);
        EXPECT_TRUE(opener.opened.back().starts_with(c.opened)) << opener.opened.back();
        ASSERT_TRUE(game.Popup().Showing());
        EXPECT_EQ(game.Popup().Address(), c.shown);
        EXPECT_EQ(game.Popup().m_addressLabel->GetText(), c.shown);
        EXPECT_EQ(log.Messages(LogLevel::Error),
                  std::vector<std::string>{"[UrlOpener] Could not open '" + opener.opened.back() + "': no browser"});
        game.Seconds(0.5);
        game.TapButton(game.Popup().GetTransform().Find("Panel")->Find("CloseButton")->GetGameObject());
        EXPECT_FALSE(game.Popup().Showing());
        opener.opened.clear();
    }

    // A tap on the dimmed screen around it closes it too; one on the card does not.
    game.TapButton(game.Child("TermsButton"));
    ASSERT_TRUE(game.Popup().Showing());
    game.Seconds(0.5);
    game.TapButton(game.Popup().GetTransform().Find("Panel")->Find("Message")->GetGameObject());
    EXPECT_TRUE(game.Popup().Showing());
    game.Tap({20.0f, 20.0f});
    EXPECT_FALSE(game.Popup().Showing());
}

TEST(SettingsScreenPlayTest, TheCopyButtonHandsTheAddressToTheClipboardAndSaysWhenItCannot) {
    SettingsScreen game;
    ASSERT_TRUE(game.ready);
    ASSERT_TRUE(game.OpenSettings());
    RecordingOpener opener(UrlOpenResult{false, "no mail program"});
    game.TapButton(game.Child("ContactButton"));
    ASSERT_TRUE(game.Popup().Showing());
    game.Seconds(0.5);
    EXPECT_EQ(game.Popup().m_copyLabel->GetText(), "Copy");
    LogCapture log;
    // No game host runs here, so no video subsystem carries a clipboard.
    game.TapButton(game.Popup().GetTransform().Find("Panel")->Find("CopyButton")->GetGameObject());
    EXPECT_EQ(log.Messages(LogLevel::Warning),
              std::vector<std::string>{
                  "[Settings] The address could not be copied: no video subsystem (the game host has not started)"});
    EXPECT_EQ(game.Popup().m_copyLabel->GetText(), "Copy");
    EXPECT_TRUE(game.Popup().Showing());
}

TEST(SettingsScreenPlayTest, AnAddressThatOpensShowsNoPopupAndTheMailCarriesTheTechnicalLines) {
    SettingsScreen game;
    ASSERT_TRUE(game.ready);
    ASSERT_TRUE(game.OpenSettings());
    RecordingOpener opener(UrlOpenResult{true, {}});
    game.TapButton(game.Child("ContactButton"));
    ASSERT_EQ(opener.opened.size(), 1u);
    EXPECT_FALSE(game.Popup().Showing());
    const std::string& link = opener.opened.front();
    EXPECT_TRUE(link.starts_with("mailto:" + std::string(Constants::ContactEmailAddress()) +
                                 "?subject=A%20question%20about%20Quodra&body=Hello%2C%0A%0A%0A%0AThese%20details%20"
                                 "help%20us%20answer%20you%3A%0Av%3A%C2%A0"))
        << link;
    EXPECT_NE(link.find("%0Ap%3A%C2%A0Linux%0An%3A%C2%A0"), std::string::npos) << link;
    EXPECT_EQ(link.find('+'), std::string::npos) << link;
}

// xdg-open absent from the PATH: the real opener's answer comes back and shows the popup.
TEST(SettingsScreenPlayTest, WithoutAnXdgOpenThePrivacyAddressShowsInThePopup) {
    SettingsScreen game;
    ASSERT_TRUE(game.ready);
    ASSERT_TRUE(game.OpenSettings());
    testing::TempDir empty;
    testing::EnvironmentScope environment;
    environment.Set("PATH", empty.Path().string());
    const UrlOpener::Handler previous = UrlOpener::SetHandler({});
    game.TapButton(game.Child("PrivacyButton"));
    EXPECT_TRUE(RunUntilWithin(game.runtime, [&game] { return game.Popup().Showing(); }, 10));
    EXPECT_EQ(game.Popup().Address(), Constants::PrivacyPolicyURL());
    UrlOpener::SetHandler(previous);
}

TEST(SettingsScreenPlayTest, BackLeadsHomeOnceAndAFailureFromAnEarlierVisitShowsNoPopup) {
    SettingsScreen game;
    ASSERT_TRUE(game.ready);
    ASSERT_TRUE(game.OpenSettings());
    RecordingOpener opener(std::nullopt);
    game.TapButton(game.Child("TermsButton"));
    ASSERT_EQ(opener.pending.size(), 1u);
    game.TapButton(game.Child("BackButton"));
    EXPECT_TRUE(game.view->Busy());
    game.TapButton(game.Child("PrivacyButton"));  // taken by nothing while it closes
    EXPECT_EQ(opener.opened.size(), 1u);
    game.TapButton(game.Child("BackButton"));
    ASSERT_TRUE(RunUntilWithin(game.runtime, [] { return ScreenShowing(HomeView::kViewId); }, 30));
    EXPECT_FALSE(game.view->IsOpened());
    game.Seconds(1.0);
    EXPECT_TRUE(ScreenShowing(HomeView::kViewId));
    EXPECT_FALSE(game.view->GetGameObject().ActiveSelf());

    // Back in the settings, the answer to the tap of the visit before comes at last.
    ASSERT_TRUE(game.OpenSettings());
    opener.pending.front()({false, "no browser"});
    EXPECT_FALSE(game.Popup().Showing());
}

// A screen of the given pixels showing the settings, drawn as a headless run draws it.
struct DrawnSettings : SettingsScreen {
    DrawnSettings(SystemLanguage language, int width, int height)
        : SettingsScreen(testing::PrefsScope::Kind::Memory, language) {
        Screen::Set(width, height, 96.0f);
        Input().SetWindowSize(width, height, width, height);
        backend = RenderBackend::Offscreen(width, height);
        render = runtime->Find<RenderSystem>();
        UiSystem* ui = runtime->Find<UiSystem>();
        render->SetBackend(backend.get());
        overlay = render->AddOverlay(100, [ui](DrawList& list) { ui->Draw(list); });
    }
    ~DrawnSettings() {
        render->RemoveOverlay(overlay);
        render->SetBackend(nullptr);
        Screen::Set(1920, 1080, 96.0f);
    }

    UiRect RectOf(GameObject& object) const { return RectTransform::Of(object).CanvasRect(); }
    float MiddleX(GameObject& object) const { return RectOf(object).Center().x; }

    std::unique_ptr<RenderBackend> backend;
    RenderSystem* render = nullptr;
    int overlay = 0;
};

struct LayoutCase {
    SystemLanguage language;
    int width, height;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << ToString(c.language) << " " << c.width << "x" << c.height;
}

class SettingsLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Everything inside the screen, the columns in reading order, the words in the language,
// the knobs drawn, and the popup likewise. With QUODRA_SCREENSHOT_DIR set, the frames are
// kept there as settings-<language>-<width>x<height>.png and settings-popup-....png.
TEST_P(SettingsLayoutTest, TheScreenFitsAndReadsInTheLanguagesDirection) {
    const LayoutCase& c = GetParam();
    DrawnSettings game(c.language, c.width, c.height);
    ASSERT_TRUE(game.ready);
    Settings::SetSound(false);  // one knob of each kind
    ASSERT_TRUE(game.OpenSettings());
    game.Seconds(0.5);  // every picture in
    const bool rightToLeft = WritesRightToLeft(c.language);
    const UiRect screen = FindObjectOfType<Canvas>()->Rect();

    const char* columns[][2] = {{"MusicSwitch", "TermsButton"}, {"SoundsSwitch", "PrivacyButton"},
                                {"HapticsSwitch", "ContactButton"}};
    float previous = rightToLeft ? screen.Max().x : screen.Min().x;
    for (const auto& column : columns) {
        for (const char* name : column) {
            SCOPED_TRACE(name);
            GameObject& object = game.Child(name);
            const UiRect rect = game.RectOf(object);
            EXPECT_TRUE(screen.Contains(rect.Min()) && screen.Contains(rect.Max()));
            Text* label = object.GetTransform().Find("Label")->GetGameObject().GetComponentInChildren<Text>();
            ASSERT_NE(label, nullptr);
            EXPECT_FALSE(label->GetText().empty());
            EXPECT_FALSE(label->GetText().starts_with("settings.")) << label->GetText();
        }
        const float x = game.MiddleX(game.Child(column[0]));
        EXPECT_FLOAT_EQ(game.MiddleX(game.Child(column[1])), x);
        if (rightToLeft) EXPECT_LT(x, previous);
        else EXPECT_GT(x, previous);
        previous = x;
    }
    GameObject& back = game.Child("BackButton");
    EXPECT_EQ(game.MiddleX(back) > screen.Center().x, rightToLeft);
    EXPECT_EQ(back.GetTransform().LocalScale().x, rightToLeft ? -1.0f : 1.0f);  // pointing the way back

    const auto keep = [&c](const std::shared_ptr<Texture>& frame, const std::string& what) {
        const char* folder = std::getenv("QUODRA_SCREENSHOT_DIR");
        if (!folder) return;
        const std::string name = what + "-" + std::string(ToString(c.language)) + "-" + std::to_string(c.width) + "x" +
                                 std::to_string(c.height) + ".png";
        EXPECT_TRUE(frame->SavePng(std::filesystem::path(folder) / name));
    };
    const std::shared_ptr<Texture> frame = game.backend->ReadFrame();
    ASSERT_NE(frame, nullptr);
    keep(frame, "settings");
    // The knobs' balls are drawn, above the marks across their middles: the music one on
    // (green), the sounds one off (grey).
    const auto ball = [&game, &frame](const ToggleSwitch& toggle) {
        const UiRect knob = game.RectOf(toggle.m_foreground->GetGameObject());
        const Vector2 at = FindObjectOfType<Canvas>()->CanvasToScreen(knob.PointAt({0.5f, 0.8f}));
        return frame->GetPixel(static_cast<int>(at.x), static_cast<int>(at.y));
    };
    const Color on = ball(*game.view->m_musicToggle);
    EXPECT_GT(on.g, on.r + 0.15f);
    EXPECT_GT(on.g, on.b + 0.15f);
    const Color off = ball(*game.view->m_soundsToggle);
    EXPECT_NEAR(off.r, off.g, 0.1f);
    EXPECT_LT(off.r, 0.9f);

    // The popup of an address nothing could open, over it: inside the screen, its copy
    // button first in reading order.
    RecordingOpener opener(UrlOpenResult{false, "no browser"});
    game.TapButton(game.Child("TermsButton"));
    ASSERT_TRUE(game.Popup().Showing());
    game.Seconds(0.5);
    Transform& panel = *game.Popup().GetTransform().Find("Panel");
    const UiRect card = game.RectOf(panel.GetGameObject());
    EXPECT_TRUE(screen.Contains(card.Min()) && screen.Contains(card.Max()));
    const float copyX = game.MiddleX(panel.Find("CopyButton")->GetGameObject());
    EXPECT_EQ(copyX > game.MiddleX(panel.Find("CloseButton")->GetGameObject()), rightToLeft);
    keep(game.backend->ReadFrame(), "settings-popup");
}

INSTANTIATE_TEST_SUITE_P(Languages, SettingsLayoutTest,
                         ::testing::Values(LayoutCase{SystemLanguage::English, 1920, 1080},
                                           LayoutCase{SystemLanguage::English, 1024, 768},
                                           LayoutCase{SystemLanguage::English, 2520, 1080},
                                           LayoutCase{SystemLanguage::Arabic, 1920, 1080},
                                           LayoutCase{SystemLanguage::Arabic, 1024, 768},
                                           LayoutCase{SystemLanguage::Japanese, 1920, 1080},
                                           LayoutCase{SystemLanguage::Japanese, 1024, 768}));

}  // namespace
}  // namespace quodra
