// The home screen's strip of world cards: one card per available world and, while the
// downloadable worlds still have to come, the download card in front of them (the strip
// then does not wrap round). Every rebuild centres the first card. The picture behind
// the strip follows the centred card.
#pragma once

#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/Template.h"
#include "platform/ui/CarouselView.h"
#include "screens/WorldCellContext.h"
#include "screens/WorldCellData.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quodra {

class CarouselScroller;
class RawImage;
class Sprite;
class World;

class WorldCellCollectionView : public CarouselView<WorldCellData, WorldCellContext> {
public:
    static constexpr float kSelectSeconds = 0.35f;

    // Raised when the centred card of a real world is tapped.
    Event<std::shared_ptr<const World>> OnCellClicked;

    // Configuration.
    Ref<CarouselScroller> m_scroller;
    Template m_cellTemplate;  // a WorldCell
    Ref<RawImage> background; // behind the strip: the centred world's picture

    void LoadWorlds(const std::vector<std::shared_ptr<const World>>& worlds);
    void UpdateData(std::vector<WorldCellData> items);
    void SelectCell(int index);
    void SelectCell(const WorldCellData& cellData);
    void RefreshCells() { Refresh(); }

    int SelectedIndex() const;

protected:
    void Initialize() override;
    const Template& CellTemplate() const override { return m_cellTemplate; }
    void OnDestroy() override;

private:
    // The world's card picture washed towards white, opaque: drawn behind the strip it
    // costs a plain copy, where the picture at a third of its alpha over the season cost a
    // blended full screen every frame. Made once per world.
    std::shared_ptr<const Sprite> BackgroundOf(const World& world);
    void UpdateSelection(int index);
    void OnInternalCellClicked(const WorldCellData& cellData);
    void OnScrolled(float position) { UpdatePosition(position); }

    std::map<std::string, std::shared_ptr<const Sprite>> m_backgrounds;  // by world id
};

}  // namespace quodra
