// The parental gate on the real scenes, played through the input system: keys tapped on
// screen, the years it lets through on a fixed clock, its verdicts and their answer, the
// rest after refused years (kept across a restart), the overlay that closes it, and a
// grown-up going from the home screen through it.
#include "SelfPlay.h"
#include "frame/UIManager.h"
#include "localization/LocalizeExtensions.h"
#include "platform/app/SystemClock.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/haptics/Haptics.h"
#include "platform/haptics/RecordingHapticDevice.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/ui/Text.h"
#include "screens/AgeGateRest.h"
#include "screens/AgeGateView.h"
#include "screens/HomeView.h"
#include "screens/NumberKeypad.h"
#include "services/SoundManager.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quodra {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Midsummer 2031: grown-ups were born from 1931 to 2013.
const SystemClock::TimePoint kNow = std::chrono::sys_days{std::chrono::year{2031} / 6 / 15} + 12h;
constexpr Vector2 kBesideThePanel{60.0f, 60.0f};  // screen pixels, on the overlay only

struct Answer {
    std::string source;
    std::string target;
    bool granted = false;
    bool operator==(const Answer&) const = default;
};

UIView* ViewInFront() { return UIManager::Instance() ? UIManager::Instance()->CurrentView() : nullptr; }

bool InFront(const char* id) {
    const UIView* view = ViewInFront();
    return view && view->Id() == id && view->IsOpened();
}

// The game at its home screen on a fixed clock, a motor that can vibrate and, when given,
// the preference store in that file; every answer of the gate is written down.
struct Gate : testing::ScreenFixture {
    explicit Gate(const std::optional<fs::path>& prefsFile = std::nullopt) {
        SystemClock::SetNowForTests(kNow);
        if (prefsFile) PlayerPrefs::Install(PreferenceStore::Open(*prefsFile));
        Haptics::UseDevice(motor);  // before the haptics service asks whether anything vibrates
        testing::PreparePointerPath(runtime);
        m_token = AgeGateView::OnAccessVerified.Subscribe([this](const AccessRequest& request, bool granted) {
            answers.push_back({request.SourceViewID(), request.TargetViewID(), granted});
        });
        ready = startup.Loaded() && testing::RunUntilWithin(runtime, [] { return InFront(HomeView::kViewId); }, 30);
        if (!ready) return;
        Seconds(1.0);
        view = dynamic_cast<AgeGateView*>(UIManager::Instance()->GetView(AgeGateView::kViewId));
        ready = view != nullptr;
    }
    ~Gate() {
        AgeGateView::OnAccessVerified.Unsubscribe(m_token);
        Haptics::UseDevice(nullptr);
        SystemClock::SetNowForTests(std::nullopt);
    }

    // Opened as a screen opens it, and waited for until it takes taps.
    void Open(const AccessRequest& request = AccessRequest("grown-ups-corner", "settings")) {
        UIManager::Instance()->OpenViewAdditive(AgeGateView::kViewId, request);
        Seconds(0.7);
    }
    GameObject& Key(char digit) const {
        return view->m_keypad->GetTransform().Find(std::string("Key") + digit)->GetGameObject();
    }
    void Type(const std::string& digits) {
        for (char digit : digits) TapButton(Key(digit));
    }
    // The 4th digit's pause, the verdict and the close.
    bool AwaitClosed() {
        return testing::RunUntil(runtime, [this] { return !view->IsOpened(); }, 300);
    }
    // Opens the gate, types the year and waits until it has closed with its answer.
    void TypeYear(const std::string& year) {
        Open();
        Type(year);
        ASSERT_TRUE(AwaitClosed()) << year;
    }
    Text& Input() const { return *view->m_inputLabel; }
    bool RestShown() const {
        return view->m_restPanel->ActiveInHierarchy() && !view->m_keypad->GetGameObject().ActiveInHierarchy();
    }
    std::string RestText() const { return view->m_restLabel->GetText(); }
    static std::string Countdown(const std::string& time) {
        std::string text = Localize(AgeGateView::kRestKey);
        return text.replace(text.find("{0}"), 3, time);
    }

    std::shared_ptr<testing::RecordingHapticDevice> motor = std::make_shared<testing::RecordingHapticDevice>();
    std::vector<Answer> answers;
    bool ready = false;
    AgeGateView* view = nullptr;

private:
    EventToken m_token = 0;
};

TEST(AgeGateViewTest, BothBoundsAreGrantedAndAYearBeyondEitherIsRefused) {
    Gate game;
    ASSERT_TRUE(game.ready);
    const struct {
        const char* year;
        bool granted;
    } cases[] = {{"1931", true}, {"2013", true}, {"1930", false}, {"2014", false}};
    for (const auto& c : cases) {
        game.answers.clear();
        game.TypeYear(c.year);
        EXPECT_EQ(game.view->m_minYear, 1931);
        EXPECT_EQ(game.view->m_maxYear, 2013);
        // The opener's ids come back with the verdict, once.
        EXPECT_EQ(game.answers, (std::vector<Answer>{{"grown-ups-corner", "settings", c.granted}})) << c.year;
    }
    EXPECT_TRUE(InFront(HomeView::kViewId)) << "the home screen follows only its own requests";
}

