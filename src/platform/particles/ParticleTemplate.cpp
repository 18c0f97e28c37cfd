/*
 * Turns JSON text into ParticleSettings, and settings into objects in the scene. Parse walks the
 * JSON tree with helpers that take a value and the path leading to it; the first error throws out
 * of the whole walk, and Parse turns it into a reason for the caller. LoadSettings reads a
 * resource and passes it to Parse, and Load hands the result to FromSettings, whose template runs
 * Build on the same stored settings whenever it makes an object. Build then recurses over the
 * nested effects, just as the parsing did.
 */
#include "platform/particles/ParticleTemplate.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/particles/ParticleRenderer.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/particles/UiParticleRenderer.h"
#include "platform/render/Texture.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <utility>

namespace quodra {
namespace {

using Json = nlohmann::json;

// Thrown by Fail and caught in Parse, so it does not leave this translation unit. It does not
// derive from std::exception, so a handler for that type would miss it.
struct Malformed {
    std::string reason;
};

// Being noreturn lets callers go on after the call as if their check had passed, and lets Choice
// end without a return. An empty where means the root of the document, and then the message
// carries no path.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw Malformed{where.empty() ? what : where + ": " + what};
}

// Builds the path shown in error messages. A radius inside the second child's shape gives
// "children[1].shape.radius"; keys at the root get no leading dot.
std::string Join(const std::string& where, const std::string& key) { return where.empty() ? key : where + "." + key; }

// JSON numbers are read as double, so a value such as 1e39 is finite here but does not fit a
// float. The limit is tested before the cast, because converting an out-of-range double to float
// is undefined.
float Number(const Json& value, const std::string& where) {
    if (!value.is_number()) Fail(where, "expected a number");
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > std::numeric_limits<float>::max())
        Fail(where, "the number is out of range");
    return static_cast<float>(number);
}

ParticleRange Range(const Json& value, const std::string& where) {
    if (value.is_number()) return ParticleRange::Constant(Number(value, where));
    if (!value.is_object()) Fail(where, "expected a number or {\"min\": a, \"max\": b}");
    // Unknown keys are looked for before missing ones, so {"mni": 1, "max": 2} is reported at
    // "mni" and not as a range lacking "min".
    for (const auto& [key, item] : value.items())
        if (key != "min" && key != "max") Fail(Join(where, key), "unknown field");
    // Both keys must be known to exist before the lookups below: operator[] on a const Json has
    // undefined behaviour for a missing key.
    if (!value.contains("min") || !value.contains("max")) Fail(where, "a range needs both \"min\" and \"max\"");
    return {Number(value["min"], Join(where, "min")), Number(value["max"], Join(where, "max"))};
}

// Gives 0-15 for a hexadecimal digit of either case and -1 for any other character, which Colour
// tests before combining digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Tells by form alone whether a value is meant as a single colour. Any string counts, even a badly
// written one, so that Colour gets to report what is wrong with it. An array counts when it holds
// 3 or 4 numbers; their range is checked later, in Colour.
bool IsColour(const Json& value) {
    if (value.is_string()) return true;
    if (!value.is_array() || value.size() < 3 || value.size() > 4) return false;
    for (const Json& channel : value)
        if (!channel.is_number()) return false;
    return true;
}

