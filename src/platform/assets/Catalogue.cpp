/*
 * Turns the text of a catalogue into checked entries sorted by GUID, or into one message that says
 * what is wrong and where. Parse bounds the length of the text, has it parsed as JSON and gives
 * the document to a Parser, whose Run goes down through ReadEntry to ReadFile. Each reader returns
 * a reason, empty on success, and the level above puts the position in front of it, so the first
 * fault ends the parse. Find relies on what Run leaves behind: entries in GUID order, with the
 * GUIDs in lower case.
 */
#include "platform/assets/Catalogue.h"

#include "platform/assets/AssetPath.h"
#include "platform/assets/JsonDocument.h"
#include "platform/assets/ServerText.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace quodra {
namespace {

using Json = nlohmann::json;

// Deeper than any catalogue needs (file objects sit at level 5).
constexpr std::size_t kMaxDepth = 8;
constexpr std::size_t kMaxTypeBytes = 64;
// The byte limits count UTF-8 bytes, not characters: a name of 128 two-byte letters already fills
// these 256.
constexpr std::size_t kMaxNameBytes = 256;
constexpr std::size_t kMaxLabelBytes = 64;
constexpr std::size_t kMaxLabels = 64;
// 32 hex digits and 4 dashes.
constexpr std::size_t kGuidLength = 36;

// Without the cast, a platform with signed char would see bytes from 0x80 up as negative, hence
// below 0x20, and every non-ASCII name would count as having a control character.
bool IsControl(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }

// Text from the catalogue as it may appear in a message: escaped, one line, not too long.
std::string Printable(std::string_view text) { return "'" + ServerText::Escape(text, 80) + "'"; }

// Gives GUIDs and hashes one spelling, so that plain string comparison is enough afterwards. The
// cast matters because tolower is undefined for negative values other than EOF.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// 8-4-4-4-12 hex digits.
bool IsGuid(std::string_view text) {
    if (text.size() != kGuidLength) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The groups of 8, 4, 4 and 4 digits put the dashes at 8, 8+1+4 = 13, 18 and 23; the last
        // 12 digits fill 24 to 35.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !IsHex(text[i])) return false;
    }
    return true;
}

bool IsSha256(std::string_view text) { return text.size() == 64 && std::all_of(text.begin(), text.end(), IsHex); }

const char* TypeName(const Json& value) { return value.type_name(); }

// The text field `key` of an object: a non-empty string of at most maxBytes, or the reason.
std::string ReadText(const Json& object, const char* key, std::size_t maxBytes, std::string& out) {
    const auto it = object.find(key);
    if (it == object.end()) return std::string("\"") + key + "\" is missing";
    if (!it->is_string()) return std::string("\"") + key + "\" is a " + TypeName(*it) + ", not a string";
    const std::string& text = it->get_ref<const std::string&>();
    if (text.empty()) return std::string("\"") + key + "\" is empty";
    if (std::any_of(text.begin(), text.end(), IsControl))
        return std::string("\"") + key + "\" contains a control character";
    // Names and paths reach log lines and messages: no direction marks, line separators
    // or broken sequences.
    if (!ServerText::IsPrintable(text)) return std::string("\"") + key + "\" is not printable UTF-8";
    if (text.size() > maxBytes)
        return std::string("\"") + key + "\" is " + std::to_string(text.size()) + " bytes, more than " +
               std::to_string(maxBytes);
    // Written only once all checks have passed, so after a failure the caller's string is as it
    // was.
    out = text;
    return {};
}

// Serves a single Parse call and must not outlive it: m_limits is a reference, and with the
// default argument it refers to a temporary that ends with the caller's full expression.
class Parser {
public:
    Parser(std::string_view name, const CatalogueLimits& limits) : m_name(name), m_limits(limits) {}

