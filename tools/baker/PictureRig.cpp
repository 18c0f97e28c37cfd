/*
 * Reads the finale marking out of a picture's SVG and later cuts the picture into its parts. Read
 * parses the text, gathers the marked groups in document order, builds a rig from those in colour
 * and throws BakeError at the first broken rule. PartText parses the kept text afresh on each
 * call, because it deletes nodes from the tree to leave one part or the body. The cutting relies
 * on what Read has checked, above all that parts are never nested.
 */
#include "PictureRig.h"

#include "BakeError.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace quodra::bake {
namespace {

// Frees the whole tree, so an xmlNode pointer is valid only as long as the Document it came from.
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

// Serves both ways: Lookup turns a name into a motion and MotionName turns it back. The order here
// is also the order in which error messages list the choices.
constexpr std::array<std::pair<const char*, FinaleMotion>, 6> kMotions{{{"hop", FinaleMotion::Hop},
                                                                         {"wiggle", FinaleMotion::Wiggle},
                                                                         {"wave", FinaleMotion::Wave},
                                                                         {"drive", FinaleMotion::Drive},
                                                                         {"flap", FinaleMotion::Flap},
                                                                         {"swim", FinaleMotion::Swim}}};
constexpr std::array<std::pair<const char*, PartRole>, 9> kRoles{{{"head", PartRole::Head},
                                                                   {"ear", PartRole::Ear},
                                                                   {"tail", PartRole::Tail},
                                                                   {"leg", PartRole::Leg},
                                                                   {"arm", PartRole::Arm},
                                                                   {"wing", PartRole::Wing},
                                                                   {"fin", PartRole::Fin},
                                                                   {"wheel", PartRole::Wheel},
                                                                   {"other", PartRole::Other}}};

// Elements that draw nothing themselves but are referenced by those that do.
const std::set<std::string> kDefinitions = {"defs",   "clipPath", "linearGradient", "radialGradient", "mask",
                                            "pattern", "filter",  "symbol",         "marker",         "style"};

// libxml2 keeps a namespace prefix apart from the name, so an element written svg:g also gives
// "g".
std::string NodeName(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// xmlGetProp hands over a copy that the caller must free. An absent attribute gives nullopt, while
// an empty one gives an empty string, so callers can tell the two apart.
std::optional<std::string> Property(const xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (!value) return std::nullopt;
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

// Joins the table's names for error messages, as in "hop, wiggle, wave, drive, flap, swim".
template <std::size_t N, class T>
std::string Choices(const std::array<std::pair<const char*, T>, N>& table) {
    std::string names;
    for (const auto& [name, value] : table) names += (names.empty() ? "" : ", ") + std::string(name);
    return names;
}

// The match is exact and case-sensitive: "Hop" is not found. As name is a std::string, the
// characters are compared and not the pointers.
template <std::size_t N, class T>
std::optional<T> Lookup(const std::array<std::pair<const char*, T>, N>& table, const std::string& name) {
    for (const auto& [text, value] : table)
        if (name == text) return value;
    return std::nullopt;
}

// Returns a document that has a root element, or throws, so callers use the root without a check.
// call_once keeps the parser's setup to a single run even when several threads parse at once. The
// options bar network access and stop libxml2 printing its own messages; a failure shows as a null
// document.
Document Parse(const std::string& text, const std::filesystem::path& file) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    Document document(xmlReadMemory(text.data(), static_cast<int>(text.size()), file.c_str(), nullptr,
                                    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document || !xmlDocGetRootElement(document.get()))
        throw BakeError(file, "svg", "it is no readable SVG");
    return document;
}

// Searches node, its following siblings and all their descendants, depth first, and returns the
// first match in document order. A null node gives null, which ends the recursion at elements
// without children.
xmlNode* FindId(xmlNode* node, const std::string& id) {
    for (xmlNode* child = node; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (Property(child, "id") == id) return child;
        if (xmlNode* found = FindId(child->children, id)) return found;
    }
    return nullptr;
}

std::string PartElement(const std::string& name) { return "<g data-part=\"" + name + "\">"; }

// The cast matters: isalnum is undefined for negative values, which a plain char can hold in UTF-8
// text.
bool PlainName(const std::string& name) {
    return !name.empty() &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
}

// Every data-part element under node, each with the group (colour or contours) it is in.
void CollectParts(xmlNode* node, const xmlNode* enclosingPart, const std::string& group,
                  std::vector<std::pair<xmlNode*, std::string>>& found, const std::filesystem::path& file) {
    for (xmlNode* child = node; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        const std::optional<std::string> name = Property(child, "data-part");
        // Starts from the inherited group for each child, so entering colour affects what lies
        // below it and not the siblings that follow.
        std::string where = group;
        const std::optional<std::string> id = Property(child, "id");
        if (id == "colour" || id == "contours") where = *id;
        if (name) {
            const std::string element = PartElement(*name);
            if (enclosingPart)
                throw BakeError(file, element,
                                "it lies inside the part \"" + *Property(enclosingPart, "data-part") +
                                    "\"; parts are never nested");
            if (where.empty())
                throw BakeError(file, element,
                                "a part lies in <g id=\"colour\"> or <g id=\"contours\">, not elsewhere");
            if (NodeName(child) != "g")
                throw BakeError(file, element, "a part is a <g>, not a <" + NodeName(child) + ">");
            found.emplace_back(child, where);
        }
        // The search goes on below a part, now with that part as the enclosing one. This is how a
        // nested part is found and refused at any depth.
        CollectParts(child->children, name ? child : enclosingPart, where, found, file);
    }
}

// Spaces, commas and tabs separate the numbers, in any amount: "512,300" and "512  300" both give
// (512, 300). One number, three numbers or other text are refused. The edges 0 and 1024 themselves
// are accepted.
Point ReadPivot(const xmlNode* node, const std::filesystem::path& file, const std::string& element) {
    const std::optional<std::string> text = Property(node, "data-pivot");
    if (!text) throw BakeError(file, element, "data-pivot is missing: the joint the part turns on, \"X Y\"");
    std::vector<double> numbers;
    std::size_t at = 0;
    while (at < text->size()) {
        const char c = (*text)[at];
        if (c == ' ' || c == ',' || c == '\t') {
            ++at;
            continue;
        }
        double value = 0.0;
        const auto [end, ec] = std::from_chars(text->data() + at, text->data() + text->size(), value);
        if (ec != std::errc()) throw BakeError(file, element, "data-pivot \"" + *text + "\" is not two numbers");
        numbers.push_back(value);
        // from_chars reports where the number ended, and reading resumes there. A successful read
        // takes at least one character, so the loop moves forward.
        at = static_cast<std::size_t>(end - text->data());
    }
    if (numbers.size() != 2) throw BakeError(file, element, "data-pivot \"" + *text + "\" is not two numbers");
    const double side = LevelPicture::kSide;
    if (numbers[0] < 0 || numbers[1] < 0 || numbers[0] > side || numbers[1] > side)
        throw BakeError(file, element, "data-pivot \"" + *text + "\" is outside the picture (0 to 1024 each way)");
    return {numbers[0], numbers[1]};
}

// Role and pivot are required. Parent and layer may be left out and then keep RigPart's defaults:
// hung on the body and drawn in front. The parent's name is stored unchecked, since that part may
// come later in the document; CheckParents deals with it once all are read.
RigPart ReadRig(const xmlNode* node, const std::string& name, const std::filesystem::path& file) {
    const std::string element = PartElement(name);
    RigPart part;
    part.name = name;
    const std::optional<std::string> role = Property(node, "data-role");
    if (!role) throw BakeError(file, element, "data-role is missing (" + Choices(kRoles) + ")");
    const std::optional<PartRole> known = Lookup(kRoles, *role);
    if (!known) throw BakeError(file, element, "data-role \"" + *role + "\" is none of " + Choices(kRoles));
    part.role = *known;
    part.pivot = ReadPivot(node, file, element);
    if (const std::optional<std::string> parent = Property(node, "data-parent")) part.parent = *parent;
    if (const std::optional<std::string> z = Property(node, "data-z")) {
        if (*z != "behind" && *z != "front")
            throw BakeError(file, element, "data-z \"" + *z + "\" is neither \"behind\" nor \"front\"");
        part.behind = *z == "behind";
    }
    return part;
}

void CheckParents(const std::vector<RigPart>& parts, const std::filesystem::path& file) {
    // Filled completely before any check, so a part may name a parent that follows it in the
    // document.
    std::map<std::string, std::string> parentOf;
    for (const RigPart& part : parts) parentOf[part.name] = part.parent;
    for (const RigPart& part : parts) {
        const std::string element = PartElement(part.name);
        if (part.parent != PictureRig::kBody && !parentOf.contains(part.parent))
            throw BakeError(file, element, "data-parent \"" + part.parent + "\" is no part of the picture");
        // The walk climbs from parent to parent until it reaches the body, and a name met twice
        // means a loop. If tail hangs on leg and leg on tail, seen starts with tail, takes leg,
        // then refuses tail. A part that names itself fails on the first step.
        std::set<std::string> seen{part.name};
        for (std::string at = part.parent; at != PictureRig::kBody; at = parentOf[at])
            if (!seen.insert(at).second)
                throw BakeError(file, element, "its parents come back to \"" + at + "\": a part cannot hang on itself");
    }
}

// Keeps under node what the part is drawn with: its own group, the groups around it and
// every definition. Returns whether node holds the part.
bool Keep(xmlNode* node, const std::string& name) {
    bool holds = false;
    // Only elements are considered, so text and white space between them stay. A shape that is
    // neither a part, a definition nor a container of the part goes, even beside the part in the
    // same group.
    for (xmlNode* child = node->children; child;) {
        // Read before the child may be freed, as its next pointer is gone afterwards.
        xmlNode* next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            const std::optional<std::string> part = Property(child, "data-part");
            bool keep = false;
            // A marked group is kept or dropped whole without looking inside, which is enough
            // because Read refuses nested parts.
            if (part) keep = *part == name;
            else if (kDefinitions.contains(NodeName(child))) keep = true;
            else keep = Keep(child, name);
            if (keep && !kDefinitions.contains(NodeName(child))) holds = true;
            if (!keep) {
                // xmlFreeNode frees the node and its subtree but does not detach it. Without
                // unlinking first, the parent and siblings would still point at freed memory.
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            }
        }
        child = next;
    }
    return holds;
}

// The body keeps everything but the parts' groups.
void DropParts(xmlNode* node) {
    // Works in place with the same care as Keep: next is saved first and a node is unlinked before
    // it is freed. Groups that lose all their parts stay behind empty and draw nothing.
    for (xmlNode* child = node->children; child;) {
        xmlNode* next = child->next;
        if (child->type == XML_ELEMENT_NODE) {
            if (Property(child, "data-part")) {
                xmlUnlinkNode(child);
                xmlFreeNode(child);
            } else {
                DropParts(child);
            }
        }
        child = next;
    }
}

}  // namespace

// Stores what it is given without checks. It is private, and Read calls it only after all the
// rules have been met.
PictureRig::PictureRig(std::string text, std::filesystem::path file, FinaleMotion motion, std::vector<RigPart> parts)
    : m_text(std::move(text)), m_file(std::move(file)), m_motion(motion), m_parts(std::move(parts)) {}

std::optional<PictureRig> PictureRig::Read(const LevelPicture& picture) {
    const std::filesystem::path& file = picture.File();
    const Document document = Parse(picture.Text(), file);
    xmlNode* root = xmlDocGetRootElement(document.get());
    std::vector<std::pair<xmlNode*, std::string>> found;
    // Done before the motion is looked at, so a picture with marked parts but no data-finale is
    // reported instead of passing as one without a finale.
    CollectParts(root->children, nullptr, "", found, file);

    const std::optional<std::string> motionName = Property(root, "data-finale");
    if (!motionName) {
        if (!found.empty())
            throw BakeError(file, PartElement(*Property(found.front().first, "data-part")),
                            "the picture marks parts but its <svg> has no data-finale (" + Choices(kMotions) + ")");
        return std::nullopt;
    }
    const std::optional<FinaleMotion> motion = Lookup(kMotions, *motionName);
    if (!motion)
        throw BakeError(file, "svg data-finale", "\"" + *motionName + "\" is none of " + Choices(kMotions));

    std::vector<RigPart> parts;
    // Pairs of group and name: a part may appear once in colour and once in contours, but not
    // twice in either.
    std::set<std::pair<std::string, std::string>> seen;
    std::set<std::string> lined;
    for (const auto& [node, group] : found) {
        const std::string name = *Property(node, "data-part");
        const std::string element = PartElement(name);
        if (!PlainName(name)) throw BakeError(file, element, "a part's name is letters and digits only");
        if (name == kBody)
            throw BakeError(file, element, "\"body\" is everything outside the parts: name it otherwise");
        if (!seen.emplace(group, name).second)
            throw BakeError(file, element, "a second part of this name in <g id=\"" + group + "\">");
        // Only the colour group's element supplies the rig; role, pivot and the other attributes
        // are not read from contours. A part drawn in both groups therefore counts once.
        if (group == "colour") parts.push_back(ReadRig(node, name, file));
        else lined.insert(name);
    }
    // Waits until all groups are read, so contours may come before colour in the document. The
    // reverse is allowed: a part in colour needs no lines in contours.
    for (const std::string& name : lined)
        if (!seen.contains({"colour", name}))
            throw BakeError(file, PartElement(name),
                            "the part has lines in contours but no group in colour carrying its rig");
    if (parts.size() < kMinimumParts || parts.size() > kMaximumParts)
        throw BakeError(file, "svg data-finale",
                        "the picture has " + std::to_string(parts.size()) + " parts; a finale moves " +
                            std::to_string(kMinimumParts) + " to " + std::to_string(kMaximumParts));
    // Comes last because the parents can be judged only against the full list.
    CheckParents(parts, file);
    return PictureRig(picture.Text(), file, *motion, std::move(parts));
}

// The pointer leads into m_parts, so it must not outlive the rig. Unknown names give null, and so
// does "body", which Read never admits as a part.
const RigPart* PictureRig::Find(const std::string& name) const {
    for (const RigPart& part : m_parts)
        if (part.name == name) return &part;
    return nullptr;
}

// Only the colour and contours groups are cut; the rest of the document is written back with them.
// The tree is private to this call, so m_text stays whole and parts can be asked for in any order.
std::string PictureRig::PartText(const std::string& name) const {
    const Document document = Parse(m_text, m_file);
    xmlNode* root = xmlDocGetRootElement(document.get());
    for (const char* group : {"colour", "contours"}) {
        xmlNode* node = FindId(root, group);
        // A group the picture does not have is passed over.
        if (!node) continue;
        // Keep's result is not needed here: the group itself stays even when it does not hold the
        // part, as with a part that has no contour lines.
        if (name == kBody) DropParts(node);
        else Keep(node, name);
    }
    // libxml2 allocates this buffer, so it is copied by its reported size and then released with
    // xmlFree.
    xmlChar* bytes = nullptr;
    int size = 0;
    xmlDocDumpMemory(document.get(), &bytes, &size);
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
    xmlFree(bytes);
    return text;
}

// The text returned is a string literal, so callers may keep the pointer. All six motions are in
// the table; a new one must be added there too, or its name comes back empty.
const char* PictureRig::MotionName(FinaleMotion motion) {
    for (const auto& [name, value] : kMotions)
        if (value == motion) return name;
    return "";
}

}  // namespace quodra::bake