Color Colour(const Json& value, const std::string& where) {
    if (value.is_string()) {
        const std::string text = value.get<std::string>();
        // The size is tested first, so text[0] is not read from an empty string. Only 7 or 9
        // characters pass, which leaves whole pairs of digits after the '#' and at most four bytes
        // to fill.
        if ((text.size() != 7 && text.size() != 9) || text[0] != '#') Fail(where, "expected \"#RRGGBB\" or \"#RRGGBBAA\"");
        std::uint8_t bytes[4] = {255, 255, 255, 255};
        // i steps over the digit pairs while b counts the bytes. "#FF8000" gives 255, 8 * 16 + 0 =
        // 128 and 0; the fourth byte keeps its initial 255, so a colour without alpha is opaque.
        for (std::size_t i = 1, b = 0; i < text.size(); i += 2, ++b) {
            const int high = HexDigit(text[i]);
            const int low = HexDigit(text[i + 1]);
            if (high < 0 || low < 0) Fail(where, "'" + text + "' is not a hexadecimal colour");
            bytes[b] = static_cast<std::uint8_t>(high * 16 + low);
        }
        return Color::FromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
    }
    if (!IsColour(value)) Fail(where, "expected a colour: \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b(, a)]");
    // Starts at 1 so that [r, g, b] leaves alpha opaque. IsColour has already limited the array to
    // four entries, which keeps i inside channels.
    float channels[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < value.size(); ++i) {
        channels[i] = Number(value[i], where + "[" + std::to_string(i) + "]");
        if (channels[i] < 0.0f || channels[i] > 1.0f) Fail(where, "colour channels go from 0 to 1");
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

// Tries the forms in turn: a single colour, then "oneOf", then a min/max blend. An array that is
// not a colour, such as [1, 2], matches none of them and is refused by the object check.
ParticleColorChoice ColourChoice(const Json& value, const std::string& where) {
    if (IsColour(value)) return ParticleColorChoice::Constant(Colour(value, where));
    if (!value.is_object()) Fail(where, "expected a colour, {\"min\": c, \"max\": c} or {\"oneOf\": [...]}");
    if (value.contains("oneOf")) {
        // With "oneOf" known to be present, a size other than 1 means that some other key stands
        // beside it, "min" and "max" included.
        if (value.size() != 1) Fail(where, "\"oneOf\" stands alone");
        const Json& list = value["oneOf"];
        const std::string at = Join(where, "oneOf");
        // The upper limit also guards the loop below, which writes choice.colors[i] for each
        // entry. An empty list is refused because there would be nothing to pick from.
        if (!list.is_array() || list.empty() || list.size() > ParticleColorChoice::MaxColors)
            Fail(at, "expected a list of 1-" + std::to_string(ParticleColorChoice::MaxColors) + " colours");
        ParticleColorChoice choice;
        choice.mode = ParticleColorChoice::Mode::Pick;
        choice.count = list.size();
        for (std::size_t i = 0; i < list.size(); ++i) choice.colors[i] = Colour(list[i], at + "[" + std::to_string(i) + "]");
        return choice;
    }
    for (const auto& [key, item] : value.items())
        if (key != "min" && key != "max") Fail(Join(where, key), "unknown field");
    if (!value.contains("min") || !value.contains("max")) Fail(where, "a colour range needs both \"min\" and \"max\"");
    return ParticleColorChoice::Blend(Colour(value["min"], Join(where, "min")), Colour(value["max"], Join(where, "max")));
}

// Keys as [time, value] pairs.
template <class Add>
void Keys(const Json& value, const std::string& where, Add add) {
    if (!value.is_array() || value.empty()) Fail(where, "expected a list of [time, value] keys");
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const Json& key = value[i];
        if (!key.is_array() || key.size() != 2) Fail(at, "expected a key [time, value]");
        if (std::optional<std::string> refused = add(Number(key[0], at), key[1], at)) Fail(at, *refused);
    }
}

// A bare number is a constant curve; anything else must be a list of keys.
ParticleCurve Curve(const Json& value, const std::string& where) {
    if (value.is_number()) return ParticleCurve::Constant(Number(value, where));
    ParticleCurve curve;
    Keys(value, where, [&](float time, const Json& v, const std::string& at) { return curve.AddKey(time, Number(v, at)); });
    return curve;
}

ParticleGradient Gradient(const Json& value, const std::string& where) {
    ParticleGradient gradient;
    // Only the string form stands for a single colour here. A bare [1, 0, 0] is taken as a list of
    // keys and refused at its first entry, which is not a [time, colour] pair.
    if (value.is_string()) {
        gradient.AddKey(0.0f, Colour(value, where));
        return gradient;
    }
    Keys(value, where, [&](float time, const Json& v, const std::string& at) { return gradient.AddKey(time, Colour(v, at)); });
    return gradient;
}

bool Bool(const Json& value, const std::string& where) {
    if (!value.is_boolean()) Fail(where, "expected true or false");
    return value.get<bool>();
}

// Accepts whole numbers from low to high, both included; 3.0 is refused because JSON reads it as a
// floating-point number. high must not be negative, since it is cast to unsigned below.
std::int64_t Integer(const Json& value, const std::string& where, std::int64_t low, std::int64_t high) {
    if (!value.is_number_integer()) Fail(where, "expected a whole number");
    // Large unsigned values must be caught before the signed read. 18446744073709551615 would turn
    // into -1 as an int64, which lies within the range allowed for "sortingOrder".
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(high))
        Fail(where, "must be " + std::to_string(low) + "-" + std::to_string(high));
    const std::int64_t number = value.get<std::int64_t>();
    if (number < low || number > high) Fail(where, "must be " + std::to_string(low) + "-" + std::to_string(high));
    return number;
}