    // Empty on success.
    std::string Run(const Json& root, std::string& collection, std::vector<CatalogueEntry>& entries) {
        if (!root.is_object()) return Top(std::string("the top level is a ") + TypeName(root) + ", not an object");

        const auto version = root.find("version");
        if (version == root.end()) return Top("\"version\" is missing");
        // The type is tested first because get would convert a float: 1.0 is refused here, as is
        // the string "1".
        if (!version->is_number_integer() || version->get<std::int64_t>() != 1)
            return Top("\"version\" is " + version->dump() + "; only 1 is known");

        std::string kind;
        if (std::string reason = ReadText(root, "collection", kMaxTypeBytes, kind); !reason.empty())
            return Top(reason);
        if (kind != "embedded" && kind != "remote")
            return Top("\"collection\" is " + Printable(kind) + ", not 'embedded' or 'remote'");

        const auto assets = root.find("assets");
        if (assets == root.end()) return Top("\"assets\" is missing");
        if (!assets->is_array()) return Top(std::string("\"assets\" is a ") + TypeName(*assets) + ", not an array");
        // Checked before the reserve and the loop below, so the limit also bounds the work and
        // memory spent on entries. A list of exactly maxAssets is accepted.
        if (assets->size() > m_limits.maxAssets)
            return Top("it lists " + std::to_string(assets->size()) + " assets, more than the limit of " +
                       std::to_string(m_limits.maxAssets));

        // Entries are collected here in file order, and the caller's outputs stay untouched until
        // the whole list has passed.
        std::vector<CatalogueEntry> read;
        read.reserve(assets->size());
        for (std::size_t i = 0; i < assets->size(); ++i) {
            CatalogueEntry entry;
            if (std::string reason = ReadEntry((*assets)[i], entry); !reason.empty())
                return Asset(i, (*assets)[i], reason);
            read.push_back(std::move(entry));
        }

        // Sorted by GUID for Find; equal neighbours are duplicates.
        std::vector<std::size_t> order(read.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Sorts positions instead of entries, so that read[i] still matches (*assets)[i] and
        // messages can give the place in the file. The stable sort keeps equal GUIDs in file
        // order. Since the result is ordered by GUID, two catalogues listing the same assets in a
        // different order compare equal.
        std::stable_sort(order.begin(), order.end(),
                         [&read](std::size_t a, std::size_t b) { return read[a].guid < read[b].guid; });
        for (std::size_t k = 1; k < order.size(); ++k) {
            // For GUIDs c, a, c the order is 1, 0, 2. The neighbours 1 and 0 differ, 0 and 2 are
            // equal, so asset 3 is reported as repeating the GUID of asset 1.
            if (read[order[k]].guid != read[order[k - 1]].guid) continue;
            const std::size_t first = std::min(order[k], order[k - 1]);
            const std::size_t second = std::max(order[k], order[k - 1]);
            return Asset(second, (*assets)[second],
                         "its GUID is also the GUID of asset " + std::to_string(first + 1) + " " +
                             Printable(read[first].name));
        }

        collection = std::move(kind);
        entries.clear();
        entries.reserve(read.size());
        // Each position occurs once in order, so no entry is moved from twice.
        for (const std::size_t i : order) entries.push_back(std::move(read[i]));
        return {};
    }

    std::string Top(const std::string& reason) const { return m_name + ": " + reason; }

private:
    // "<file>: asset 3 (GUID 3f2a..., 'forest/fox'): <reason>", with whatever of the asset
    // could be read.
    std::string Asset(std::size_t index, const Json& asset, const std::string& reason) const {
        // Assets are counted from 1 in messages, as are labels and files.
        std::string who = "asset " + std::to_string(index + 1);
        std::vector<std::string> parts;
        // Looks at the JSON again rather than at the CatalogueEntry, which may have been left half
        // filled by the failure. These texts may not have passed any check yet, so they go through
        // Printable.
        if (asset.is_object()) {
            if (const auto guid = asset.find("guid"); guid != asset.end() && guid->is_string())
                parts.push_back("GUID " + Printable(guid->get_ref<const std::string&>()));
            if (const auto name = asset.find("name"); name != asset.end() && name->is_string())
                parts.push_back(Printable(name->get_ref<const std::string&>()));
        }
        if (!parts.empty()) {
            who += " (" + parts[0];
            for (std::size_t i = 1; i < parts.size(); ++i) who += ", " + parts[i];
            who += ")";
        }
        return m_name + ": " + who + ": " + reason;
    }

    std::string ReadEntry(const Json& asset, CatalogueEntry& entry) const {
        if (!asset.is_object()) return std::string("it is a ") + TypeName(asset) + ", not an object";

        if (std::string reason = ReadText(asset, "guid", kGuidLength, entry.guid); !reason.empty()) {
            // A GUID that is present as a string but empty, too long or unprintable gets the same
            // message as one with a wrong shape. Only a missing field or another JSON type keeps
            // the reason from ReadText.
            const auto guid = asset.find("guid");
            if (guid != asset.end() && guid->is_string())
                return "the GUID is not 36 characters of 8-4-4-4-12 hex digits";
            return reason;
        }
        if (!IsGuid(entry.guid)) return "the GUID is not 36 characters of 8-4-4-4-12 hex digits";
        // Must happen before Run sorts and compares: two GUIDs that differ only in letter case are
        // then found as duplicates, and Find can look up either spelling.
        entry.guid = Lower(entry.guid);
        if (std::string reason = ReadText(asset, "type", kMaxTypeBytes, entry.type); !reason.empty()) return reason;
        if (std::string reason = ReadText(asset, "name", kMaxNameBytes, entry.name); !reason.empty()) return reason;

        // A missing list and an empty one both leave the entry without labels, but "labels": null
        // is refused as not being an array.
        if (const auto labels = asset.find("labels"); labels != asset.end()) {
            if (!labels->is_array()) return std::string("\"labels\" is a ") + TypeName(*labels) + ", not an array";
            if (labels->size() > kMaxLabels)
                return "it has " + std::to_string(labels->size()) + " labels, more than " +
                       std::to_string(kMaxLabels);
            for (std::size_t i = 0; i < labels->size(); ++i) {
                const Json& label = (*labels)[i];
                const std::string where = "label " + std::to_string(i + 1);
                if (!label.is_string()) return where + " is a " + TypeName(label) + ", not a string";
                const std::string& text = label.get_ref<const std::string&>();
                if (text.empty()) return where + " is empty";
                if (std::any_of(text.begin(), text.end(), IsControl)) return where + " contains a control character";
                if (!ServerText::IsPrintable(text)) return where + " is not printable UTF-8";
                if (text.size() > kMaxLabelBytes)
                    return where + " is longer than " + std::to_string(kMaxLabelBytes) + " bytes";
                // Labels are kept in file order, with their letter case, and a repeated one is not
                // refused.
                entry.labels.push_back(text);
            }
        }

        const auto files = asset.find("files");
        if (files == asset.end()) return "\"files\" is missing";
        if (!files->is_array()) return std::string("\"files\" is a ") + TypeName(*files) + ", not an array";
        if (files->empty()) return "it has no files";
        if (files->size() > m_limits.maxFilesPerAsset)
            return "it has " + std::to_string(files->size()) + " files, more than the limit of " +
                   std::to_string(m_limits.maxFilesPerAsset);
        entry.files.reserve(files->size());
        // Paths already seen in this asset, compared byte for byte. The set is new for each asset,
        // so two assets may list the same path.
        std::set<std::string> paths;
        for (std::size_t i = 0; i < files->size(); ++i) {
            CatalogueFile file;
            // No separator is added here because the reason brings its own: ": " when the path
            // could not be read, or " 'a/b.png': " when it could.
            if (std::string reason = ReadFile((*files)[i], file); !reason.empty())
                return "file " + std::to_string(i + 1) + reason;
            if (!paths.insert(file.path).second)
                return "file " + std::to_string(i + 1) + " " + Printable(file.path) + ": it is listed twice";
            entry.files.push_back(std::move(file));
        }
        return {};
    }

    // The reason starts with the file's path when it could be read: "file 2 'a/b.png': ...".
    std::string ReadFile(const Json& value, CatalogueFile& file) const {
        if (!value.is_object()) return std::string(": it is a ") + TypeName(value) + ", not an object";
        if (std::string reason = ReadText(value, "path", AssetPath::kMaxPathBytes, file.path); !reason.empty())
            return ": " + reason;
        const std::string at = " " + Printable(file.path) + ": ";
        if (std::string reason = AssetPath::Check(file.path); !reason.empty()) return at + reason;

        const auto size = value.find("size");
        if (size == value.end()) return at + "\"size\" is missing";
        // The JSON parser stores whole numbers without a sign as unsigned, so -5, 1.5 and 1e3 are
        // all refused here. A size of 0 is accepted.
        if (!size->is_number_unsigned())
            return at + "\"size\" is " + (size->is_number() ? size->dump() : std::string("a ") + TypeName(*size)) +
                   ", not a whole number of bytes";
        file.size = size->get<std::uint64_t>();
        // The default limit is 256 * 1024 * 1024 = 268435456 bytes; a file of exactly that size
        // passes.
        if (file.size > m_limits.maxFileBytes)
            return at + "it is " + std::to_string(file.size) + " bytes, more than the limit of " +
                   std::to_string(m_limits.maxFileBytes);

        const auto sha = value.find("sha256");
        if (sha == value.end()) return at + "\"sha256\" is missing";
        if (!sha->is_string()) return at + "\"sha256\" is a " + TypeName(*sha) + ", not a string";
        const std::string& hex = sha->get_ref<const std::string&>();
        if (!IsSha256(hex)) return at + "\"sha256\" " + Printable(hex) + " is not 64 hex digits";
        // Either letter case is accepted in the catalogue; CatalogueFile promises lower case to
        // whoever compares the hash.
        file.sha256 = Lower(hex);
        return {};
    }

    std::string m_name;
    const CatalogueLimits& m_limits;
};

}  // namespace

