/*
 * Checks which children a settings popup shows, which toggles it listens to and what its support
 * and consent buttons do. The fixture builds the tree of children and adds the popup last, passing
 * the support address along; that address decides whether the support button is shown and whether
 * a click opens something. For the length of a test the URL opener's handler is replaced by one
 * that records addresses and answers with a chosen failure, so both outcomes can be tested without
 * leaving the process.
 */
#include "services/SettingsPopUp.h"

#include "platform/app/UrlOpener.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "services/ToggleButton.h"
#include "support/TestRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quodra {
namespace {

// A toggle with its background and cursor under parent.
ToggleButton* MakeToggle(const std::string& name, Transform& parent) {
    GameObject* root = GameObject::Create(name, &parent);
    GameObject* background = GameObject::Create("Background", &root->GetTransform());
    background->AddComponent<Image>();
    // The result is dropped: the call is there to give the cursor a RectTransform.
    RectTransform::Of(*GameObject::Create("Cursor", &background->GetTransform()));
    // The toggle is added last, once its background, image and cursor exist.
    return root->AddComponent<ToggleButton>();
}

// Replaces the URL opener for one test: it records addresses instead of opening them.
class SettingsPopUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SetHandler hands back the handler it replaces. It is kept so that TearDown can restore
        // it; otherwise later code would call into a destroyed fixture.
        m_previous = UrlOpener::SetHandler([this](std::string_view url, UrlOpener::Done finish) {
            // Stored as a string of its own, because the view may not outlive the call.
            opened.emplace_back(url);
            // Answers before returning, so a test can check the outcome right after the click. An
            // empty failure text means success.
            finish({failure.empty(), failure});
        });
    }
    void TearDown() override { UrlOpener::SetHandler(std::move(m_previous)); }

    // The popup with every child it looks for; the sound switch's toggle sits one level
    // below its child, the haptics one on the child itself.
    SettingsPopUp* Build(const std::string& supportURL) {
        GameObject* root = GameObject::Create("Settings");
        content = GameObject::Create("Content", &root->GetTransform());
        sound = GameObject::Create("SoundToggle", &content->GetTransform());
        soundToggle = MakeToggle("Switch", sound->GetTransform());
        hapticsToggle = MakeToggle("HapticsToggle", content->GetTransform());
        haptics = &hapticsToggle->GetGameObject();
        support = GameObject::Create("SupportButton", &content->GetTransform());
        consent = GameObject::Create("ConsentButton", &content->GetTransform());
        // The popup comes last so that it finds the children above. A second Build adds another
        // tree and points the fixture's members at that one.
        return root->AddComponent<SettingsPopUp>(supportURL);
    }

    testing::TestRuntime runtime;
    std::vector<std::string> opened;
    std::string failure;  // what the replaced opener reports, empty for success
    GameObject* content = nullptr;
    GameObject* sound = nullptr;
    GameObject* haptics = nullptr;
    GameObject* support = nullptr;
    GameObject* consent = nullptr;
    ToggleButton* soundToggle = nullptr;
    ToggleButton* hapticsToggle = nullptr;

private:
    UrlOpener::Handler m_previous;
};

TEST_F(SettingsPopUpTest, HidesTheSwitchesAndConsentAndShowsSupportOnlyWithAnAddress) {
    struct Case {
        std::string url;
        bool supportShown;
    };
    for (const Case& c : {Case{"", false}, Case{"mailto:help@example.com", true}}) {
        SettingsPopUp* popUp = Build(c.url);
        // Both flags are off unless set, which is why the switches are hidden although their
        // objects exist. Consent is hidden with or without an address.
        EXPECT_FALSE(popUp->m_hasSoundButton);
        EXPECT_FALSE(popUp->m_hasHapticsButton);
        EXPECT_FALSE(sound->ActiveSelf()) << c.url;
        EXPECT_FALSE(haptics->ActiveSelf()) << c.url;
        EXPECT_FALSE(consent->ActiveSelf()) << c.url;
        EXPECT_EQ(support->ActiveSelf(), c.supportShown) << c.url;
        // The parent stays active, so the children are hidden one by one and the support button
        // can still be seen.
        EXPECT_TRUE(content->ActiveSelf());
    }
}

