// quodra_bake: bakes the authored content into what the game loads.
//   quodra_bake --content <content dir> --embedded <out> --remote <out> --resources <out>
//               --stamps <dir> [--soundfont <sf2>] [--jobs <n>]
// Exits 0 when everything baked; 1 with one line per problem ("<file>: <element>:
// <reason>") otherwise; 2 on a wrong command line.
#include "AudioBaker.h"
#include "BakeError.h"
#include "ContentBaker.h"
#include "platform/assets/Sha256.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultSoundfont = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// Returns the exit code for a wrong command line, so main can report and leave in one statement.
int Usage(const std::string& problem) {
    std::cerr << "quodra_bake: " << problem << "\n"
              << "usage: quodra_bake --content <dir> --embedded <dir> --remote <dir> --resources <dir> --stamps <dir>"
                 " [--soundfont <sf2>] [--jobs <n>]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quodra::bake;
    // Only the optional settings get a default. The required ones stay out of the map, which is
    // how their absence is noticed below.
    std::map<std::string, std::string> options{{"--soundfont", kDefaultSoundfont}, {"--jobs", "0"}};
    // Arguments are taken in pairs of name and value. The value is not examined here, so "--jobs
    // --content" stores "--content" as the number of jobs, and a repeated option keeps its last
    // value.
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if (name != "--content" && name != "--embedded" && name != "--remote" && name != "--resources" &&
            name != "--stamps" && name != "--soundfont" && name != "--jobs")
            return Usage("unknown option " + name);
        if (i + 1 >= argc) return Usage(name + " needs a value");
        options[name] = argv[i + 1];
    }
    // This has to come before the reads with operator[], which would insert an empty text for a
    // missing option without any error.
    for (const char* required : {"--content", "--embedded", "--remote", "--resources", "--stamps"})
        if (!options.contains(required)) return Usage(std::string(required) + " is missing");

    const auto started = std::chrono::steady_clock::now();
    ContentBakeSettings settings;
    settings.content = options["--content"];
    settings.embedded = options["--embedded"];
    settings.remote = options["--remote"];
    // Content and audio keep their stamps in separate subfolders of the same directory.
    settings.stamps = fs::path(options["--stamps"]) / "content";
    try {
        settings.jobs = std::stoi(options["--jobs"]);
    } catch (const std::exception&) {
        return Usage("--jobs " + options["--jobs"] + " is not a number");
    }
    // The animation baker has no version of its own: this program's bytes stand for it.
    if (const std::optional<std::string> self = quodra::Sha256::OfFile("/proc/self/exe"))
        settings.animationBakerVersion = *self;

    int failures = 0;
    ContentBakeReport report;
    try {
        report = ContentBaker(settings).Run();
    } catch (const std::exception& error) {
        // When Run throws, report was never assigned, so it holds just this one error and is
        // printed and counted like the others.
        report.errors.emplace_back(error.what());
    }
    const double contentSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    for (const std::string& note : report.notes) std::cout << "quodra_bake: note: " << note << "\n";
    for (const std::string& error : report.errors) std::cerr << error << "\n";
    failures += static_cast<int>(report.errors.size());

    // The audio is baked even when the content failed, so one run shows the problems of both. An
    // exception from here counts as a single problem.
    try {
        AudioBakeSettings audio;
        audio.sources = fs::path(options["--content"]) / "sounds";
        audio.resources = options["--resources"];
        audio.soundfont = options["--soundfont"];
        audio.stamps = fs::path(options["--stamps"]) / "audio";
        audio.mixer = fs::path(options["--content"]) / "resources" / "Mixer.json";
        BakeAudio(audio);
    } catch (const std::exception& error) {
        std::cerr << error.what() << "\n";
        ++failures;
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The exit code is decided only after both bakes have run; the summary below is printed only
    // on success.
    if (failures > 0) {
        std::cerr << "quodra_bake: " << failures << " problem" << (failures == 1 ? "" : "s") << "; the bake failed\n";
        return 1;
    }
    std::printf("quodra_bake: %d worlds, %d levels, %d themes; %d pieces baked, %d unchanged; content %.1f s, all %.1f s\n",
                report.worlds, report.levels, report.seasons, report.unitsBaked, report.unitsKept, contentSeconds, seconds);
    return 0;
}
