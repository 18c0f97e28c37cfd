// The support mail the settings screen opens: a mailto: link with a subject and a body
// that carries the technical lines support needs to answer (the app, what installed it,
// the platform, the network, the device's locale).
#pragma once

#include <string>
#include <string_view>

namespace quodra {

// What the technical lines tell, gathered by ContactMail::CurrentFacts.
struct TechnicalFacts {
    std::string version;
    std::string packageId;
    std::string installer;  // empty when no package manager installed the game
    std::string platform;
    int reachability = 0;   // 0 no network, 1 mobile data, 2 a local network
    std::string language;   // the device's, "fr"
    std::string country;    // the device's, "CA"; may be empty
};

class ContactMail {
public:
    // "mailto:" + address + "?subject=" + subject + "&body=" + body, each escaped with
    // StringExtensions::ToEscapeURL. The address's part before its last "@" and its
    // domain are escaped apart and joined by a literal "@": some mail programs show an
    // escaped one as "%40". The body is bodyFormat with technical in place of "{0}".
    static std::string MailtoLink(std::string_view address, std::string_view subject, std::string_view bodyFormat,
                                  std::string_view technical);
    // Every "{0}" of format replaced by value; anything else, other braces too, kept as it is.
    static std::string FormatBody(std::string_view format, std::string_view value);
    // Six lines joined by line feeds (none after the last), each a label, a colon, a
    // no-break space and the value: v version, i package, s installer, p platform,
    // n reachability, l language-country ("fr-CA", "fr-" without a country).
    static std::string GetTechnicalInformations(const TechnicalFacts& facts);
    // This build and device, asked now. A desktop reaches the internet through a local
    // network or not at all: 2 or 0.
    static TechnicalFacts CurrentFacts();
};

}  // namespace quodra
