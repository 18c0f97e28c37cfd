/*
 * Parses SVG text with libxml2, checks it against the rules for a level picture and keeps the text
 * together with the outline measured from it. Read loads the text and hands it to FromText, which
 * checks in order the XML, the root and its view box, the ids, the waypoint count, the transforms
 * and the path's length. The first failed check throws a BakeError, so an object exists only after
 * the whole sequence has passed. The XML tree lives only as long as that call, and no node pointer
 * is kept.
 */
#include "LevelPicture.h"

#include "BakeError.h"
#include "BakeFiles.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace quodra::bake {
namespace {

// Frees the whole tree at once, so the node pointers gathered from it are valid only while the
// owning unique_ptr lives.
struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// xmlGetProp returns a copy that the caller must release with xmlFree. A missing attribute and an
// empty one both give "", and only present tells them apart.
std::string Attribute(const xmlNode* node, const char* name, bool* present = nullptr) {
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (present) *present = value != nullptr;
    if (!value) return {};
    std::string text(reinterpret_cast<const char*>(value));
    xmlFree(value);
    return text;
}

std::string Name(const xmlNode* node) { return reinterpret_cast<const char*>(node->name); }

// The loop goes through siblings and the recursion goes down to children; text and comment nodes
// are passed over. A multimap keeps repeated ids, which FromText needs to count them.
void CollectIds(xmlNode* node, std::multimap<std::string, xmlNode*>& ids) {
    for (xmlNode* child = node; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        bool present = false;
        const std::string id = Attribute(child, "id", &present);
        if (present) ids.emplace(id, child);
        CollectIds(child->children, ids);
    }
}

// Blanks and commas both separate, so "0 0 1024 1024" and "0,0,1024,1024" read the same. Text that
// is no number gives an empty list, not the values read so far, so the view box comparison fails.
std::vector<double> Numbers(const std::string& text) {
    std::vector<double> values;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ' || text[at] == ',' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r') {
            ++at;
            continue;
        }
        double value = 0.0;
        const auto [end, ec] = std::from_chars(text.data() + at, text.data() + text.size(), value);
        if (ec != std::errc()) return {};
        values.push_back(value);
        at = static_cast<std::size_t>(end - text.data());
    }
    return values;
}

}  // namespace

LevelPicture::LevelPicture(std::filesystem::path file, std::string text, Outline outline, int waypoints, bool decoration)
    : m_file(std::move(file)), m_text(std::move(text)), m_outline(std::move(outline)), m_waypointCount(waypoints),
      m_hasDecoration(decoration) {}

LevelPicture LevelPicture::Read(const std::filesystem::path& svg) {
    return FromText(BakeFiles::ReadText(svg), svg);
}

