/*
 * Reads animation clips from JSON and writes their values for a given moment onto a tree of
 * objects. Load and FromResource fetch the text and choose a fallback name, then both go through
 * FromJson, which runs Parse and logs the reason if no clip came back. Sample clamps the time,
 * finds the object of each curve by its path, evaluates the curve and applies the result to one
 * property. Evaluation searches the keys by bisection, so they must be in time order, which
 * AddCurve ensures.
 */
#include "platform/ui/AnimationClip.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/WholeFile.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/NumberText.h"
#include "platform/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace quodra {
namespace {

using Json = nlohmann::json;

// The property names a clip file may use, matched exactly and with case. The array's size is
// written out, so adding a name means raising the count as well.
constexpr std::array<std::pair<std::string_view, ClipProperty>, 18> PropertyNames{{
    {"localPosition.x", ClipProperty::LocalPositionX},
    {"localPosition.y", ClipProperty::LocalPositionY},
    {"localPosition.z", ClipProperty::LocalPositionZ},
    {"localScale.x", ClipProperty::LocalScaleX},
    {"localScale.y", ClipProperty::LocalScaleY},
    {"localScale.z", ClipProperty::LocalScaleZ},
    {"localScale", ClipProperty::LocalScale},
    {"localRotation", ClipProperty::LocalRotation},
    {"anchoredPosition.x", ClipProperty::AnchoredPositionX},
    {"anchoredPosition.y", ClipProperty::AnchoredPositionY},
    {"sizeDelta.x", ClipProperty::SizeDeltaX},
    {"sizeDelta.y", ClipProperty::SizeDeltaY},
    {"canvasGroup.alpha", ClipProperty::CanvasGroupAlpha},
    {"color.r", ClipProperty::ColorR},
    {"color.g", ClipProperty::ColorG},
    {"color.b", ClipProperty::ColorB},
    {"color.a", ClipProperty::ColorA},
    {"active", ClipProperty::Active},
}};

// The type is tested first because get<double> throws on a value such as a string.
bool IsFiniteNumber(const Json& j) { return j.is_number() && std::isfinite(j.get<double>()); }

// Reads a clip; on the first problem returns the reason instead.
struct Parsed {
    // Null whenever error holds a reason; with a clip, error is empty.
    std::shared_ptr<AnimationClip> clip;
    std::string error;
};

// Builds the clip piece by piece and gives up at the first problem, so a file with one bad key
// yields no clip at all rather than a partial one. The messages carry the index of the faulty
// entry, for example curves[2].keys[0].
Parsed Parse(std::string_view text, std::string name) {
    // The last argument turns parse exceptions off; malformed text comes back as a discarded value
    // instead.
    const Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) return {nullptr, "not valid JSON"};
    if (!root.is_object()) return {nullptr, "the top level is not an object"};
    if (!root.contains("length") || !IsFiniteNumber(root["length"]) || root["length"].get<double>() < 0.0)
        return {nullptr, "\"length\" must be a number of seconds, 0 or more"};
    const double length = root["length"].get<double>();

    ClipWrap wrap = ClipWrap::Once;
    if (root.contains("wrap")) {
        const Json& w = root["wrap"];
        // A value that is not a string becomes an empty one, which matches none of the names and
        // is refused below.
        const std::string value = w.is_string() ? w.get<std::string>() : std::string();
        if (value == "once")
            wrap = ClipWrap::Once;
        else if (value == "loop")
            wrap = ClipWrap::Loop;
        else if (value == "clampForever")
            wrap = ClipWrap::ClampForever;
        else
            return {nullptr, "\"wrap\" must be \"once\", \"loop\" or \"clampForever\""};
    }
    // A name in the file wins over the caller's. One that is not a string is ignored, not refused.
    if (root.contains("name") && root["name"].is_string()) name = root["name"].get<std::string>();
    auto clip = std::make_shared<AnimationClip>(std::move(name), length, wrap);