TEST(AgeGateViewTest, TheYearsFollowTheClockAtEveryOpenAndAgesTheWrongWayRoundAreSwapped) {
    Gate game;
    ASSERT_TRUE(game.ready);
    SystemClock::SetNowForTests(kNow + std::chrono::days(9 * 365));  // some day of 2040
    game.TypeYear("1931");
    EXPECT_EQ(game.view->m_minYear, 1940);
    EXPECT_EQ(game.view->m_maxYear, 2022);
    ASSERT_EQ(game.answers.size(), 1u);
    EXPECT_FALSE(game.answers[0].granted) << "a grown-up of 2031 is past the oldest age by 2040";

    game.view->m_minimumAge = AgeGateView::kMaximumAge;
    game.view->m_maximumAge = AgeGateView::kMinimumAge;
    LogCapture log;
    game.Open();
    EXPECT_EQ(game.view->m_minYear, 1940);
    EXPECT_EQ(game.view->m_maxYear, 2022);
    const std::vector<std::string> warnings = log.Messages(LogLevel::Warning);
    EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                            [](const std::string& line) { return line.starts_with("[AgeGate] The accepted years"); }),
              1);
}

TEST(AgeGateViewTest, TwoDigitsErasedBringThePlaceholderBackAtItsSizeAndColour) {
    Gate game;
    ASSERT_TRUE(game.ready);
    game.TypeYear("2020");  // a refusal leaves the text red until the next open
    game.Open();
    const Color initial = game.Input().GetColor();
    EXPECT_NE(initial, game.view->m_refusedColor);
    game.Type("20");
    EXPECT_EQ(game.Input().GetText(), "20");
    EXPECT_EQ(game.Input().Style().maxSize, AgeGateView::kDigitsFontSize);
    EXPECT_TRUE(game.view->m_backspaceButton->ActiveSelf());
    game.TapButton(*game.view->m_backspaceButton);
    EXPECT_EQ(game.Input().GetText(), "2");
    game.TapButton(*game.view->m_backspaceButton);
    EXPECT_EQ(game.view->Input(), "");
    EXPECT_EQ(game.Input().GetText(), Localize(AgeGateView::kPlaceholderKey));
    EXPECT_EQ(game.Input().Style().maxSize, 30);
    EXPECT_EQ(game.Input().GetColor(), initial);
    EXPECT_FALSE(game.view->m_backspaceButton->ActiveSelf());
}

TEST(AgeGateViewTest, KeysTypedDuringTheValidationAreIgnoredAndSilent) {
    Gate game;
    ASSERT_TRUE(game.ready);
    SoundManager& sound = *SoundManager::Instance();
    game.Open();
    game.Type("198");
    EXPECT_TRUE(sound.IsPlaying("fx_click")) << "a key clicks while the gate listens";
    const int played = game.motor->Count("play");
    EXPECT_GT(played, 0);
    game.Type("5");
    ASSERT_TRUE(game.view->Validating());
    EXPECT_FALSE(game.view->m_backspaceButton->ActiveSelf());
    sound.StopSound("fx_click");
    const int atFourthDigit = game.motor->Count("play");
    game.Type("12");
    EXPECT_EQ(game.view->Input(), "1985");
    EXPECT_EQ(game.Input().GetText(), "1985");
    EXPECT_FALSE(sound.IsPlaying("fx_click"));
    EXPECT_EQ(game.motor->Count("play"), atFourthDigit);
    ASSERT_TRUE(game.AwaitClosed());
    EXPECT_EQ(game.answers, (std::vector<Answer>{{"grown-ups-corner", "settings", true}}));
}

// Three refusals in a row rest the keypad a minute, each further one twice as long up to a
// quarter of an hour; the keys come back when the rest is over, and a granted year clears
// the count.
TEST(AgeGateViewTest, RefusalsInARowRestTheKeypadLongerEachTimeUpToAQuarterOfAnHour) {
    Gate game;
    ASSERT_TRUE(game.ready);
    const struct {
        std::int64_t seconds;
        const char* shown;
    } rests[] = {{0, ""}, {0, ""}, {60, "1:00"}, {120, "2:00"}, {240, "4:00"}, {480, "8:00"}, {900, "15:00"},
                 {900, "15:00"}};
    SystemClock::TimePoint now = kNow;
    for (std::size_t i = 0; i < std::size(rests); ++i) {
        SCOPED_TRACE(i + 1);
        game.TypeYear("2020");
        EXPECT_EQ(AgeGateRest::SecondsLeft(), rests[i].seconds);
        game.Open();
        if (rests[i].seconds == 0) {
            EXPECT_FALSE(game.RestShown());
            game.Tap(kBesideThePanel);
            ASSERT_TRUE(game.AwaitClosed());
            continue;
        }
        ASSERT_TRUE(game.RestShown());
        EXPECT_TRUE(game.view->Resting());
        EXPECT_EQ(game.RestText(), Gate::Countdown(rests[i].shown));
        now += std::chrono::seconds(rests[i].seconds - 1);
        SystemClock::SetNowForTests(now);
        game.Frames(1);
        EXPECT_EQ(game.RestText(), Gate::Countdown("0:01"));
        now += 1s;
        SystemClock::SetNowForTests(now);
        game.Frames(1);
        EXPECT_FALSE(game.RestShown()) << "the keys are back once the rest is over";
        EXPECT_EQ(game.Input().GetText(), Localize(AgeGateView::kPlaceholderKey));
        game.Tap(kBesideThePanel);
        ASSERT_TRUE(game.AwaitClosed());
    }
    EXPECT_TRUE(std::all_of(game.answers.begin(), game.answers.end(), [](const Answer& a) { return !a.granted; }));
    EXPECT_EQ(game.answers.size(), std::size(rests));

    game.TypeYear("1985");
    EXPECT_EQ(AgeGateRest::RefusedInARow(), 0);
    game.TypeYear("2020");
    game.TypeYear("2021");
    EXPECT_EQ(AgeGateRest::SecondsLeft(), 0) << "the count started over with the granted year";
}

