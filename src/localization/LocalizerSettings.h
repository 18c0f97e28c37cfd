// How the localizer finds its string files and which locale it falls back to.
#pragma once

#include <string>

namespace quodra {

struct LocalizerSettings {
    std::string fallbackLocale = "English";  // loaded when the wanted locale cannot be
    // Prefix of a string file's resource name, ending with a slash: the English file is
    // the resource "Localizations/English".
    std::string localizationFolder = "Localizations/";
    // The current locale is read back from the preference store rather than from memory.
    bool restoreSelectedLocale = false;
};

}  // namespace quodra
