// An analytics engine for tests: it writes what it hears into a journal shared by all
// engines of a test, so the order across engines shows.
#pragma once

#include "analytics/IAnalyticsEngine.h"

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace quodra::testing {

// Stands in for a real engine behind the hub. Setup keeps the completion callback, which runs
// either inside Setup or when the test calls Ready; a call that is heard becomes one line, "name:
// call". The tests compare these lines as text, so a changed format here needs the same change in
// their expected values.
class JournalEngine : public IAnalyticsEngine {
public:
    JournalEngine(std::string name, std::vector<std::string>& journal, bool readyInSetup = true)
        : m_name(std::move(name)), m_journal(journal), m_readyInSetup(readyInSetup) {}

    // The callback is stored before Ready uses it. "Setup returns" is written last, so whatever
    // the callback causes stands between the two setup lines when the engine is ready at once.
    void Setup(Consent consent, InitializationComplete done) override {
        Note("Setup " + std::to_string(static_cast<int>(consent)));
        m_done = std::move(done);
        if (m_readyInSetup) Ready();
        Note("Setup returns");
    }
    // Needs an earlier Setup, which supplies the callback. Engine "a" reports the id "a_id".
    void Ready() { m_done(m_name + "_id"); }
    void OnResume() override { Note("OnResume"); }
    void SetAnalyticsConsent(Consent consent) override { Note("Consent " + std::to_string(static_cast<int>(consent))); }
    void SetUserProperty(const std::string& n, const std::string& p) override { Note("UserProperty " + n + "=" + p); }
    void LogEvent(const std::string& e) override {
        // Thrown before Note, so a failing call leaves no line in the journal.
        if (e == "explode") throw std::runtime_error("engine failure");
        Note("Event " + e);
    }
    // The value is not written: "tap" with "count" and 3 gives "Event tap count".
    void LogEvent(const std::string& e, const std::string& p, const AnalyticsValue&) override {
        Note("Event " + e + " " + p);
    }
    // Only the number of parameters is written, so two entries give "map2" whatever they hold.
    void LogEvent(const std::string& e, const std::map<std::string, AnalyticsValue>& ps) override {
        Note("Event " + e + " map" + std::to_string(ps.size()));
    }
    void LogLevelStart(std::int32_t l) override { Note("LevelStart " + std::to_string(l)); }
    void LogLevelEnd(std::int32_t l, bool s) override { Note("LevelEnd " + std::to_string(l) + (s ? " ok" : " fail")); }
    void LogLevelStart(const std::string& w, const std::string& l, const std::string& s) override {
        Note("LevelStart " + w + "/" + l + "/" + s);
    }
    // A missing score is written as "-", which keeps it apart from a score of 0.
    void LogLevelEnd(bool s, const std::string& w, const std::string& l, const std::string& sub,
                     std::optional<std::int32_t> score) override {
        Note("LevelEnd " + w + "/" + l + "/" + sub + (s ? " ok " : " fail ") + (score ? std::to_string(*score) : "-"));
    }
    void LogLevelUp(std::int32_t l) override { Note("LevelUp " + std::to_string(l)); }
    void LogEarnVirtualCurrency(const std::string& c, std::int32_t a, const std::string& t,
                                const std::string& i) override {
        Note("Earn " + c + " " + std::to_string(a) + " " + t + " " + i);
    }
    void LogSpendVirtualCurrency(const std::string& c, std::int32_t a, const std::string& t,
                                 const std::string& i) override {
        Note("Spend " + c + " " + std::to_string(a) + " " + t + " " + i);
    }
    void LogTutorialBegin() override { Note("TutorialBegin"); }
    void LogTutorialComplete() override { Note("TutorialComplete"); }

private:
    void Note(const std::string& what) { m_journal.push_back(m_name + ": " + what); }

    std::string m_name;
    // A reference to the test's vector, shared with the other engines; the vector must outlive
    // them.
    std::vector<std::string>& m_journal;
    bool m_readyInSetup;
    InitializationComplete m_done;
};

}  // namespace quodra::testing