TEST(AgeGateViewTest, TheRestGoesOnAfterTheGameIsStartedAgain) {
    testing::TempDir folder;
    const fs::path store = folder.Path() / "prefs.sqlite";
    {
        Gate game(store);
        ASSERT_TRUE(game.ready);
        for (const char* year : {"2020", "2021", "2022"}) game.TypeYear(year);
    }
    Gate again(store);
    ASSERT_TRUE(again.ready);
    EXPECT_EQ(AgeGateRest::RefusedInARow(), 3);
    again.Open();
    EXPECT_TRUE(again.RestShown());
    EXPECT_EQ(again.RestText(), Gate::Countdown("1:00"));
}

// The overlay taken while a year is judged: no answer, whether the tap comes in the pause
// or over the verdict; a refusal already judged still counts. The next open starts afresh.
TEST(AgeGateViewTest, ClosingThroughTheOverlayBeforeTheAnswerRaisesNothing) {
    const struct {
        const char* year;
        double after;  // real seconds after the 4th digit
        int refused;
    } cases[] = {{"1985", 0.2, 0}, {"1985", 0.75, 0}, {"2020", 0.75, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.year) + " after " + std::to_string(c.after));
        Gate game;
        ASSERT_TRUE(game.ready);
        game.Open();
        const Color initial = game.Input().GetColor();
        game.Type(c.year);
        game.Seconds(c.after);
        EXPECT_EQ(game.Input().GetColor() != initial, c.after > AgeGateView::kValidationPause) << "when the tap comes";
        game.Tap(kBesideThePanel);
        ASSERT_TRUE(game.AwaitClosed());
        game.Seconds(2.0);  // longer than a verdict would have gone on
        EXPECT_TRUE(game.answers.empty());
        EXPECT_EQ(AgeGateRest::RefusedInARow(), c.refused);
        EXPECT_TRUE(InFront(HomeView::kViewId));

        game.Open();
        EXPECT_EQ(game.Input().GetText(), Localize(AgeGateView::kPlaceholderKey));
        EXPECT_EQ(game.Input().GetColor(), initial);
        EXPECT_EQ(game.Input().GetTransform().LocalScale().x, 1.0f);
        game.Type("1990");
        ASSERT_TRUE(game.AwaitClosed());
        EXPECT_EQ(game.answers, (std::vector<Answer>{{"grown-ups-corner", "settings", true}}));
    }
}

// A grown-up at the home screen: the parents' button, a wrong year, then the right one;
// the home screen leaves for the settings, whose back button leads home again.
TEST(AgeGateViewTest, FromTheHomeScreenThroughTheGateTheSettingsAreAskedFor) {
    Gate game;
    ASSERT_TRUE(game.ready);
    GameObject& parents = ViewInFront()->GetTransform().Find("ParentsButton")->GetGameObject();
    game.TapButton(parents);
    game.Seconds(0.7);
    ASSERT_TRUE(game.view->IsOpened());
    game.Type("2020");
    ASSERT_TRUE(game.AwaitClosed());
    EXPECT_TRUE(InFront(HomeView::kViewId));

    game.TapButton(parents);
    game.Seconds(0.7);
    game.Type("1985");
    ASSERT_TRUE(game.AwaitClosed());
    EXPECT_EQ(game.answers, (std::vector<Answer>{{HomeView::kViewId, "settings", false},
                                                 {HomeView::kViewId, "settings", true}}));
    game.Seconds(1.5);
    UIView* settings = ViewInFront();
    ASSERT_TRUE(settings && settings->Id() == "settings");
    EXPECT_FALSE(InFront(HomeView::kViewId));
    // And back home with the settings' own button.
    game.TapButton(settings->GetTransform().Find("BackButton")->GetGameObject());
    game.Seconds(1.5);
    EXPECT_TRUE(InFront(HomeView::kViewId));
}

}  // namespace
}  // namespace quodra
