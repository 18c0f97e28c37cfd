// What the parental gate is asked for: to let a grown-up from one screen through to
// another. A small value, copied: the screen that asked compares the source with its own
// id when the answer comes, and opens the target itself.
#pragma once

#include <string>
#include <utility>

namespace quodra {

class AccessRequest {
public:
    AccessRequest(std::string sourceViewID, std::string targetViewID)
        : m_sourceViewID(std::move(sourceViewID)), m_targetViewID(std::move(targetViewID)) {}

    // The view that asked.
    const std::string& SourceViewID() const { return m_sourceViewID; }
    // The view to open once access is granted.
    const std::string& TargetViewID() const { return m_targetViewID; }

private:
    std::string m_sourceViewID;
    std::string m_targetViewID;
};

}  // namespace quodra
