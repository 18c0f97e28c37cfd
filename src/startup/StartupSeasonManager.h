// Picks the seasonal theme for today: the startup scene dresses its splash from it and the
// main scene takes its home background from it. Entry 0 of the list is the everyday theme;
// each later entry shows from the first instant of its start day up to, not including, its
// end day, both taken in the current local year (so a window across New Year never shows).
// When windows overlap the later entry wins. The choice is made anew on every call.
#pragma once

#include "base/SingletonMB.h"
#include "content/ContentRef.h"
#include "platform/app/SystemClock.h"
#include "startup/SeasonContent.h"
#include "startup/SeasonList.h"

#include <memory>
#include <optional>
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

    // The choice CheckDate makes, for any list and moment.
    static std::shared_ptr<const SeasonContent> Choose(const std::vector<std::shared_ptr<const SeasonContent>>& themes,
                                                       SystemClock::TimePoint now);
    // Reads a baked list from the current runtime's embedded collection at once (opening
    // the collection if need be). Null, with an error line, when it cannot be read.
    static std::shared_ptr<const SeasonList> ReadList(const ContentRef<SeasonList>& ref);

    // The themes, everyday first (configuration). Null entries are passed over.
    std::vector<std::shared_ptr<const SeasonContent>> m_listOfSeasonContents;
    // Configuration: a baked list of the embedded collection that fills the themes when the
    // manager wakes. It is read at once (a few kilobytes), so the splash can ask for its
    // pictures in its first frame; the pictures load with the theme shown. A list that
    // does not load is logged and leaves the themes as they were.
    std::optional<ContentRef<SeasonList>> m_seasonList;

protected:
    void Awake() override;

private:
    void LoadList();
};

}  // namespace quodra
