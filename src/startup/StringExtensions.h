// Small text helpers: the stored date form, escaping text for a mail address, and
// emptying a transform of its children.
//
// Stored date form: the decimal text of a signed 64-bit integer whose bits 0-61 count
// 100-nanosecond ticks since 0001-01-01 00:00:00 UTC and whose bits 62-63 are binary 10,
// the marker of a local time; the text is therefore negative.
#pragma once

#include "startup/DateTimeExtensions.h"

#include <optional>
#include <string>
#include <string_view>

namespace quodra {

class Transform;

class StringExtensions {
public:
    // The date in the stored form; dates outside the years 1-9999 are held at those ends.
    static std::string FromDate(DateTime date);
    // No date for empty text; no date and a warning for text that is not in the stored
    // form. Texts with the UTC marker (01) are read as UTC instants, those with no marker
    // (00) as local wall-clock times.
    static std::optional<DateTime> ToDate(std::string_view text);

    // Percent-encodes UTF-8 text for a mailto address: a space becomes "%20", a literal
    // "+" stays escaped ("%2B"), a line feed "%0A", and the marker "<BR>" a line break
    // ("%0D%0A").
    static std::string ToEscapeURL(std::string_view text);

    // Destroys the objects of all children of transform (at the end of the frame).
    static Transform& Clear(Transform& transform);
};

}  // namespace quodra