    if (root.contains("curves")) {
        const Json& curves = root["curves"];
        if (!curves.is_array()) return {nullptr, "\"curves\" must be an array"};
        for (std::size_t i = 0; i < curves.size(); ++i) {
            const Json& c = curves[i];
            const std::string where = "curves[" + std::to_string(i) + "]";
            if (!c.is_object()) return {nullptr, where + " is not an object"};
            AnimationClip::Curve curve;
            if (c.contains("path")) {
                if (!c["path"].is_string()) return {nullptr, where + ".path must be a string"};
                curve.path = c["path"].get<std::string>();
            }
            if (!c.contains("property") || !c["property"].is_string())
                return {nullptr, where + ".property must be a string"};
            const std::string propertyName = c["property"].get<std::string>();
            const std::optional<ClipProperty> property = AnimationClip::ParseProperty(propertyName);
            if (!property) return {nullptr, where + ".property \"" + propertyName + "\" is not a known property"};
            curve.property = *property;
            if (c.contains("interpolation")) {
                // Handled like wrap: anything but a string turns into an empty one and ends in the
                // error.
                const Json& m = c["interpolation"];
                const std::string value = m.is_string() ? m.get<std::string>() : std::string();
                if (value == "linear")
                    curve.interpolation = AnimationClip::Interpolation::Linear;
                else if (value == "step")
                    curve.interpolation = AnimationClip::Interpolation::Step;
                else
                    return {nullptr, where + ".interpolation must be \"linear\" or \"step\""};
            }
            if (!c.contains("keys") || !c["keys"].is_array() || c["keys"].empty())
                return {nullptr, where + ".keys must be a non-empty array"};
            const Json& keys = c["keys"];
            for (std::size_t k = 0; k < keys.size(); ++k) {
                const Json& key = keys[k];
                const std::string at = where + ".keys[" + std::to_string(k) + "]";
                if (!key.is_array() || key.size() != 2 || !IsFiniteNumber(key[0]) || !IsFiniteNumber(key[1]))
                    return {nullptr, at + " must be [time, value] with two numbers"};
                const double time = key[0].get<double>();
                if (time < 0.0) return {nullptr, at + " has a negative time"};
                // Equal times pass, so two keys at the same time can make the value jump. Keys out
                // of order are refused here, although AddCurve would sort them.
                if (!curve.keys.empty() && time < curve.keys.back().time)
                    return {nullptr, at + " comes before the key ahead of it"};
                curve.keys.push_back({time, key[1].get<float>()});
            }
            clip->AddCurve(std::move(curve));
        }
    }

    if (root.contains("events")) {
        const Json& events = root["events"];
        if (!events.is_array()) return {nullptr, "\"events\" must be an array"};
        for (std::size_t i = 0; i < events.size(); ++i) {
            const Json& e = events[i];
            const std::string where = "events[" + std::to_string(i) + "]";
            if (!e.is_object() || !e.contains("time") || !IsFiniteNumber(e["time"]))
                return {nullptr, where + ".time must be a number"};
            if (!e.contains("name") || !e["name"].is_string() || e["name"].get<std::string>().empty())
                return {nullptr, where + ".name must be a non-empty string"};
            const double time = e["time"].get<double>();
            // Checked before AddEvent, which would clamp the time into the clip without a word.
            if (time < 0.0 || time > length)
                return {nullptr,
                        where + ".time " + NumberText(time) + " is outside the clip's length " + NumberText(length)};
            clip->AddEvent(time, e["name"].get<std::string>());
        }
    }
    return {clip, {}};
}

