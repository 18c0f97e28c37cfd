/*
 * Parses command-line arguments with two tables: flags that take a value map to a setter that
 * checks and stores it, and switches map to a bool to turn on. One loop walks the arguments in
 * order, accepts both "--flag value" and "--flag=value", and stops at the first error. Options are
 * stored as they are read, so after an error the result still holds the earlier ones; the error
 * text has to be looked at first.
 */
#include "platform/app/LaunchOptions.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>
#include <set>

namespace quodra {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    // The number must use up the whole text: "12x" stops before the end and "" yields an error
    // code. In the first case out has already been set to 12, so its value counts only when this
    // returns true.
    return ec == std::errc() && ptr == end;
}

bool ParseWindow(const std::string& text, int& width, int& height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    // "1280x720" splits at the first x into 1280 and 720. In "1280x720x2" the second part is
    // "720x2", which ParseNumber refuses. Both sides must lie between 1 and 16384; they may have
    // been written even when the result is false.
    return ParseNumber(text.substr(0, x), width) && ParseNumber(text.substr(x + 1), height) && width >= 1 &&
           height >= 1 && width <= 16384 && height <= 16384;
}

}  // namespace

LaunchOptions::Result LaunchOptions::Parse(const std::vector<std::string>& args) {
    Result result;
    // The setters and the switch pointers refer into result, so neither table may be kept beyond
    // this call.
    LaunchOptions& o = result.options;
    using Setter = std::function<std::string(const std::string&)>;  // returns an error or ""

    const std::map<std::string, Setter> withValue = {
        {"--window",
         [&o](const std::string& v) -> std::string {
             // GameHost::Open then uses the size asked for here instead of the remembered window
             // placement.
             o.windowGiven = true;
             return ParseWindow(v, o.windowWidth, o.windowHeight) ? "" : "--window takes WIDTHxHEIGHT, e.g. 1280x720";
         }},
        {"--frames",
         [&o](const std::string& v) -> std::string {
             long n = 0;
             if (!ParseNumber(v, n) || n < 1) return "--frames takes a whole number of at least 1";
             o.frames = n;
             return "";
         }},
        {"--fixed-dt",
         [&o](const std::string& v) -> std::string {
             double dt = 0;
             // The finite test is needed for "nan", which parses as a number and would pass both
             // range comparisons, since each is false for it.
             if (!ParseNumber(v, dt) || !std::isfinite(dt) || dt <= 0.0 || dt > 10.0)
                 return "--fixed-dt takes seconds greater than 0 and at most 10, e.g. 0.016";
             o.fixedDeltaTime = dt;
             return "";
         }},
        {"--data-dir",
         [&o](const std::string& v) -> std::string {
             if (v.empty()) return "--data-dir takes a folder";
             o.dataDir = v;
             return "";
         }},
        {"--log-file",
         [&o](const std::string& v) -> std::string {
             if (v.empty()) return "--log-file takes a file name";
             o.logFile = v;
             return "";
         }},
        {"--script",
         [&o](const std::string& v) -> std::string {
             if (v.empty()) return "--script takes a file name";
             o.script = v;
             return "";
         }},
        {"--content-url",
         [&o](const std::string& v) -> std::string {
             const bool web = v.starts_with("http://") || v.starts_with("https://");
             // The position just after "://", 7 for http and 8 for https. An address that ends
             // there names no host and is refused. Without "://" the sum wraps round to a
             // meaningless position, but then web is false and the setter returns before using it.
             const std::size_t host = v.find("://") + 3;
             if (!web || v.size() <= host || v.find_first_of(" \t\r\n") != std::string::npos)
                 return "--content-url takes an http:// or https:// address, e.g. http://127.0.0.1:8080";
             if (v.find('@', host) != std::string::npos && v.find('@', host) < v.find('/', host))
                 return "--content-url takes no user or password; the access token is a setting of the build";
             o.contentUrl = v;
             while (o.contentUrl->size() > host && o.contentUrl->back() == '/') o.contentUrl->pop_back();
             return "";
         }},
        {"--locale",
         [&o](const std::string& v) -> std::string {
             o.locale = SystemLanguageFromName(v);
             return o.locale ? "" : "--locale takes a language name such as French, German or ChineseTraditional";
         }},
        {"--level",
         [&o](const std::string& v) -> std::string {
             const std::size_t slash = v.find('/');
             // Exactly one slash with text on both sides: "/cow", "farm/" and "a/b/c" are refused.
             // Whether such a level exists is not checked here.
             if (slash == std::string::npos || slash == 0 || slash + 1 == v.size() ||
                 v.find('/', slash + 1) != std::string::npos)
                 return "--level takes a world and one of its levels, e.g. farm/cow";
             o.level = v;
             return "";
         }},
        {"--screenshot",
         [&o](const std::string& v) -> std::string {
             if (v.empty()) return "--screenshot takes a file name";
             o.screenshot = v;
             return "";
         }},
        {"--frame-times",
         [&o](const std::string& v) -> std::string {
             if (v.empty()) return "--frame-times takes a file name";
             o.frameTimes = v;
             return "";
         }},
    };
    const std::map<std::string, bool*> switches = {
        {"--fullscreen", &o.fullscreen}, {"--headless", &o.headless}, {"--autoplay", &o.autoplay},
        {"--version", &o.showVersion},   {"--help", &o.showHelp},
        {"-h", &o.showHelp},
    };

    std::set<std::string> given;  // flags with a value: each at most once
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        if (auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag = flag.substr(0, eq);
        }
        // A switch takes no value: "--headless=1" falls through to the setters, is not found there
        // and ends as an unknown option. Repeating a switch is harmless, as it only sets its bool
        // again.
        if (auto s = switches.find(flag); s != switches.end() && !inlineValue) {
            *s->second = true;
            // A demand for full screen counts as a window choice too, so a remembered windowed
            // placement does not override it.
            if (flag == "--fullscreen") o.windowGiven = true;
            continue;
        }
        auto setter = withValue.find(flag);
        if (setter == withValue.end()) {
            result.error = "unknown option '" + args[i] + "' (see --help)";
            return result;
        }
        // "--log-file=" passes here, as its inline value is present though empty; the setter then
        // refuses it.
        if (!inlineValue && i + 1 >= args.size()) {
            result.error = flag + " needs a value (see --help)";
            return result;
        }
        // "--log-file --headless" lost its value; a file named so is still "./--headless".
        if (!inlineValue) {
            const std::string& next = args[i + 1];
            // The next argument is looked up without its "=value" part, so "--log-file --frames=3"
            // is caught as well. A value such as "-5" is no known option and goes on to the
            // setter, which gives its own message.
            const bool option = withValue.contains(next.substr(0, next.find('='))) || switches.contains(next);
            if (next.starts_with("-") && option) {
                result.error = flag + " needs a value (got the option '" + next + "')";
                return result;
            }
        }
        if (!given.insert(flag).second) {
            result.error = flag + " is given twice (see --help)";
            return result;
        }
        // Stepping i here keeps the loop from reading the value as a flag. The index is in range
        // because a missing value was refused above.
        const std::string value = inlineValue ? *inlineValue : args[++i];
        if (std::string error = setter->second(value); !error.empty()) {
            // An address may carry a password: it is not echoed.
            result.error = flag == "--content-url" ? error : error + " (got '" + value + "')";
            return result;
        }
    }
    return result;
}

