/*
 * Checks how the contact mail is put together, with fixed facts so that the expected strings can
 * be written out in full. The facts become labelled lines, the lines take the place of {0} in the
 * body's format, and the body is escaped into a mailto link with the address and the subject. The
 * last test reads the running program's own facts, with the locale set through the environment.
 */
#include "screens/ContactMail.h"

#include "platform/app/AppInfo.h"
#include "support/EnvironmentScope.h"

#include <gtest/gtest.h>

#include <string>

namespace quodra {
namespace {

constexpr const char* kNoBreak = "\u00A0";

// The installer is empty, so the "s:" line must still appear, with nothing after its no-break
// space.
TechnicalFacts SomeFacts() {
    return {.version = "1.2.3", .packageId = "com.quodra.game", .installer = "", .platform = "Linux",
            .reachability = 2, .language = "fr", .country = "CA"};
}

// The text after "&body=" of a link.
std::string BodyOf(const std::string& link) { return link.substr(link.find("&body=") + 6); }

TEST(ContactMailTest, TheTechnicalLinesAreLabelColonNoBreakSpaceValueWithNoLineFeedAfterTheLast) {
    const std::string nb = kNoBreak;
    EXPECT_EQ(ContactMail::GetTechnicalInformations(SomeFacts()),
              "v:" + nb + "1.2.3\ni:" + nb + "com.quodra.game\ns:" + nb + "\np:" + nb + "Linux\nn:" + nb + "2\nl:" +
                  nb + "fr-CA");
    TechnicalFacts noCountry = SomeFacts();
    noCountry.country = "";
    const std::string lines = ContactMail::GetTechnicalInformations(noCountry);
    // Cuts out the last line, after the final line feed; with no country the dash stays, giving
    // "fr-".
    EXPECT_EQ(lines.substr(lines.rfind('\n') + 1), "l:" + nb + "fr-");
}

TEST(ContactMailTest, TheAddressKeepsALiteralAtAndEscapesEachSideApart) {
    struct Case {
        const char* address;
        const char* start;
    };
    // An "@" inside the quoted left side becomes %40 and only the separator stays literal. An
    // address without one goes through whole, with no "@" added.
    const Case cases[] = {
        {"support@quodra.example", "mailto:support@quodra.example?subject="},
        {"help+kids@quodra.example", "mailto:help%2Bkids@quodra.example?subject="},
        {"\"a@b\"@quodra.example", "mailto:%22a%40b%22@quodra.example?subject="},  // the domain follows the last "@"
        {"nobody", "mailto:nobody?subject="},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ContactMail::MailtoLink(c.address, "", "", "").starts_with(c.start)) << c.address;
}

TEST(ContactMailTest, SpacesAreEscapedAsPercentTwentyAndLineBreaksArriveAsLineBreaks) {
    const std::string technical = ContactMail::GetTechnicalInformations(SomeFacts());
    const std::string link =
        ContactMail::MailtoLink("support@quodra.example", "A question + an idea", "Hello,\n\nDetails:\n{0}", technical);
    EXPECT_TRUE(link.starts_with("mailto:support@quodra.example?subject=A%20question%20%2B%20an%20idea&body="))
        << link;
    // Form encoding would write a space as "+", which a mail link takes for a real plus sign, so
    // no "+" may be left.
    EXPECT_EQ(link.find('+'), std::string::npos) << link;
    // The no-break space is two bytes in UTF-8, hence the %C2%A0 after each label's colon.
    EXPECT_EQ(BodyOf(link),
              "Hello%2C%0A%0ADetails%3A%0Av%3A%C2%A01.2.3%0Ai%3A%C2%A0com.quodra.game%0As%3A%C2%A0%0Ap%3A%C2%A0Linux"
              "%0An%3A%C2%A02%0Al%3A%C2%A0fr-CA");
    // A translator's <BR> breaks the line too, as a CR LF.
    EXPECT_EQ(BodyOf(ContactMail::MailtoLink("a@b", "", "Hi<BR>{0}", "x")), "Hi%0D%0Ax");
}

TEST(ContactMailTest, TheBodyReplacesEveryPlaceholderZeroAndLeavesOtherBracesAlone) {
    struct Case {
        const char* format;
        const char* body;
    };
    // Doubled braces are no escape here: in "{{0}}" the inner "{0}" is replaced and the outer pair
    // stays, giving "{INFO}".
    const Case cases[] = {
        {"{0}", "INFO"},
        {"Hi {0} and again {0}", "Hi INFO and again INFO"},
        {"{{0}} {1} {} { 0} {0", "{INFO} {1} {} { 0} {0"},
        {"no placeholder", "no placeholder"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ContactMail::FormatBody(c.format, "INFO"), c.body) << c.format;
}

// The device's locale as a desktop's environment gives it, read afresh at each call.
TEST(ContactMailTest, TheFactsAreThisBuildsAndTheDevicesLocaleNow) {
    struct Case {
        const char* locale;
        const char* language;
        const char* country;
    };
    const Case cases[] = {{"fr_CA.UTF-8", "fr", "CA"}, {"fr", "fr", ""}, {"pt_BR", "pt", "BR"}};
    for (const Case& c : cases) {
        testing::EnvironmentScope environment;
        // LANGUAGE gets no value because under gettext's rules it can outrank LC_ALL, and the
        // machine's own setting could then decide the result.
        environment.Set("LANGUAGE", std::nullopt).Set("LC_ALL", c.locale);
        const TechnicalFacts facts = ContactMail::CurrentFacts();
        EXPECT_EQ(facts.language, c.language) << c.locale;
        EXPECT_EQ(facts.country, c.country) << c.locale;
        EXPECT_EQ(facts.version, AppInfo::Version());
        EXPECT_EQ(facts.packageId, AppInfo::PackageId());
        EXPECT_EQ(facts.platform, AppInfo::PlatformName());
        // This depends on the machine the test runs on, so two values pass; 1 does not.
        EXPECT_TRUE(facts.reachability == 0 || facts.reachability == 2) << facts.reachability;
        EXPECT_EQ(facts.installer, "");  // a test program in the build tree: no package manager's
    }
}

}  // namespace
}  // namespace quodra
