/*
 * Checks a parsed JSON document and converts it to SkeletonData, stopping at the first thing it
 * cannot accept. Reader goes through bones, slots, animations and then the default in that order,
 * because later sections look up names stored by earlier ones. Small helpers fetch and check
 * single values and report trouble through Refuse, whose exception the public Read at the end
 * turns into a failed Result. Bone positions and translate keys are divided by pixelsPerUnit on
 * the way, so that value is read before them.
 */
#include "platform/anim/SkeletonReader.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numeric>
#include <set>
#include <sstream>
#include <utility>

namespace quodra {
namespace {

using nlohmann::json;

// The first problem found ends the read; thrown inside this file only.
struct Problem {
    // Where the problem is, built up on the way down, such as: bones[2] "arm" x.
    std::string element;
    std::string reason;
};

// Being noreturn, it lets callers use a value straight after the check, as Text does with its
// iterator, and lets CurveValue end a branch without a return.
[[noreturn]] void Refuse(std::string element, std::string reason) {
    throw Problem{std::move(element), std::move(reason)};
}

std::string Quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}

// A stream drops trailing zeros, so 0.5 reads "0.5 s" where std::to_string would give "0.500000".
std::string Seconds(float value) {
    std::ostringstream out;
    out << value << " s";
    return out.str();
}

// Refuses any field of `object` not in `known`.
void OnlyFields(const json& object, const std::string& element, std::initializer_list<std::string_view> known) {
    // Optional fields fall back to defaults, so without this check a misspelt name would silently
    // leave the default in place.
    for (const auto& [key, value] : object.items())
        if (std::find(known.begin(), known.end(), key) == known.end())
            Refuse(element, "unknown field " + Quoted(key));
}

// Returns its argument, so that the check can sit inside the expression that uses the value.
const json& ObjectAt(const json& value, const std::string& element) {
    if (!value.is_object()) Refuse(element, "must be an object");
    return value;
}

const json& ArrayField(const json& object, const char* field, const std::string& element, bool required) {
    // Static because a reference to it is returned. An absent optional list thus reads as an empty
    // one, and callers need no separate case for it.
    static const json empty = json::array();
    const auto it = object.find(field);
    if (it == object.end()) {
        if (required) Refuse(element, "field " + Quoted(field) + " is missing");
        return empty;
    }
    if (!it->is_array()) Refuse(element, Quoted(field) + " must be an array");
    return *it;
}

// The range is checked on the double, before narrowing, so the cast to float cannot overflow. Both
// limits are themselves accepted.
float NumberValue(const json& value, const std::string& element) {
    if (!value.is_number()) Refuse(element, "must be a number");
    const double number = value.get<double>();
    if (!std::isfinite(number) || std::fabs(number) > 1.0e7)
        Refuse(element, "must be a number from -10000000 to 10000000");
    return static_cast<float>(number);
}

// The fallback is for an absent field only; one that is present with the wrong type, null
// included, is refused by NumberValue.
float Number(const json& object, const char* field, float fallback, const std::string& element) {
    const auto it = object.find(field);
    if (it == object.end()) return fallback;
    return NumberValue(*it, element + " " + field);
}

// Never returns an empty text. ReadBones relies on this to let an empty string stand for "no
// parent".
std::string Text(const json& object, const char* field, const std::string& element) {
    const auto it = object.find(field);
    if (it == object.end()) Refuse(element, "field " + Quoted(field) + " is missing");
    if (!it->is_string() || it->get_ref<const std::string&>().empty())
        Refuse(element, Quoted(field) + " must be a text that is not empty");
    return it->get<std::string>();
}

// Alpha has no default: three channels are refused just as five are.
Color ColorValue(const json& value, const std::string& element) {
    if (!value.is_array() || value.size() != 4) Refuse(element, "a colour is [r, g, b, a]");
    float c[4];
    for (std::size_t i = 0; i < 4; ++i) {
        c[i] = NumberValue(value[i], element);
        if (c[i] < 0.0f || c[i] > 1.0f) Refuse(element, "colour channels are 0 to 1");
    }
    return {c[0], c[1], c[2], c[3]};
}

Vector2 PairValue(const json& value, const std::string& element) {
    if (!value.is_array() || value.size() != 2) Refuse(element, "must be [x, y]");
    return {NumberValue(value[0], element), NumberValue(value[1], element)};
}

// Names must be unique because parents, slots and tracks refer to their targets by name. Each list
// keeps its own `seen` set, so a bone and a slot may share a name.
void CheckUnique(std::set<std::string>& seen, const std::string& name, const std::string& element, const char* what) {
    if (!seen.insert(name).second) Refuse(element, "a second " + std::string(what) + " named " + Quoted(name));
}

// The name must be longer than the extension, so ".png" alone is refused. Separators are refused
// too: the loader compares a part with what follows the last '/' of a path, which a part
// containing '/' could never equal. The extension is compared with case, so "arm.PNG" fails
// against ".png".
bool PlainFileName(std::string_view name, std::string_view extension) {
    if (name.size() <= extension.size() || name == "." || name == "..") return false;
    if (name.find_first_of("/\\:") != std::string_view::npos) return false;
    return name.substr(name.size() - extension.size()) == extension;
}

// The curve belongs to the span from this key to the next, as SkeletonPose::Sample applies the
// earlier key's curve. On a track's last key it is checked but has no effect.
KeyCurve CurveValue(const json& key, const std::string& element) {
    const auto it = key.find("curve");
    if (it == key.end()) return KeyCurve::Linear();
    if (it->is_string()) {
        const std::string& name = it->get_ref<const std::string&>();
        if (name == "linear") return KeyCurve::Linear();
        if (name == "stepped") return KeyCurve::Stepped();
        if (name == "easeIn") return KeyCurve::EaseIn();
        if (name == "easeOut") return KeyCurve::EaseOut();
        if (name == "easeInOut") return KeyCurve::EaseInOut();
        Refuse(element + " curve",
               "unknown curve " + Quoted(name) + " (linear, stepped, easeIn, easeOut, easeInOut or [x1, y1, x2, y2])");
    }
    if (!it->is_array() || it->size() != 4) Refuse(element + " curve", "a bezier curve is [x1, y1, x2, y2]");
    float p[4];
    for (std::size_t i = 0; i < 4; ++i) p[i] = NumberValue((*it)[i], element + " curve");
    // Only the x values are bounded. With both in 0 to 1 the bezier never runs back in time, so
    // each moment has one value; y may go outside to overshoot the keys.
    if (p[0] < 0.0f || p[0] > 1.0f || p[2] < 0.0f || p[2] > 1.0f)
        Refuse(element + " curve", "x1 and x2 of a bezier are 0 to 1");
    return KeyCurve::Bezier(p[0], p[1], p[2], p[3]);
}

// Reads one track's keys; readValue takes a key object and its element name.
template <class T, class ReadValue>
std::vector<SkeletonData::Key<T>> ReadKeys(const json& keys, const std::string& element,
                                           std::initializer_list<std::string_view> fields, ReadValue readValue) {
    // Refusing an empty array means that an empty key vector in a track stands for one thing, a
    // track that is not in the JSON. The code that skips empty tracks depends on that.
    if (!keys.is_array() || keys.empty()) Refuse(element, "must be an array of at least one key");
    if (keys.size() > SkeletonReader::kMaxKeysPerTrack)
        Refuse(element, "more than " + std::to_string(SkeletonReader::kMaxKeysPerTrack) + " keys");
    std::vector<SkeletonData::Key<T>> out;
    out.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string at = element + "[" + std::to_string(i) + "]";
        const json& key = ObjectAt(keys[i], at);
        OnlyFields(key, at, fields);
        if (!key.contains("time")) Refuse(at, "field \"time\" is missing");
        SkeletonData::Key<T> k;
        k.time = NumberValue(key["time"], at + " time");
        if (k.time < 0.0f || k.time > SkeletonReader::kMaxSeconds)
            Refuse(at, "time " + Seconds(k.time) + " is outside 0 to " + Seconds(SkeletonReader::kMaxSeconds));
        // Equal times are refused as well, since Sample divides by the time between neighbouring
        // keys. The comparison is made on floats, so two times that differ only beyond float
        // precision count as equal.
        if (!out.empty() && !(k.time > out.back().time))
            Refuse(at, "keys out of order: this key at " + Seconds(k.time) + " does not come after the key at " +
                           Seconds(out.back().time));
        k.value = readValue(key, at);
        k.curve = CurveValue(key, at);
        out.push_back(k);
    }
    return out;
}