// An exact match, letter case included.
bool CatalogueEntry::HasLabel(std::string_view label) const {
    return std::find(labels.begin(), labels.end(), label) != labels.end();
}

Catalogue::Result Catalogue::Parse(std::string_view text, std::string_view name, const CatalogueLimits& limits) {
    Result result;
    Parser parser(name, limits);
    // Tested before parsing, so an oversized text costs no JSON work. The default limit is 8 *
    // 1024 * 1024 = 8388608 bytes.
    if (text.size() > limits.maxTextBytes) {
        result.error = parser.Top("the catalogue is " + std::to_string(text.size()) +
                                  " bytes, more than the limit of " + std::to_string(limits.maxTextBytes));
        return result;
    }
    JsonDocument::Result document = JsonDocument::Parse(text, kMaxDepth);
    if (!document.Ok()) {
        result.error = parser.Top("not valid JSON: " + document.error);
        return result;
    }
    Catalogue catalogue;
    // Run fills a local catalogue, which is moved into the result only when there is no error; on
    // failure the result holds an empty one.
    result.error = parser.Run(document.value, catalogue.m_collection, catalogue.m_entries);
    if (result.error.empty()) result.catalogue = std::move(catalogue);
    return result;
}

const CatalogueEntry* Catalogue::Find(std::string_view guid) const {
    // The stored GUIDs are lower case, so the searched one must be too. It isn't checked for
    // shape: a malformed GUID simply matches nothing.
    const std::string key = Lower(guid);
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), key,
                                     [](const CatalogueEntry& e, const std::string& k) { return e.guid < k; });
    // lower_bound gives the first GUID not less than the key, which may be a different one, hence
    // the comparison. The pointer refers to an element of m_entries and must not be used once the
    // catalogue is gone.
    return it != m_entries.end() && it->guid == key ? &*it : nullptr;
}

// Looks through all entries and returns them in GUID order. The pointers have the same lifetime as
// those from Find.
std::vector<const CatalogueEntry*> Catalogue::WithLabel(std::string_view label) const {
    std::vector<const CatalogueEntry*> out;
    for (const CatalogueEntry& entry : m_entries)
        if (entry.HasLabel(label)) out.push_back(&entry);
    return out;
}

}  // namespace quodra
