// Keeps a child tapping at random from getting through the parental gate: random digits
// hit a four-digit year range about once in 120 tries, so after three refused years in a
// row the keypad rests for a minute, and each further refusal doubles the rest, up to
// 15 minutes. A granted year clears the count. The count and the end of the rest are
// kept in the preference store under one key, so that neither closing the gate nor
// restarting the game starts the count over.
//
// The rest ends at a moment of the device's clock (SystemClock), so it runs on while the
// gate is closed or the game is not running. A clock set back never makes the wait longer
// than the rest itself.
#pragma once

#include "storage/PrefStorageKey.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quodra {

class AgeGateRest {
public:
    static constexpr int kRefusalsToRest = 3;  // in a row: the one that starts the first rest
    static constexpr std::int64_t kFirstRestSeconds = 60;
    static constexpr std::int64_t kLongestRestSeconds = 15 * 60;

    // What is stored: {"refused":3,"restUntil":1767225600}.
    struct Record {
        int refused = 0;             // refused years in a row
        std::int64_t restUntil = 0;  // Unix seconds; the keypad rests until then

        friend std::string ToJson(const Record& record);
        // Throws std::invalid_argument when the text is not such a record.
        friend void FromJson(std::string_view text, Record& record);
    };
    static inline const PrefStorageKey<std::shared_ptr<Record>> PF_AGE_GATE_REST{"age_gate.rest", nullptr};

    // Counts one verdict of the gate: granted clears the count, refused adds to it and
    // starts the rest that RestAfter gives for the new count, if any.
    static void RecordVerdict(bool granted);
    // Whole seconds until the keypad may be used again; 0 when it is not resting.
    static std::int64_t SecondsLeft();
    static int RefusedInARow();

    // Seconds of the rest started by the n-th refusal in a row: none before
    // kRefusalsToRest, then 60 doubling with each refusal, at most kLongestRestSeconds.
    static std::int64_t RestAfter(int refused);

private:
    // The stored record; a fresh one when nothing is stored, and when something unreadable
    // is, which is then replaced by it.
    static Record Read();
};

}  // namespace quodra
