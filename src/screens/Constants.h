// The addresses of this build that the settings screen opens for a grown-up: build
// settings, given to CMake as QUODRA_TERMS_OF_USE_URL, QUODRA_PRIVACY_POLICY_URL and
// QUODRA_CONTACT_EMAIL (src/screens/CMakeLists.txt holds the defaults).
#pragma once

#include <string_view>

namespace quodra {

class Constants {
public:
    static std::string_view TermsOfUseURL();
    static std::string_view PrivacyPolicyURL();
    static std::string_view ContactEmailAddress();  // a plain address, "support@quodra.example"
};

}  // namespace quodra