// A missing axis takes the fallback that changes nothing: 0 for translate, 1 for scale. A scale
// key with only x = 2 therefore leaves the height as it was.
Vector2 XYOfKey(const json& key, const std::string& element, float fallback) {
    return {Number(key, "x", fallback, element), Number(key, "y", fallback, element)};
}

// Serves for one read, as Read moves m_data out at the end. It keeps a reference to the document
// and a view of the extension, so both must outlive it.
class Reader {
public:
    Reader(const json& document, std::string_view partExtension) : m_doc(document), m_extension(partExtension) {}

    SkeletonData Read() {
        const json& doc = ObjectAt(m_doc, "skeleton");
        OnlyFields(doc, "skeleton",
                   {"version", "pixelsPerUnit", "imageScale", "bones", "slots", "animations", "defaultAnimation",
                    "repeatCount"});
        // The version may be left out, but if present it must be an integer in the JSON: 1.0 is
        // refused like 2.
        if (const auto v = doc.find("version"); v != doc.end() && !(v->is_number_integer() && *v == 1))
            Refuse("version", "only version 1 is known");
        m_data.pixelsPerUnit = Number(doc, "pixelsPerUnit", 100.0f, "skeleton");
        // Tested after narrowing to float, so a positive number too small for a float, which
        // becomes 0, is refused too and cannot end up as a divisor.
        if (!(m_data.pixelsPerUnit > 0.0f)) Refuse("pixelsPerUnit", "must be above 0");
        m_data.imageScale = Number(doc, "imageScale", 1.0f, "skeleton");
        if (!(m_data.imageScale > 0.0f)) Refuse("imageScale", "must be above 0");
        ReadBones(ArrayField(doc, "bones", "skeleton", true));
        ReadSlots(ArrayField(doc, "slots", "skeleton", false));
        ReadAnimations(ArrayField(doc, "animations", "skeleton", false));
        ReadDefault(doc);
        return std::move(m_data);
    }

private:
    // Runs before the item has been checked, so it copes with one that is not an object or has no
    // usable name: the result is then just bones[2], otherwise bones[2] "arm".
    static std::string Item(const char* list, std::size_t i, const json& item) {
        std::string element = std::string(list) + "[" + std::to_string(i) + "]";
        if (item.is_object())
            if (const auto name = item.find("name"); name != item.end() && name->is_string())
                element += " " + Quoted(name->get_ref<const std::string&>());
        return element;
    }