LevelPicture LevelPicture::FromText(std::string svgText, const std::filesystem::path& sourceName) {
    static std::once_flag initialised;
    // libxml2's global state has to be set up before several threads parse; call_once also makes a
    // second caller wait until that is done.
    std::call_once(initialised, [] { xmlInitParser(); });

    // NONET forbids fetching over the network. NOERROR and NOWARNING stop libxml2 from printing
    // for itself; the reason is taken from xmlGetLastError below.
    const std::unique_ptr<xmlDoc, DocumentDeleter> document(
        xmlReadMemory(svgText.data(), static_cast<int>(svgText.size()), sourceName.c_str(), nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) {
        const xmlError* error = xmlGetLastError();
        std::string reason = error && error->message ? error->message : "it is not XML";
        while (!reason.empty() && (reason.back() == '\n' || reason.back() == ' ')) reason.pop_back();
        throw BakeError(sourceName, "svg", "it is no readable SVG: " + reason +
                                               (error ? " (line " + std::to_string(error->line) + ")" : ""));
    }
    xmlNode* root = xmlDocGetRootElement(document.get());
    if (!root || Name(root) != "svg") throw BakeError(sourceName, "svg", "the root element is not <svg>");
    const std::vector<double> viewBox = Numbers(Attribute(root, "viewBox"));
    // An absent viewBox gives an empty list and is refused by the same comparison.
    if (viewBox != std::vector<double>{0.0, 0.0, kSide, kSide})
        throw BakeError(sourceName, "svg viewBox", "a level picture's viewBox must be \"0 0 1024 1024\"");

    std::multimap<std::string, xmlNode*> ids;
    CollectIds(root, ids);
    // Repeats are refused first, so the lookups below can take the one match without choosing.
    // This includes decoration, which may be absent but not doubled.
    for (const char* id : {"colour", "contours", "outline", "decoration"})
        if (ids.count(id) > 1)
            throw BakeError(sourceName, std::string("#") + id, "there are " + std::to_string(ids.count(id)) +
                                                                  " elements with this id; there must be one");
    for (const char* id : {"colour", "contours"})
        if (!ids.contains(id))
            throw BakeError(sourceName, std::string("<g id=\"") + id + "\">", "the picture has no such group");
    const auto outlineAt = ids.find("outline");
    if (outlineAt == ids.end())
        throw BakeError(sourceName, "<path id=\"outline\">",
                        "the picture has no outline: add one closed path tracing its silhouette");
    xmlNode* outline = outlineAt->second;
    const std::string element = "path#outline";
    if (Name(outline) != "path")
        throw BakeError(sourceName, element, "the outline is a <" + Name(outline) + ">; it must be a <path>");

    bool hasCount = false;
    const std::string countText = Attribute(outline, "data-waypoints", &hasCount);
    if (!hasCount) throw BakeError(sourceName, element, "data-waypoints is missing");
    int count = 0;
    const auto [end, ec] = std::from_chars(countText.data(), countText.data() + countText.size(), count);
    // The number must use up the whole text: "12px" parses as 12 but stops before "px" and is
    // refused. An empty value fails in from_chars.
    if (ec != std::errc() || end != countText.data() + countText.size())
        throw BakeError(sourceName, element, "data-waypoints \"" + countText + "\" is not a whole number");
    if (count < kMinimumWaypoints || count > kMaximumWaypoints)
        throw BakeError(sourceName, element,
                        "data-waypoints " + std::to_string(count) + " is outside " + std::to_string(kMinimumWaypoints) +
                            "-" + std::to_string(kMaximumWaypoints));

    // The outline is measured where it is drawn: under its own and its groups' transforms.
    Affine transform;
    // The walk starts at the path itself and goes up through its parents, stopping before the
    // root. A bad transform is reported on the element that carries it.
    for (const xmlNode* node = outline; node && node != root; node = node->parent) {
        if (node->type != XML_ELEMENT_NODE) continue;
        std::string error;
        const std::optional<Affine> own = Affine::Parse(Attribute(node, "transform"), error);
        if (!own) throw BakeError(sourceName, node == outline ? element : "<" + Name(node) + "> above the outline", error);
        transform = own->Then(transform);
    }
    bool hasData = false;
    const std::string data = Attribute(outline, "d", &hasData);
    // Only a missing attribute is caught here; an empty one goes on to FromPathData, which reports
    // a path without data.
    if (!hasData) throw BakeError(sourceName, element, "the outline has no 'd' data");
    Outline silhouette = Outline::FromPathData(data, transform, sourceName, element);
    // 12 waypoints need 12 * 40 = 480 px, so an outline of 479.6 px is refused and shown as 479.
    const double needed = count * kMinimumStep;
    if (silhouette.Length() < needed)
        throw BakeError(sourceName, element,
                        "the outline is " + std::to_string(static_cast<int>(silhouette.Length())) +
                            " px long, too short for " + std::to_string(count) + " waypoints (at least " +
                            std::to_string(static_cast<int>(needed)) + " px)");
    const bool decoration = ids.contains("decoration");
    return LevelPicture(sourceName, std::move(svgText), std::move(silhouette), count, decoration);
}

}  // namespace quodra::bake
