/*
 * Converts dates to and from packed tick text, escapes text for mail addresses and empties a
 * transform. FromDate and ToDate mirror each other: DateTime counts ticks from 1970 and the text
 * counts them from year 1, so one adds the distance and the other takes it away, with a marker in
 * the top two bits. Text that ToDate rejects gives an empty result, not an exception. No state is
 * kept between calls.
 */
#include "startup/StringExtensions.h"

#include "platform/app/UrlEscape.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Transform.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <ctime>
#include <vector>

namespace quodra {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;   // 0001-01-01 to 1970-01-01
constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;       // 9999-12-31 23:59:59.9999999
// The largest date, about 3.16e18 ticks, lies below 2^62, about 4.61e18, so a tick count does not
// reach the marker bits.
constexpr std::uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
constexpr std::uint64_t kLocalMarker = 0x8000'0000'0000'0000ull;
constexpr std::uint64_t kUtcMarker = 0x4000'0000'0000'0000ull;

std::optional<DateTime> Fail(std::string_view text, std::string_view reason) {
    std::string message = "[TM] Date conversion failed: '";
    message.append(text).append("' ").append(reason);
    Log::Warning(message);
    return std::nullopt;
}

// Ticks counted from 0001-01-01 on the local wall clock, as an instant.
DateTime FromLocalWallClock(std::int64_t ticks) {
    const std::int64_t fromEpoch = ticks - kUnixEpochTicks;
    std::int64_t seconds = fromEpoch / kTicksPerSecond;
    std::int64_t fraction = fromEpoch % kTicksPerSecond;
    // Division rounds toward zero, so an instant before 1970 can leave a negative remainder. One
    // tick before the epoch gives second 0 and fraction -1, which becomes second -1 and fraction
    // 9,999,999.
    if (fraction < 0) {
        fraction += kTicksPerSecond;
        --seconds;
    }
    const std::time_t wall = static_cast<std::time_t>(seconds);
    std::tm fields{};
    // gmtime_r only splits the count into calendar fields, with no zone applied; mktime then reads
    // those fields as local time. At two hours ahead of UTC, a wall clock of 12:00 becomes 10:00
    // UTC.
    gmtime_r(&wall, &fields);
    // gmtime_r has set this to 0, which would claim that summer time is off; -1 lets mktime
    // decide.
    fields.tm_isdst = -1;
    const std::time_t instant = std::mktime(&fields);
    return DateTime(DateTicks(static_cast<std::int64_t>(instant) * kTicksPerSecond + fraction));
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text, so a replacement is not itself replaced. from
    // must not be empty, since an empty text matches everywhere.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string StringExtensions::FromDate(DateTime date) {
    const std::int64_t sinceEpoch = date.time_since_epoch().count();
    // Clamped before adding so that far-off dates cannot overflow.
    const std::int64_t ticks =
        std::clamp(sinceEpoch, -kUnixEpochTicks, kMaxTicks - kUnixEpochTicks) + kUnixEpochTicks;
    const std::uint64_t packed = static_cast<std::uint64_t>(ticks) | kLocalMarker;
    // The top bit makes the number negative: 1970-01-01 00:00 UTC is stored as
    // "-8602016068854775808".
    return std::to_string(static_cast<std::int64_t>(packed));
}

std::optional<DateTime> StringExtensions::ToDate(std::string_view text) {
    if (text.empty()) return std::nullopt;
    std::int64_t packed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, packed);
    if (error == std::errc::result_out_of_range) return Fail(text, "is out of the range of a 64-bit integer");
    // from_chars takes a leading minus but no plus sign or space, and stop shows whether anything
    // follows the digits.
    if (error != std::errc() || stop != end) return Fail(text, "is not a decimal 64-bit integer");

    const std::uint64_t bits = static_cast<std::uint64_t>(packed);
    const std::int64_t ticks = static_cast<std::int64_t>(bits & kTicksMask);
    if (ticks > kMaxTicks) return Fail(text, "holds no date between the years 1 and 9999");
    // With either marker bit set, the local one included, the ticks already count in UTC and need
    // only the shift to 1970.
    if ((bits & (kLocalMarker | kUtcMarker)) == 0) return FromLocalWallClock(ticks);
    return DateTime(DateTicks(ticks - kUnixEpochTicks));
}

std::string StringExtensions::ToEscapeURL(std::string_view text) {
    // The marker is cut out before escaping: escaped, its brackets would no longer match.
    constexpr std::string_view marker = "<BR>";
    std::string escaped;
    // "a b<BR>c" is escaped as the pieces "a b" and "c", giving "a%20b%0D%0Ac". A marker at the
    // very end leaves an empty last piece.
    for (std::size_t from = 0;;) {
        const std::size_t at = text.find(marker, from);
        std::string piece = UrlEscape::Escape(text.substr(from, at == std::string_view::npos ? at : at - from));
        // A literal plus is "%2B" by now, so a "+" found here stands for a space.
        ReplaceAll(piece, "+", "%20");
        escaped += piece;
        if (at == std::string_view::npos) break;
        escaped += "%0D%0A";
        from = at + marker.size();
    }
    return escaped;
}

Transform& StringExtensions::Clear(Transform& transform) {
    // Destroying does not detach at once; a copy keeps the walk independent of it anyway.
    const std::vector<Transform*> children = transform.Children();
    for (Transform* child : children) Destroy(&child->GetGameObject());
    return transform;
}

}  // namespace quodra
