// Loading a scripted-input file (--script) of 1 MB and 10 MB: read, checked and turned
// into actions. The file is taps and drags, one action a line, on objects and on pixels,
// as a long demo run writes them; it lies in a fresh folder under the system's temporary
// folder. The two figures should be about ten times apart: a load costs the same per byte
// whatever the file's length.
// Run: build/release/bin/input_script_bench
#include "BenchFolder.h"
#include "platform/input/InputScript.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace quodra {
namespace {


// A valid script of at least bytes bytes: a tap, a drag and a down-move-up, over and over.
std::string ScriptOfSize(std::size_t bytes) {
    std::string text = "[\n";
    double at = 0.0;
    char line[256];
    for (long i = 0; text.size() < bytes; ++i) {
        const char* separator = text.size() == 2 ? "" : ",\n";
        int n = 0;
        switch (i % 5) {
            case 0:
                n = std::snprintf(line, sizeof line,
                                  "%s  {\"action\": \"tap\", \"at\": %.3f, \"object\": \"Piece%ld\"}", separator,
                                  at, i % 12);
                at += 0.25;
                break;
            case 1:
                n = std::snprintf(line, sizeof line,
                                  "%s  {\"action\": \"drag\", \"at\": %.3f, \"from\": {\"object\": \"Piece%ld\"}, "
                                  "\"to\": {\"x\": %ld, \"y\": %ld}, \"duration\": 0.5}",
                                  separator, at, i % 12, 100 + i % 1700, 80 + i % 900);
                at += 0.75;
                break;
            case 2:
                n = std::snprintf(line, sizeof line, "%s  {\"action\": \"down\", \"at\": %.3f, \"x\": %ld, \"y\": %ld}",
                                  separator, at, 200 + i % 1500, 100 + i % 800);
                at += 0.05;
                break;
            case 3:
                n = std::snprintf(line, sizeof line,
                                  "%s  {\"action\": \"move\", \"at\": %.3f, \"x\": %ld.5, \"y\": %ld, "
                                  "\"note\": \"scratch stroke\"}",
                                  separator, at, 250 + i % 1500, 120 + i % 800);
                at += 0.05;
                break;
            default:
                n = std::snprintf(line, sizeof line, "%s  {\"action\": \"up\", \"at\": %.3f, \"x\": %ld, \"y\": %ld}",
                                  separator, at, 300 + i % 1500, 140 + i % 800);
                at += 0.25;
                break;
        }
        text.append(line, static_cast<std::size_t>(n));
    }
    return text + "\n]\n";
}

void BM_LoadScript(benchmark::State& state) {
    BenchFolder folder;
    const std::filesystem::path file = folder.Path() / "demo.json";
    const std::string text = ScriptOfSize(static_cast<std::size_t>(state.range(0)));
    std::ofstream(file, std::ios::binary) << text;
    std::size_t actions = 0;
    for (auto _ : state) {
        const InputScript::Result loaded = InputScript::Load(file);
        if (!loaded.error.empty()) {
            state.SkipWithError(loaded.error.c_str());
            break;
        }
        actions = loaded.script.Actions().size();
        benchmark::DoNotOptimize(actions);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["actions"] = static_cast<double>(actions);
}
BENCHMARK(BM_LoadScript)->Arg(1 << 20)->Arg(10 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quodra

BENCHMARK_MAIN();