// Matches the string exactly, case included. The names are gathered while the options fail to
// match, so when Fail is reached the message lists them all.
template <class E>
E Choice(const Json& value, const std::string& where, std::initializer_list<std::pair<const char*, E>> options) {
    std::string names;
    for (const auto& [name, option] : options) {
        if (value.is_string() && value.get<std::string>() == name) return option;
        names += std::string(names.empty() ? "" : ", ") + "\"" + name + "\"";
    }
    Fail(where, "expected one of " + names);
}

// Fields that are not given keep the defaults of ParticleShape, and each field is read whatever
// the type is: a "point" may still carry an "angle".
ParticleShape Shape(const Json& value, const std::string& where) {
    if (!value.is_object()) Fail(where, "expected an object");
    ParticleShape shape;
    for (const auto& [key, item] : value.items()) {
        const std::string at = Join(where, key);
        if (key == "type")
            shape.type = Choice<ParticleShapeType>(item, at, {{"point", ParticleShapeType::Point},
                                                              {"circle", ParticleShapeType::Circle},
                                                              {"cone", ParticleShapeType::Cone}});
        else if (key == "radius")
            shape.radius = Number(item, at);
        else if (key == "angle")
            shape.angle = Number(item, at);
        else if (key == "direction")
            shape.direction = Number(item, at);
        else
            Fail(at, "unknown field");
    }
    return shape;
}

// Keeps the bursts in the order written. An empty list is accepted, unlike an empty list of keys
// or colours.
std::vector<ParticleBurst> Bursts(const Json& value, const std::string& where) {
    if (!value.is_array()) Fail(where, "expected a list of {\"time\": s, \"count\": n}");
    std::vector<ParticleBurst> bursts;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string at = where + "[" + std::to_string(i) + "]";
        const Json& entry = value[i];
        if (!entry.is_object()) Fail(at, "expected {\"time\": s, \"count\": n}");
        ParticleBurst burst;
        for (const auto& [key, item] : entry.items()) {
            if (key == "time")
                burst.time = Number(item, Join(at, key));
            else if (key == "count")
                burst.count = Range(item, Join(at, key));
            else
                Fail(Join(at, key), "unknown field");
        }
        bursts.push_back(burst);
    }
    return bursts;
}