    // Works in two passes because a bone may name a parent that is listed after it. The first pass
    // stores the bones and the parents' names; the second can then look up each name among the
    // full set.
    void ReadBones(const json& bones) {
        if (bones.empty()) Refuse("bones", "a skeleton has at least one bone");
        if (bones.size() > SkeletonReader::kMaxBones)
            Refuse("bones", "more than " + std::to_string(SkeletonReader::kMaxBones) + " bones");
        std::set<std::string> names;
        std::vector<std::string> parents;
        for (std::size_t i = 0; i < bones.size(); ++i) {
            const std::string element = Item("bones", i, bones[i]);
            const json& b = ObjectAt(bones[i], element);
            OnlyFields(b, element, {"name", "parent", "x", "y", "rotation", "scaleX", "scaleY"});
            SkeletonData::Bone bone;
            bone.name = Text(b, "name", element);
            CheckUnique(names, bone.name, element, "bone");
            const float ppu = m_data.pixelsPerUnit;
            // Positions are written in pixels and stored in units: x = 250 with the default of 100
            // pixels per unit becomes 2.5.
            bone.rest.position = {Number(b, "x", 0.0f, element) / ppu, Number(b, "y", 0.0f, element) / ppu};
            bone.rest.rotation = Number(b, "rotation", 0.0f, element);
            bone.rest.scale = {Number(b, "scaleX", 1.0f, element), Number(b, "scaleY", 1.0f, element)};
            parents.push_back(b.contains("parent") ? Text(b, "parent", element) : std::string());
            m_data.bones.push_back(std::move(bone));
        }
        for (std::size_t i = 0; i < parents.size(); ++i) {
            if (parents[i].empty()) continue;
            const int parent = m_data.FindBone(parents[i]);
            if (parent < 0) Refuse(Item("bones", i, bones[i]), "parent " + Quoted(parents[i]) + " is not a bone");
            // OrderBones would also catch this as a cycle of one, but here the message can name
            // the bone's entry.
            if (parent == static_cast<int>(i)) Refuse(Item("bones", i, bones[i]), "a bone cannot be its own parent");
            m_data.bones[i].parent = parent;
        }
        // Needs the parent indices set just above, as it climbs through them.
        OrderBones();
    }