std::string LaunchOptions::Usage() {
    // This text is not built from the tables in Parse, so a new or changed option has to be
    // entered here as well.
    return "Usage: quodra [options]\n"
           "  --window WxH        window size in pixels (default 1280x720)\n"
           "  --fullscreen        fill the screen\n"
           "  --headless          no window or sound device (offscreen video, dummy audio)\n"
           "  --frames N          quit after N frames\n"
           "  --fixed-dt SECONDS  advance game and real time by exactly this each frame, without waiting\n"
           "  --data-dir DIR      where preferences and caches are kept (default: XDG data and cache folders)\n"
           "  --log-file FILE     also add the log to the end of FILE (a text file; never replaced)\n"
           "  --script FILE       play the timed taps and drags listed in FILE (JSON)\n"
           "  --screenshot FILE   at exit, save the last frame drawn as a PNG\n"
           "  --frame-times FILE  at exit, write what each frame took (milliseconds of work, waits left out) and\n"
           "                      the moment it showed (the strip coasting, a stroke...) as CSV\n"
           "  --content-url URL   fetch downloadable worlds from URL (http:// or https://) instead of the build's "
           "address\n"
           "  --locale LANGUAGE   play in this language instead of the device's (English, French, "
           "ChineseTraditional...)\n"
           "  --level WORLD/LEVEL after the start, play this level (e.g. farm/cow) instead of the home screen\n"
           "  --autoplay          the game plays itself through the input, as a child would: the screens, then\n"
           "                      each level (with --level, that level alone)\n"
           "  --version           print the version and exit\n"
           "  --help              print this help and exit\n";
}

}  // namespace quodra