// A value that is not a string, or a path that leads out of the resource folder, makes the
// template malformed. A missing file only costs a warning and gives null, so the effect still
// loads.
std::shared_ptr<Texture> LoadTexture(const Json& value, const std::string& where, std::string_view source) {
    if (!value.is_string()) Fail(where, "expected the path of a PNG below the resource folder");
    const std::filesystem::path relative(value.get<std::string>());
    // An absolute path must be refused before the join below, because operator/ drops the left
    // side when the right one is absolute. The root name is tested separately: on Windows
    // "C:star.png" counts as relative and still names a drive.
    bool plain = !relative.empty() && relative.is_relative() && !relative.has_root_name();
    for (const auto& part : relative)
        if (part == "..") plain = false;
    if (!plain) Fail(where, "'" + relative.string() + "' must be a path inside the resource folder");
    const std::filesystem::path file = Resources::Root() / relative;
    // With an error code the file test does not throw; a failure to look at the file returns false
    // and is handled like a missing one.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        Log::Warning("[Particles] " + std::string(source.empty() ? "A particle template" : source) + ": texture '" +
                     relative.string() + "' not found; the built-in sparkle is drawn instead");
        return nullptr;
    }
    return Texture::Load(file);  // null (after its own error line) for a broken PNG: the sparkle stands in
}

