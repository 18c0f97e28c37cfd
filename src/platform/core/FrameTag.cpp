/*
 * Keeps one process-wide string, empty until something is noted.
 */
#include "platform/core/FrameTag.h"

namespace quodra {
namespace {

std::string& Moment() {
    static std::string moment;
    return moment;
}

}  // namespace

// Copies the text, so the caller's view may end afterwards.
void FrameTag::Note(std::string_view moment) { Moment().assign(moment); }

const std::string& FrameTag::Current() { return Moment(); }

void FrameTag::Clear() { Moment().clear(); }

}  // namespace quodra
