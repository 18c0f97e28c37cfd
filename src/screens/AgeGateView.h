// The parental gate (view "age_gate"), opened over the current screen with an
// AccessRequest. It answers every request once it has closed itself.
#pragma once

#include "platform/core/Event.h"
#include "screens/AccessRequest.h"

namespace quodra {

class AgeGateView {
public:
    static constexpr const char* kViewId = "age_gate";

    // Raised after the gate has closed: the request and whether the grown-up passed.
    static inline Event<const AccessRequest&, bool> OnAccessVerified;
};

}  // namespace quodra
