/*
 * Hands out build-time strings as views without copying them; compilation stops with an error when
 * any of the three macros is undefined.
 */
#include "screens/Constants.h"

#if !defined(QUODRA_TERMS_OF_USE_URL) || !defined(QUODRA_PRIVACY_POLICY_URL) || !defined(QUODRA_CONTACT_EMAIL)
#error "The build defines the terms, privacy and support addresses"
#endif

namespace quodra {

std::string_view Constants::TermsOfUseURL() { return QUODRA_TERMS_OF_USE_URL; }
std::string_view Constants::PrivacyPolicyURL() { return QUODRA_PRIVACY_POLICY_URL; }
std::string_view Constants::ContactEmailAddress() { return QUODRA_CONTACT_EMAIL; }

}  // namespace quodra