// Follows the path one name at a time and gives null as soon as a name is not found. An empty path
// is the root itself, and empty pieces are skipped, so "a//b" equals "a/b". For "a/b" the pieces
// start at 0 and 2; start then becomes 4, past the size of 3, and the walk ends.
GameObject* FindPath(GameObject& root, const std::string& path) {
    Transform* t = &root.GetTransform();
    std::size_t start = 0;
    while (t && start < path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) t = t->Find(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    return t ? &t->GetGameObject() : nullptr;
}

// Position, scale and colour are read whole, changed in one component and written back, so
// separate curves for x and y of one object do not undo each other. A property whose component the
// object lacks is skipped without a log line.
void Apply(GameObject& target, ClipProperty property, float value) {
    Transform& t = target.GetTransform();
    auto position = [&t](int axis, float v) {
        Vector3 p = t.LocalPosition();
        (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = v;
        t.SetLocalPosition(p);
    };
    auto scale = [&t](int axis, float v) {
        Vector3 s = t.LocalScale();
        // Axis -1 stands for the plain "localScale" property: x and y get the same value and z is
        // left alone.
        if (axis < 0)
            s.x = s.y = v;
        else
            (axis == 0 ? s.x : axis == 1 ? s.y : s.z) = v;
        t.SetLocalScale(s);
    };
    auto color = [&target](int channel, float v) {
        Graphic* graphic = target.GetComponent<Graphic>();
        if (!graphic) return;
        Color c = graphic->GetColor();
        (channel == 0 ? c.r : channel == 1 ? c.g : channel == 2 ? c.b : c.a) = v;
        graphic->SetColor(c);
    };
    switch (property) {
        case ClipProperty::LocalPositionX: position(0, value); break;
        case ClipProperty::LocalPositionY: position(1, value); break;
        case ClipProperty::LocalPositionZ: position(2, value); break;
        case ClipProperty::LocalScaleX: scale(0, value); break;
        case ClipProperty::LocalScaleY: scale(1, value); break;
        case ClipProperty::LocalScaleZ: scale(2, value); break;
        case ClipProperty::LocalScale: scale(-1, value); break;
        case ClipProperty::LocalRotation: t.SetLocalRotation(value); break;
        case ClipProperty::AnchoredPositionX:
        case ClipProperty::AnchoredPositionY:
        case ClipProperty::SizeDeltaX:
        case ClipProperty::SizeDeltaY: {
            RectTransform* rt = target.GetComponent<RectTransform>();
            if (!rt) return;
            if (property == ClipProperty::AnchoredPositionX) rt->SetAnchoredPosition({value, rt->AnchoredPosition().y});
            if (property == ClipProperty::AnchoredPositionY) rt->SetAnchoredPosition({rt->AnchoredPosition().x, value});
            if (property == ClipProperty::SizeDeltaX) rt->SetSizeDelta({value, rt->SizeDelta().y});
            if (property == ClipProperty::SizeDeltaY) rt->SetSizeDelta({rt->SizeDelta().x, value});
            break;
        }
        case ClipProperty::CanvasGroupAlpha:
            if (CanvasGroup* group = target.GetComponent<CanvasGroup>()) group->SetAlpha(value);
            break;
        case ClipProperty::ColorR: color(0, value); break;
        case ClipProperty::ColorG: color(1, value); break;
        case ClipProperty::ColorB: color(2, value); break;
        case ClipProperty::ColorA: color(3, value); break;
        case ClipProperty::Active: {
            // Curves carry only numbers, so 0.5 is the switching point: a linear curve from 0 to 1
            // over 2 seconds turns the object on at 1 second.
            const bool active = value >= 0.5f;
            // Sampling repeats the same state many times over, so SetActive is called only when
            // the state differs.
            if (target.ActiveSelf() != active) target.SetActive(active);
            break;
        }
    }
}

}  // namespace

// A negative, infinite or nan length becomes 0, which keeps 0 to m_length a valid range for the
// clamps in AddEvent and Sample.
AnimationClip::AnimationClip(std::string name, double length, ClipWrap wrap)
    : m_name(std::move(name)), m_length(std::isfinite(length) ? std::max(0.0, length) : 0.0), m_wrap(wrap) {}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::filesystem::path& file) {
    const std::optional<std::string> text = WholeFile::ReadText(file);
    if (!text) {
        Log::Error("AnimationClip " + file.string() + ": cannot be read");
        return nullptr;
    }
    // The full path labels log lines, while the stem is the fallback name: "open" for
    // "clips/open.json".
    return FromJson(*text, file.string(), file.stem().string());
}