TEST_F(SettingsPopUpTest, ListensToBothSwitchesWhileItLives) {
    SettingsPopUp* popUp = Build("");
    EXPECT_EQ(soundToggle->OnToggleChanged.SubscriberCount(), 1u);
    EXPECT_EQ(hapticsToggle->OnToggleChanged.SubscriberCount(), 1u);
    soundToggle->SetSelected(false);  // the handler has nothing to do, and must not fail
    // Destroys the popup alone; the toggles live on, so their counts can still be read. A
    // subscription left behind would call a handler of a destroyed popup.
    runtime->DestroyImmediate(*popUp);
    EXPECT_EQ(soundToggle->OnToggleChanged.SubscriberCount(), 0u);
    EXPECT_EQ(hapticsToggle->OnToggleChanged.SubscriberCount(), 0u);
}

TEST_F(SettingsPopUpTest, ContactSupportOpensTheConfiguredAddress) {
    SettingsPopUp* popUp = Build("mailto:help@example.com");
    LogCapture log;
    popUp->OnContactSupportClicked();
    EXPECT_EQ(opened, (std::vector<std::string>{"mailto:help@example.com"}));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(SettingsPopUpTest, ContactSupportWithoutAnAddressOpensNothing) {
    SettingsPopUp* popUp = Build("");
    LogCapture log;
    popUp->OnContactSupportClicked();
    // The popup itself stops here and warns in its own name; the opener would have logged an error
    // instead.
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{
                                 {LogLevel::Warning, "[SettingsPopUp] 'Settings' has no support address to open"}}));
}

TEST_F(SettingsPopUpTest, AnAddressThatCannotBeOpenedIsLoggedOnce) {
    SettingsPopUp* popUp = Build("https://support.example.com");
    // Read by the handler when it runs, so it can be set after Build as long as it is set before
    // the click.
    failure = "no browser";
    LogCapture log;
    popUp->OnContactSupportClicked();
    EXPECT_EQ(opened.size(), 1u);
    // The line comes from the opener, and the popup adds none of its own.
    EXPECT_EQ(log.Entries(),
              (std::vector<LogEntry>{
                  {LogLevel::Error, "[UrlOpener] Could not open 'https://support.example.com': no browser"}}));
    // Calls the opener directly, past the popup's own test for an empty address, to check that the
    // opener refuses it too.
    UrlOpener::Open("");
    EXPECT_EQ(opened.size(), 1u);  // an empty address never reaches the opener
    EXPECT_EQ(log.Entries().back(), (LogEntry{LogLevel::Error, "[UrlOpener] Cannot open an empty address"}));
}

TEST_F(SettingsPopUpTest, ConsentRemovalOnlyWarns) {
    SettingsPopUp* popUp = Build("mailto:help@example.com");
    LogCapture log;
    popUp->OnRemoveConsentClicked();
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(log.Entries(), (std::vector<LogEntry>{{LogLevel::Warning, "Consent removal not implemented"}}));
}

TEST_F(SettingsPopUpTest, ABarePopUpNeedsNoneOfItsChildren) {
    LogCapture log;
    auto* popUp = GameObject::Create("Settings")->AddComponent<SettingsPopUp>("mailto:help@example.com");
    int opens = 0;
    popUp->OnOpenComplete.Subscribe([&opens] { ++opens; });
    popUp->Open();
    // The address belongs to the popup and not to the support button, so contacting support works
    // even without that child.
    popUp->OnContactSupportClicked();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(log.Entries().empty());
}

}  // namespace
}  // namespace quodra
