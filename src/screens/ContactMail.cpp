/*
 * Builds the support link from plain values and keeps no state between calls. The steps fit
 * together in order: CurrentFacts gathers the values, GetTechnicalInformations turns them into
 * lines, and MailtoLink puts such lines into the body through FormatBody before escaping it.
 */
#include "screens/ContactMail.h"

#include "localization/NativeLocale.h"
#include "platform/app/AppInfo.h"
#include "platform/app/NetworkStatus.h"
#include "startup/StringExtensions.h"

#include <initializer_list>
#include <utility>

namespace quodra {

std::string ContactMail::MailtoLink(std::string_view address, std::string_view subject, std::string_view bodyFormat,
                                    std::string_view technical) {
    std::string link = "mailto:";
    // "a@b@c" splits into "a@b" and "c"; without any "@" the whole address is escaped as one
    // piece.
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos) {
        link += StringExtensions::ToEscapeURL(address);
    } else {
        link += StringExtensions::ToEscapeURL(address.substr(0, at));
        link += '@';
        link += StringExtensions::ToEscapeURL(address.substr(at + 1));
    }
    link += "?subject=" + StringExtensions::ToEscapeURL(subject);
    // The value goes in before the escaping, so its line feeds are escaped along with the rest of
    // the body.
    link += "&body=" + StringExtensions::ToEscapeURL(FormatBody(bodyFormat, technical));
    return link;
}

std::string ContactMail::FormatBody(std::string_view format, std::string_view value) {
    constexpr std::string_view placeholder = "{0}";
    std::string body;
    for (std::size_t from = 0;;) {
        const std::size_t at = format.find(placeholder, from);
        if (at == std::string_view::npos) {
            body += format.substr(from);
            return body;
        }
        body += format.substr(from, at - from);
        body += value;
        // The search goes on behind the placeholder in format, not in the result, so a "{0}"
        // inside value is not replaced again. "a{0}b{0}" with "x" gives "axbx".
        from = at + placeholder.size();
    }
}

std::string ContactMail::GetTechnicalInformations(const TechnicalFacts& facts) {
    constexpr std::string_view noBreakSpace = "\u00A0";
    const std::initializer_list<std::pair<const char*, std::string>> lines = {
        {"v", facts.version},
        {"i", facts.packageId},
        {"s", facts.installer},
        {"p", facts.platform},
        {"n", std::to_string(facts.reachability)},
        {"l", facts.language + "-" + facts.country},
    };
    std::string text;
    for (const auto& [label, value] : lines) {
        // The separator goes before each line but the first, which leaves none at the end.
        if (!text.empty()) text += '\n';
        text.append(label).append(":").append(noBreakSpace).append(value);
    }
    return text;
}

// The designated initializers have to keep the order in which TechnicalFacts declares its fields.
TechnicalFacts ContactMail::CurrentFacts() {
    return {
        .version = std::string(AppInfo::Version()),
        .packageId = std::string(AppInfo::PackageId()),
        .installer = std::string(AppInfo::InstallerName()),
        .platform = std::string(AppInfo::PlatformName()),
        .reachability = NetworkStatus::Reachable() ? 2 : 0,
        .language = NativeLocale::GetLanguageCode(),
        .country = NativeLocale::GetCountryCode(),
    };
}

}  // namespace quodra
