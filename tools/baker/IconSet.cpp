// quodra_icons SVG OUTDIR NAME SIZE...: the desktop icon at each size, as the hicolor theme
// lays them out (OUTDIR/<n>x<n>/apps/NAME.png), drawn by the baker's own renderer.
#include "BakeError.h"
#include "SvgRenderer.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    using namespace quodra::bake;
    if (argc < 5) {
        std::fputs("usage: quodra_icons SVG OUTDIR NAME SIZE...\n", stderr);
        return 2;
    }
    const std::filesystem::path svg = argv[1];
    const std::filesystem::path out = argv[2];
    const std::string name = argv[3];
    try {
        for (int i = 4; i < argc; ++i) {
            // A size that does not start with a number makes stoi throw. The catch below then
            // returns 1, and icons written for earlier sizes stay on disk.
            const int size = std::stoi(argv[i]);
            // Size 48 and the name app give OUTDIR/48x48/apps/app.png.
            const std::filesystem::path folder = out / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
            std::filesystem::create_directories(folder);
            const std::vector<std::uint8_t> png = SvgRenderer::EncodePng(SvgRenderer::RenderFile(svg, size, size));
            std::ofstream file(folder / (name + ".png"), std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
            // The stream is tested once for both steps: if the file could not be opened, the write
            // fails as well, so either problem ends here with the path in the message.
            if (!file) throw BakeError(folder / (name + ".png"), "file", "cannot be written");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