// Returns null, after logging, when the text is refused. The source labels the log line and also
// serves as the clip's name when the caller passes none and the file has none.
std::shared_ptr<AnimationClip> AnimationClip::FromJson(std::string_view json, const std::string& source,
                                                       std::string name) {
    Parsed parsed = Parse(json, name.empty() ? source : std::move(name));
    if (!parsed.clip) Log::Error("AnimationClip " + source + ": " + parsed.error + "; the clip is not used");
    return parsed.clip;
}

std::shared_ptr<AnimationClip> AnimationClip::FromResource(std::string_view name) {
    const std::string file = std::string(name) + ".json";
    const std::optional<std::string> text = Resources::LoadText(name);
    if (!text) {
        Log::Error("AnimationClip " + file + ": no such resource");
        return nullptr;
    }
    // Only the last part of a resource name becomes the fallback name: "panels/open" gives "open",
    // and a name without a slash is used whole.
    const std::size_t slash = name.find_last_of('/');
    return FromJson(*text, file, std::string(slash == std::string_view::npos ? name : name.substr(slash + 1)));
}

std::optional<ClipProperty> AnimationClip::ParseProperty(std::string_view name) {
    for (const auto& [text, property] : PropertyNames)
        if (text == name) return property;
    return std::nullopt;
}

void AnimationClip::AddCurve(Curve curve) {
    // A curve without keys would evaluate to 0 and Sample would write that to the property, so it
    // is dropped here.
    if (curve.keys.empty()) return;
    // Stable, so keys that share a time keep their given order and the last of them starts the
    // segment that follows.
    std::stable_sort(curve.keys.begin(), curve.keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    m_curves.push_back(std::move(curve));
}

void AnimationClip::AddEvent(double time, std::string name) {
    // The finite test comes first because clamp would let a nan through. In a clip of 2 seconds an
    // event at 3 moves to 2, and one at -1 to 0.
    Event event{std::clamp(std::isfinite(time) ? time : 0.0, 0.0, m_length), std::move(name)};
    // Inserting after the events with the same time keeps those in the order they were added.
    const auto at = std::upper_bound(m_events.begin(), m_events.end(), event.time,
                                     [](double t, const Event& e) { return t < e.time; });
    m_events.insert(at, std::move(event));
}

float AnimationClip::Curve::Evaluate(double time) const {
    if (keys.empty()) return 0.0f;
    // Before the first key and after the last the end values hold. These two returns also mean
    // that a time strictly between them has a key on both sides, which the search below relies on
    // when it steps back by one.
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The first key after the time; the one before it starts the segment.
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), time, [](double t, const Key& k) { return t < k.time; });
    const Key& b = *next;
    const Key& a = *(next - 1);
    // Step holds the earlier key's value right up to the next key's time. The comparison of times
    // keeps the division below from ever having a zero divisor.
    if (interpolation == Interpolation::Step || b.time <= a.time) return a.value;
    // Keys of 10 at 1 second and 20 at 3 seconds, read at 1.5: f is 0.25 and the result 12.5.
    const double f = (time - a.time) / (b.time - a.time);
    return static_cast<float>(a.value + (b.value - a.value) * f);
}

// Curves are applied in the order they were added, so when two drive the same property of the same
// object the later one wins.
void AnimationClip::Sample(GameObject& root, double time) const {
    // Times are not wrapped here: in a clip of 2 seconds, 3 shows the end, so a caller that loops
    // has to pass the time within the loop.
    const double t = std::clamp(time, 0.0, m_length);
    for (const Curve& curve : m_curves) {
        // Looked up at each sample, so objects added or moved since the last one are taken into
        // account. A path that leads nowhere skips its curve and leaves the others working.
        GameObject* target = FindPath(root, curve.path);
        if (!target || !target->IsAlive()) continue;
        Apply(*target, curve.property, curve.Evaluate(t));
    }
}

}  // namespace quodra
