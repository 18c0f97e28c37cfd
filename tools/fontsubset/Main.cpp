// quodra_font_subset: cuts the shipped fonts down to the characters the game shows.
//   quodra_font_subset --base <ranges file> --strings <string files dir> --out <dir>
//                      [--whole <font>]... <font>...
// The fonts named by --whole are copied as they are but count for the check.
// Exits 0 with one line giving the bytes before and after; 1 with one line a problem
// ("<file>: <element>: <reason>", a character no font has among them); 2 on a wrong command line.
#include "FontSubsetBake.h"
#include "FontSubsetError.h"

#include <chrono>
#include <iostream>
#include <string>

namespace {

int Usage(const std::string& problem) {
    std::cerr << "quodra_font_subset: " << problem << "\n"
              << "usage: quodra_font_subset --base <file> --strings <dir> --out <dir> [--whole <font>]... <font>...\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quodra::fonts;
    FontSubsetSettings settings;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!arg.starts_with("--")) {
            settings.fonts.emplace_back(arg);
            continue;
        }
        if (i + 1 >= argc) return Usage(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--base") settings.baseList = value;
        else if (arg == "--strings") settings.strings = value;
        else if (arg == "--out") settings.out = value;
        else if (arg == "--whole") settings.wholeFonts.emplace_back(value);
        else return Usage("unknown option " + arg);
    }
    if (settings.baseList.empty() || settings.strings.empty() || settings.out.empty())
        return Usage("--base, --strings and --out are all needed");
    if (settings.fonts.empty()) return Usage("no fonts given");

    const auto started = std::chrono::steady_clock::now();
    FontSubsetBake bake(std::move(settings));
    try {
        const auto problems = bake.Run();
        for (const std::string& problem : problems) std::cerr << problem << "\n";
        if (!problems.empty()) return 1;
    } catch (const FontSubsetError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    } catch (const std::exception& e) {
        std::cerr << "quodra_font_subset: " << e.what() << "\n";
        return 1;
    }
    std::uintmax_t before = 0;
    std::uintmax_t after = 0;
    for (const auto& result : bake.Results()) {
        before += result.sourceBytes;
        after += result.subsetBytes;
    }
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    std::cout << "quodra_font_subset: " << bake.Results().size() << " fonts, " << before << " -> " << after
              << " bytes in " << ms << " ms\n";
    return 0;
}
