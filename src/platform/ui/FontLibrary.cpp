/*
 * Opens each font on first request and hands out the same Font afterwards. Get resolves the name
 * to a full path, then looks among the open fonts and the failed paths before it tries the file.
 * The library owns the fonts; callers get plain pointers that stay valid until it is destroyed at
 * program exit.
 */
#include "platform/ui/FontLibrary.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/ui/Font.h"

#include <SDL_ttf.h>

#include <map>
#include <memory>
#include <optional>
#include <set>

namespace quodra {
namespace {

struct Library {
    std::optional<std::filesystem::path> folder;
    std::map<std::string, std::unique_ptr<Font>> fonts;
    std::set<std::string> failed;

    ~Library() {
        // Fonts must be closed before TTF_Quit, and members would otherwise be destroyed only
        // after this body.
        fonts.clear();
        if (TTF_WasInit() > 0) TTF_Quit();
    }
};

Library& TheLibrary() {
    static Library library;
    return library;
}

}  // namespace

void FontLibrary::SetFolder(std::filesystem::path folder) { TheLibrary().folder = std::move(folder); }

std::filesystem::path FontLibrary::Folder() {
    const Library& library = TheLibrary();
    if (library.folder) return *library.folder;
    return Resources::Root().parent_path() / "fonts";
}

std::filesystem::path FontLibrary::Resolve(std::string_view file) {
    const std::filesystem::path path(file);
    if (path.is_absolute()) return path;
    return Folder() / path;
}

Font* FontLibrary::Get(std::string_view file) {
    Library& library = TheLibrary();
    // Normalizing lets "x/../a.ttf" and "a.ttf" share one font. The key includes the folder, so
    // after SetFolder a relative name is looked up afresh.
    const std::string key = Resolve(file).lexically_normal().string();
    if (auto it = library.fonts.find(key); it != library.fonts.end()) return it->second.get();
    if (library.failed.contains(key)) return nullptr;
    std::string error;
    std::unique_ptr<Font> font = Font::Open(key, error);
    if (!font) {
        Log::Error("Font " + key + " cannot be used: " + error + "; text in it is not drawn");
        library.failed.insert(key);
        return nullptr;
    }
    Font* raw = font.get();
    library.fonts.emplace(key, std::move(font));
    return raw;
}

std::vector<std::string> FontLibrary::FallbacksFor(std::string_view file) {
    const std::string name = std::filesystem::path(file).filename().string();
    // Boldness is judged by the file name alone: "DejaVuSans-Bold.ttf" skips the DejaVu entry and
    // gets the Droid font, then the bold Nanum and Loma.
    const bool bold = name.find("Bold") != std::string::npos;
    std::vector<std::string> fonts;
    if (!name.starts_with("DejaVuSans")) fonts.push_back(bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
    fonts.push_back("DroidSansFallbackFull.ttf");
    fonts.push_back(bold ? "NanumSquareRoundB.ttf" : "NanumSquareRoundR.ttf");
    fonts.push_back(bold ? "Loma-Bold.ttf" : "Loma.ttf");
    return fonts;
}

}  // namespace quodra