    // Parents before children; a parent chain that comes back on itself is refused.
    void OrderBones() {
        const std::size_t count = m_data.bones.size();
        std::vector<char> placed(count, 0);
        // Climbs from each bone to its topmost ancestor not yet placed, then appends that chain in
        // reverse. With hand (0) under arm (1) under root (2), start 0 collects 0, 1, 2 and
        // appends 2, 1, 0; starts 1 and 2 then add nothing, as their bones are placed.
        for (std::size_t start = 0; start < count; ++start) {
            std::vector<int> chain;
            for (int b = static_cast<int>(start); b >= 0 && !placed[b]; b = m_data.bones[b].parent) {
                // Bones are marked as placed only after the climb ends, so on a cycle nothing else
                // would stop the loop.
                if (std::find(chain.begin(), chain.end(), b) != chain.end()) {
                    std::string cycle;
                    // Starts at the first visit of the repeated bone, which leaves out the bones
                    // that merely lead into the cycle: a under b, b under c, c under b is shown as
                    // "b" -> "c" -> "b".
                    for (auto it = std::find(chain.begin(), chain.end(), b); it != chain.end(); ++it)
                        cycle += Quoted(m_data.bones[*it].name) + " -> ";
                    Refuse("bones", "the parents form a cycle: " + cycle + Quoted(m_data.bones[b].name));
                }
                chain.push_back(b);
            }
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                placed[*it] = 1;
                m_data.boneOrder.push_back(*it);
            }
        }
    }

    // Comes after the bones, whose names it resolves to indices. Slots keep their place in the
    // list, because tracks refer to them by index; the drawing order is a separate list.
    void ReadSlots(const json& slots) {
        if (slots.size() > SkeletonReader::kMaxSlots)
            Refuse("slots", "more than " + std::to_string(SkeletonReader::kMaxSlots) + " slots");
        std::set<std::string> names;
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const std::string element = Item("slots", i, slots[i]);
            const json& s = ObjectAt(slots[i], element);
            OnlyFields(s, element, {"name", "bone", "part", "pivot", "order", "color"});
            SkeletonData::Slot slot;
            slot.name = Text(s, "name", element);
            CheckUnique(names, slot.name, element, "slot");
            const std::string bone = Text(s, "bone", element);
            slot.bone = m_data.FindBone(bone);
            if (slot.bone < 0) Refuse(element, "bone " + Quoted(bone) + " is not a bone");
            const std::string part = Text(s, "part", element);
            if (!PlainFileName(part, m_extension))
                Refuse(element, "part " + Quoted(part) + " is not a plain file name ending in " +
                                    std::string(m_extension));
            // Slots that name the same file get the same index, so the loader decodes that picture
            // once.
            slot.part = PartIndex(part);
            if (const auto pivot = s.find("pivot"); pivot != s.end())
                slot.pivot = PairValue(*pivot, element + " pivot");
            // Without an "order" the list position counts, and it competes with orders that are
            // given. If the first of three slots has order 5, the orders are 5, 1, 2 and drawOrder
            // becomes 1, 2, 0.
            slot.order = static_cast<int>(i);
            if (const auto order = s.find("order"); order != s.end()) {
                // The range is tested as a double because the JSON integer may be too large for
                // the int it is converted to below.
                if (!order->is_number_integer() || std::fabs(order->get<double>()) > 1000000.0)
                    Refuse(element + " order", "must be a whole number from -1000000 to 1000000");
                slot.order = order->get<int>();
            }
            if (const auto color = s.find("color"); color != s.end())
                slot.color = ColorValue(*color, element + " color");
            m_data.slots.push_back(std::move(slot));
        }
        m_data.drawOrder.resize(m_data.slots.size());
        std::iota(m_data.drawOrder.begin(), m_data.drawOrder.end(), 0);
        // Stable, so slots of equal order are drawn in the sequence in which they are listed.
        std::stable_sort(m_data.drawOrder.begin(), m_data.drawOrder.end(),
                         [this](int a, int b) { return m_data.slots[a].order < m_data.slots[b].order; });
    }

    // Adds the file on first use, so parts are in order of first mention and an index once given
    // out stays valid.
    int PartIndex(const std::string& file) {
        for (std::size_t i = 0; i < m_data.parts.size(); ++i)
            if (m_data.parts[i].file == file) return static_cast<int>(i);
        m_data.parts.push_back({file});
        return static_cast<int>(m_data.parts.size() - 1);
    }

    // Comes after bones and slots, since the tracks inside are keyed by their names.
    void ReadAnimations(const json& animations) {
        if (animations.size() > SkeletonReader::kMaxAnimations)
            Refuse("animations", "more than " + std::to_string(SkeletonReader::kMaxAnimations) + " animations");
        std::set<std::string> names;
        for (std::size_t i = 0; i < animations.size(); ++i) {
            const std::string element = Item("animations", i, animations[i]);
            const json& a = ObjectAt(animations[i], element);
            OnlyFields(a, element, {"name", "duration", "bones", "slots"});
            SkeletonData::Animation animation;
            animation.name = Text(a, "name", element);
            CheckUnique(names, animation.name, element, "animation");
            // Raised by the track readers through the reference, so that it ends as the latest key
            // time among the animation's tracks.
            float lastKey = 0.0f;
            if (const auto bones = a.find("bones"); bones != a.end())
                for (const auto& [name, tracks] : ObjectAt(*bones, element + " bones").items())
                    animation.bones.push_back(ReadBoneTrack(name, tracks, element + " bones " + Quoted(name), lastKey));
            if (const auto slots = a.find("slots"); slots != a.end())
                for (const auto& [name, tracks] : ObjectAt(*slots, element + " slots").items())
                    animation.slots.push_back(ReadSlotTrack(name, tracks, element + " slots " + Quoted(name), lastKey));
            // Without a "duration" the animation ends at its last key: tracks ending at 0.8 s and
            // 1.2 s give 1.2, and no tracks give 0. A written 1.0 would then be refused as cutting
            // off keys, while 2.0 is accepted and the last values hold for the rest.
            animation.duration = lastKey;
            if (const auto duration = a.find("duration"); duration != a.end()) {
                animation.duration = NumberValue(*duration, element + " duration");
                if (animation.duration < lastKey || animation.duration > SkeletonReader::kMaxSeconds)
                    Refuse(element + " duration", Seconds(animation.duration) + " ends before its last key at " +
                                                      Seconds(lastKey) + " or after " +
                                                      Seconds(SkeletonReader::kMaxSeconds));
            }
            m_data.animations.push_back(std::move(animation));
        }
    }

    // The values are kept as offsets from the rest pose, which SkeletonPose::Apply combines with
    // it. Translations are converted to units like the rest positions; angles and scale factors
    // have no length in them and stay as written.
    SkeletonData::BoneTrack ReadBoneTrack(const std::string& name, const json& tracks, const std::string& element,
                                          float& lastKey) {
        SkeletonData::BoneTrack track;
        track.bone = m_data.FindBone(name);
        if (track.bone < 0) Refuse(element, "unknown bone " + Quoted(name));
        ObjectAt(tracks, element);
        OnlyFields(tracks, element, {"rotate", "translate", "scale"});
        const float ppu = m_data.pixelsPerUnit;
        if (const auto keys = tracks.find("rotate"); keys != tracks.end())
            track.rotate = ReadKeys<float>(*keys, element + " rotate", {"time", "angle", "curve"},
                                           [](const json& k, const std::string& at) {
                                               return Number(k, "angle", 0.0f, at);
                                           });
        if (const auto keys = tracks.find("translate"); keys != tracks.end())
            track.translate = ReadKeys<Vector2>(*keys, element + " translate", {"time", "x", "y", "curve"},
                                                [ppu](const json& k, const std::string& at) {
                                                    return XYOfKey(k, at, 0.0f) / ppu;
                                                });
        if (const auto keys = tracks.find("scale"); keys != tracks.end())
            track.scale = ReadKeys<Vector2>(*keys, element + " scale", {"time", "x", "y", "curve"},
                                            [](const json& k, const std::string& at) { return XYOfKey(k, at, 1.0f); });
        // The last key is the latest, as ReadKeys accepts only rising times. Rotate has another
        // key type and so cannot share this loop.
        for (const auto* keys : {&track.translate, &track.scale})
            if (!keys->empty()) lastKey = std::max(lastKey, keys->back().time);
        if (!track.rotate.empty()) lastKey = std::max(lastKey, track.rotate.back().time);
        return track;
    }

    SkeletonData::SlotTrack ReadSlotTrack(const std::string& name, const json& tracks, const std::string& element,
                                          float& lastKey) {
        SkeletonData::SlotTrack track;
        track.slot = m_data.FindSlot(name);
        if (track.slot < 0) Refuse(element, "unknown slot " + Quoted(name));
        ObjectAt(tracks, element);
        OnlyFields(tracks, element, {"color"});
        if (const auto keys = tracks.find("color"); keys != tracks.end())
            track.color = ReadKeys<Color>(*keys, element + " color", {"time", "color", "curve"},
                                          [](const json& k, const std::string& at) {
                                              // Unlike an angle or offset, a colour has no neutral
                                              // fallback: the sampled colour replaces the slot's
                                              // own, so each key must state it.
                                              if (!k.contains("color")) Refuse(at, "field \"color\" is missing");
                                              return ColorValue(k["color"], at + " color");
                                          });
        if (!track.color.empty()) lastKey = std::max(lastKey, track.color.back().time);
        return track;
    }

    // Runs last because the name is looked up among the animations already read. With no name the
    // first animation is the default, and -1 stands for a skeleton that has none.
    void ReadDefault(const json& doc) {
        if (const auto name = doc.find("defaultAnimation"); name != doc.end()) {
            const std::string text = Text(doc, "defaultAnimation", "skeleton");
            m_data.defaultAnimation = m_data.FindAnimation(text);
            if (m_data.defaultAnimation < 0) Refuse("defaultAnimation", Quoted(text) + " is not an animation");
        } else {
            m_data.defaultAnimation = m_data.animations.empty() ? -1 : 0;
        }
        if (const auto count = doc.find("repeatCount"); count != doc.end()) {
            // Checked as a double before the conversion, as in ReadSlots: 3000000000 is a valid
            // JSON integer but does not fit a 32-bit int.
            if (!count->is_number_integer() || count->get<double>() < 0.0 || count->get<double>() > 1000000.0)
                Refuse("repeatCount", "must be a whole number, 0 or more");
            m_data.repeatCount = count->get<int>();
        }
    }

    const json& m_doc;
    std::string_view m_extension;
    SkeletonData m_data;
};

}  // namespace

// Joins place and reason as "bones: a skeleton has at least one bone". The result is empty after a
// successful read.
std::string SkeletonReader::Result::Error() const {
    if (Ok()) return {};
    return element.empty() ? reason : element + ": " + reason;
}

SkeletonReader::Result SkeletonReader::Read(const nlohmann::json& document, std::string_view partExtension) {
    Result result;
    try {
        // The data is set only if the whole read succeeds, so a half-filled skeleton never reaches
        // the caller.
        result.data = Reader(document, partExtension).Read();
    } catch (const Problem& problem) {
        result.element = problem.element;
        result.reason = problem.reason;
    } catch (const nlohmann::json::exception& error) {
        result.element = "skeleton";
        result.reason = error.what();
    }
    return result;
}

}  // namespace quodra
