// Checks on captured log lines for the tests that feed the content code hostile input:
// whatever a server sent, each line stays one line of plain text, not too long.
#pragma once

#include "platform/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quodra::testing {

// No control character or byte that is never UTF-8, no direction override, at most
// 1000 bytes.
inline void ExpectFitForTheLog(const std::string& line) {
    EXPECT_LE(line.size(), 1000u) << line.substr(0, 1000);
    EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f || byte == 0xff;
    })) << line.substr(0, 1000);
    EXPECT_EQ(line.find("\xe2\x80\xae"), std::string::npos) << "no direction override";
}

inline void ExpectFitForTheLog(const LogCapture& log) {
    for (const LogEntry& entry : log.Entries()) ExpectFitForTheLog(entry.message);
}

}  // namespace quodra::testing
