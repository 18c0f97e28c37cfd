// The short form screens use for their texts: Localize("data.preload.finished").
#pragma once

#include "localization/Localizer.h"

#include <string>
#include <string_view>

namespace quodra {

// The current language's text of the key, or the key itself (see Localizer::Localize).
inline std::string Localize(std::string_view key) { return Localizer::Localize(key); }

}  // namespace quodra
