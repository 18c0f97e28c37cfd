#include "FontSubsetter.h"

#include "FontSubsetError.h"

#include <hb-subset.h>
#include <hb.h>

namespace quodra::fonts {

namespace {

// Adds what HarfBuzz's shapers map through the character map on their own, which the
// layout closure cannot see: the parts of a character the font lacks, which the normaliser
// decomposes it into, and Thai and Lao SARA AM, which the Thai shaper always splits into
// NIKHAHIT and SARA AA.
void AddShaperCharacters(char32_t cp, hb_set_t* unicodes, hb_set_t* covered) {
    if (cp == 0x0E33 || cp == 0x0EB3) {
        for (char32_t part : {cp + 0x1A, cp - 1})  // U+0E4D and U+0E32; U+0ECD and U+0EB2
            if (hb_set_has(covered, part)) hb_set_add(unicodes, part);
    }
    if (hb_set_has(covered, cp)) return;
    hb_codepoint_t a = 0;
    hb_codepoint_t b = 0;
    if (!hb_unicode_decompose(hb_unicode_funcs_get_default(), cp, &a, &b)) return;
    for (hb_codepoint_t part : {a, b}) {
        if (part == 0) continue;
        if (hb_set_has(covered, part)) hb_set_add(unicodes, part);
        AddShaperCharacters(part, unicodes, covered);
    }
}

}  // namespace

struct FontSubsetter::Face {
    hb_face_t* face = nullptr;
    hb_set_t* unicodes = nullptr;
    ~Face() {
        hb_set_destroy(unicodes);
        hb_face_destroy(face);
    }
};

FontSubsetter::FontSubsetter(const std::filesystem::path& source) : m_source(source), m_face(std::make_unique<Face>()) {
    hb_blob_t* blob = hb_blob_create_from_file_or_fail(source.c_str());
    if (!blob) throw FontSubsetError(source, "file", "cannot be read");
    m_face->face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);  // the face holds its own reference
    m_face->unicodes = hb_set_create();
    hb_face_collect_unicodes(m_face->face, m_face->unicodes);
    if (hb_face_get_glyph_count(m_face->face) == 0 || hb_set_is_empty(m_face->unicodes))
        throw FontSubsetError(source, "file", "is not a font with a character map");
}

FontSubsetter::~FontSubsetter() = default;

bool FontSubsetter::Covers(char32_t character) const { return hb_set_has(m_face->unicodes, character); }

std::string FontSubsetter::Bytes() const {
    hb_blob_t* blob = hb_face_reference_blob(m_face->face);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string bytes(data, length);
    hb_blob_destroy(blob);
    return bytes;
}

std::string FontSubsetter::Subset(const std::set<char32_t>& characters) const {
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input) throw FontSubsetError(m_source, "subset", "out of memory");
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    for (char32_t cp : characters) {
        if (Covers(cp)) hb_set_add(unicodes, cp);
        AddShaperCharacters(cp, unicodes, m_face->unicodes);
    }
    // Every feature and script, not HarfBuzz's default list: a feature a shaper turns on
    // only for some language (locl, Arabic's stylistic forms) must still find its lookups.
    for (hb_subset_sets_t which : {HB_SUBSET_SETS_LAYOUT_FEATURE_TAG, HB_SUBSET_SETS_LAYOUT_SCRIPT_TAG}) {
        hb_set_t* tags = hb_subset_input_set(input, which);
        hb_set_clear(tags);
        hb_set_invert(tags);
    }
    // The box drawn for a character no font has stays visible, as in the whole font.
    hb_subset_input_set_flags(input, hb_subset_input_get_flags(input) | HB_SUBSET_FLAGS_NOTDEF_OUTLINE);
    hb_face_t* subset = hb_subset_or_fail(m_face->face, input);
    hb_subset_input_destroy(input);
    if (!subset) throw FontSubsetError(m_source, "subset", "HarfBuzz could not subset the font");
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string bytes(data, length);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    if (bytes.empty()) throw FontSubsetError(m_source, "subset", "HarfBuzz wrote an empty font");
    return bytes;
}

}  // namespace quodra::fonts