// Reads one effect and, through "children", those nested in it. The root has depth 0, and the
// limit is checked before any field is read. Textures are loaded during the walk, so a texture
// warning can appear even for a template that is refused afterwards.
ParticleSettings Settings(const Json& json, const std::string& where, std::string_view source, int depth) {
    if (!json.is_object()) Fail(where, "expected an object");
    if (depth > ParticleSettings::MaxDepth)
        Fail(where, "children nest deeper than " + std::to_string(ParticleSettings::MaxDepth) + " levels");
    ParticleSettings s;
    for (const auto& [key, item] : json.items()) {
        const std::string at = Join(where, key);
        if (key == "duration") s.duration = Number(item, at);
        else if (key == "looping") s.looping = Bool(item, at);
        else if (key == "playOnAwake") s.playOnAwake = Bool(item, at);
        else if (key == "maxParticles")
            s.maxParticles = static_cast<int>(Integer(item, at, 1, ParticleSettings::MaxParticlesLimit));
        else if (key == "simulationSpace")
            s.simulationSpace = Choice<ParticleSimulationSpace>(
                item, at, {{"local", ParticleSimulationSpace::Local}, {"world", ParticleSimulationSpace::World}});
        else if (key == "stopAction")
            s.stopAction = Choice<ParticleStopAction>(item, at, {{"none", ParticleStopAction::None},
                                                                 {"destroy", ParticleStopAction::Destroy},
                                                                 {"disable", ParticleStopAction::Disable}});
        else if (key == "seed")
            s.seed = static_cast<std::uint32_t>(Integer(item, at, 0, std::numeric_limits<std::uint32_t>::max()));
        else if (key == "rateOverTime") s.rateOverTime = Number(item, at);
        else if (key == "bursts") s.bursts = Bursts(item, at);
        else if (key == "shape") s.shape = Shape(item, at);
        else if (key == "startLifetime") s.startLifetime = Range(item, at);
        else if (key == "startSpeed") s.startSpeed = Range(item, at);
        else if (key == "startSize") s.startSize = Range(item, at);
        else if (key == "startRotation") s.startRotation = Range(item, at);
        else if (key == "rotationSpeed") s.rotationSpeed = Range(item, at);
        else if (key == "startColor") s.startColor = ColourChoice(item, at);
        else if (key == "gravity") s.gravity = Number(item, at);
        else if (key == "drag") s.drag = Number(item, at);
        else if (key == "sizeOverLifetime") s.sizeOverLifetime = Curve(item, at);
        else if (key == "colorOverLifetime") s.colorOverLifetime = Gradient(item, at);
        else if (key == "texture") s.texture = LoadTexture(item, at, source);
        else if (key == "blending") s.blend = Choice<ParticleBlend>(item, at, {{"alpha", ParticleBlend::Alpha}});
        else if (key == "renderer")
            s.renderer = Choice<ParticleRendererKind>(item, at, {{"world", ParticleRendererKind::World},
                                                                 {"ui", ParticleRendererKind::Ui}});
        else if (key == "sortingOrder")
            s.sortingOrder = static_cast<int>(
                Integer(item, at, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        else if (key == "uiScale") s.uiScale = Number(item, at);
        else if (key == "children") {
            // Each child starts from the default settings and inherits nothing from its parent.
            // One malformed child throws through all levels, so the whole template is refused.
            if (!item.is_array()) Fail(at, "expected a list of effects");
            for (std::size_t i = 0; i < item.size(); ++i)
                s.children.push_back(Settings(item[i], at + "[" + std::to_string(i) + "]", source, depth + 1));
        } else
            Fail(at, "unknown field");
    }
    return s;
}

}  // namespace

std::optional<ParticleSettings> ParticleTemplate::Parse(std::string_view text, std::string* problem,
                                                        std::string_view source) {
    // The caller may pass no place for the reason. On success *problem is left untouched.
    auto refuse = [problem](std::string reason) -> std::optional<ParticleSettings> {
        if (problem) *problem = std::move(reason);
        return std::nullopt;
    };
    const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions switched off, a syntax error shows up only as a discarded value, so this
    // test must come before the tree is used.
    if (json.is_discarded()) return refuse("not valid JSON");
    try {
        ParticleSettings settings = Settings(json, "", source, 0);
        // The walk checks fields one by one; Problem() is the test whose failure makes a
        // ParticleSystem refuse its settings, so running it here rejects them at load time.
        if (std::optional<std::string> bad = settings.Problem()) return refuse(*bad);
        return settings;
    } catch (const Malformed& malformed) {
        return refuse(malformed.reason);
    }
}

// Nothing is logged by Parse for a refusal, so the reason it hands back is logged here, once.
std::optional<ParticleSettings> ParticleTemplate::LoadSettings(std::string_view name) {
    const std::string label = std::string(name);
    const std::optional<std::string> text = Resources::LoadText(name);
    if (!text) {
        Log::Error("[Particles] Particle template '" + label + "' not found in the built-in resources");
        return std::nullopt;
    }
    std::string problem;
    std::optional<ParticleSettings> settings = Parse(*text, &problem, label + ".json");
    if (!settings) Log::Error("[Particles] Particle template '" + label + "' is malformed: " + problem);
    return settings;
}

Template ParticleTemplate::Load(std::string_view name) {
    std::optional<ParticleSettings> settings = LoadSettings(name);
    if (!settings) return {};
    // The object is named after the file, as an authored template would be.
    return FromSettings(std::filesystem::path(std::string(name)).filename().string(), std::move(*settings));
}

// The settings are moved into one const object held by shared_ptr, so copies of the lambda share
// it, and it lives as long as any of them.
Template ParticleTemplate::FromSettings(std::string name, ParticleSettings settings) {
    auto shared = std::make_shared<const ParticleSettings>(std::move(settings));
    // Copied before name is moved from below. Copying it in the lambda's capture instead would
    // depend on the order in which the arguments are evaluated.
    std::string objectName = name;
    return Template(std::move(name), [shared, objectName](Transform* parent) {
        return Build(*shared, objectName, parent);
    });
}

GameObject* ParticleTemplate::Build(const ParticleSettings& settings, const std::string& name, Transform* parent) {
    GameObject* object = GameObject::Create(name, parent);
    if (settings.renderer == ParticleRendererKind::Ui) {
        // The renderer first: a system that plays on awake already emits through its scale.
        object->AddComponent<UiParticleRenderer>()->SetScale(settings.uiScale);
    } else {
        object->AddComponent<ParticleRenderer>()->SetSortingOrder(settings.sortingOrder);
    }
    // The system gets its own copy without the nested effects, which become objects of their own
    // below. The settings passed in stay whole for the next Build.
    ParticleSettings own = settings;
    own.children.clear();
    object->AddComponent<ParticleSystem>(std::move(own));
    // Children are numbered from 1 under their parent's name: the second child of the first child
    // of "MagicPoof" is "MagicPoof 1 2". They are built after the parent's system has been added,
    // so none of them exists yet when that system is created.
    for (std::size_t i = 0; i < settings.children.size(); ++i)
        Build(settings.children[i], name + " " + std::to_string(i + 1), &object->GetTransform());
    return object;
}

}  // namespace quodra
