/*
 * Counts refused verdicts in a row and turns the count into a waiting time that doubles up to a
 * cap. RecordVerdict stores the count with the end of the rest in Unix seconds; SecondsLeft and
 * RefusedInARow read the stored record afresh on each call.
 */
#include "screens/AgeGateRest.h"

#include "platform/app/SystemClock.h"
#include "platform/core/Log.h"
#include "storage/PrefStorage.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace quodra {

std::string ToJson(const AgeGateRest::Record& record) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["refused"] = record.refused;
    json["restUntil"] = record.restUntil;
    return json.dump();
}

void FromJson(std::string_view text, AgeGateRest::Record& record) {
    // With exceptions off, malformed text parses to a discarded value, which is no object, so it
    // ends in the throw below.
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) throw std::invalid_argument("the gate's rest is not a JSON object");
    const auto refused = json.find("refused");
    const auto until = json.find("restUntil");
    if (refused == json.end() || !refused->is_number_integer() || until == json.end() || !until->is_number_integer())
        throw std::invalid_argument("the gate's rest needs the integers \"refused\" and \"restUntil\"");
    record.refused = std::max(0, refused->get<int>());
    record.restUntil = until->get<std::int64_t>();
}

std::int64_t AgeGateRest::RestAfter(int refused) {
    if (refused < kRefusalsToRest) return 0;
    std::int64_t rest = kFirstRestSeconds;
    // The refusal that reaches kRefusalsToRest gives the first rest, the next one twice that, the
    // one after four times. Stopping at the cap keeps a large count from overflowing; the min
    // below trims the last doubling.
    for (int n = kRefusalsToRest; n < refused && rest < kLongestRestSeconds; ++n) rest *= 2;
    return std::min(rest, kLongestRestSeconds);
}

AgeGateRest::Record AgeGateRest::Read() {
    try {
        // When nothing is stored the pointer is null, and the empty record below is returned.
        if (const std::shared_ptr<Record> stored = PrefStorage::GetObject(PF_AGE_GATE_REST)) return *stored;
    } catch (const std::exception& error) {
        // Starting the count over costs a child nothing it could not get by tapping on. It is
        // stored started over, so that the gate, which reads it every frame, warns once.
        Log::Warning(std::string("[AgeGate] The stored rest cannot be read, the count starts over: ") + error.what());
        PrefStorage::SetObject(PF_AGE_GATE_REST, std::make_shared<Record>());
    }
    return {};
}

void AgeGateRest::RecordVerdict(bool granted) {
    // A granted verdict stores this record as it is, which ends the row of refusals.
    Record record;
    if (!granted) {
        record.refused = Read().refused + 1;
        if (const std::int64_t rest = RestAfter(record.refused); rest > 0)
            record.restUntil = SystemClock::UnixSecondsNow() + rest;
    }
    PrefStorage::SetObject(PF_AGE_GATE_REST, std::make_shared<Record>(record));
}

std::int64_t AgeGateRest::SecondsLeft() {
    const Record record = Read();
    const std::int64_t left = record.restUntil - SystemClock::UnixSecondsNow();
    // A rest already over gives 0. The upper bound matters when the clock is set back: the wait
    // never exceeds the full rest for the count.
    return std::clamp<std::int64_t>(left, 0, RestAfter(record.refused));
}

int AgeGateRest::RefusedInARow() { return Read().refused; }

}  // namespace quodra
