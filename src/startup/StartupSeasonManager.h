// Picks the seasonal theme for today: the startup scene dresses its splash from it and the
// main scene takes its home background from it. Entry 0 of the list is the everyday theme;
// each later entry shows from the first instant of its start day up to, not including, its
// end day, both taken in the current local year (so a window across New Year never shows).
// When windows overlap the later entry wins. The choice is made anew on every call.
#pragma once

#include "base/SingletonMB.h"
#include "startup/SeasonContent.h"

#include <memory>
#include <vector>

namespace quodra {

class StartupSeasonManager : public SingletonMB<StartupSeasonManager> {
public:
    // The theme for the wall clock's now (SystemClock). Null only when the list is empty;
    // an entry whose day does not exist this year (29 February in a common year, 31 April)
    // is passed over with a warning.
    std::shared_ptr<const SeasonContent> CheckDate() const;

    // CheckDate of the live manager. Null, logged, when there is no manager or its list is
    // empty: the caller then keeps its everyday look (what the scene shows with no theme).
    static std::shared_ptr<const SeasonContent> CurrentSeason();

    // The themes, everyday first (configuration). Null entries are passed over.
    std::vector<std::shared_ptr<const SeasonContent>> m_listOfSeasonContents;
};

}  // namespace quodra
