/*
 * Turns a resource name into a JSON path under one process-wide root and reads that file, refusing
 * names that could lead out of the folder.
 */
#include "platform/core/Resources.h"

#include "platform/core/WholeFile.h"

namespace quodra {
namespace {

std::filesystem::path& RootPath() {
    static std::filesystem::path root;
    return root;
}

bool IsPlainRelative(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute() || path.has_root_name()) return false;
    // Whole parts are compared: "a/../b" is refused although it stays inside, while "a..b" passes.
    for (const auto& part : path)
        if (part == "..") return false;
    return true;
}

}  // namespace

void Resources::SetRoot(std::filesystem::path folder) { RootPath() = std::move(folder); }

const std::filesystem::path& Resources::Root() { return RootPath(); }

std::optional<std::string> Resources::LoadText(std::string_view name) {
    const std::filesystem::path relative = std::filesystem::path(std::string(name) + ".json");
    if (!IsPlainRelative(relative)) return std::nullopt;
    return WholeFile::ReadText(RootPath() / relative);
}

}  // namespace quodra
