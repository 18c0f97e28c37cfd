#include "screens/WorldCellCollectionView.h"

#include "content/DataProvider.h"
#include "content/World.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Ease.h"
#include "platform/ui/CarouselScroller.h"
#include "screens/SceneryPicture.h"
#include "services/SoundManager.h"

#include <algorithm>

namespace quodra {

void WorldCellCollectionView::Initialize() {
    CarouselView::Initialize();
    Ref<WorldCellCollectionView> self(this);
    Context()->OnCellSelected = [self](const WorldCellData& data) {
        if (self) self->SelectCell(data);
    };
    Context()->OnCellClicked = [self](const WorldCellData& data) {
        if (self) self->OnInternalCellClicked(data);
    };
    if (m_scroller) {
        m_scroller->OnValueChanged.Subscribe(this, &WorldCellCollectionView::OnScrolled);
        m_scroller->OnSelectionChanged.Subscribe(this, &WorldCellCollectionView::UpdateSelection);
    }
}

void WorldCellCollectionView::OnDestroy() {
    if (const std::shared_ptr<WorldCellContext> context = Context()) context->animations.ReleaseAll();
}

void WorldCellCollectionView::LoadWorlds(const std::vector<std::shared_ptr<const World>>& worlds) {
    std::vector<WorldCellData> items;
    bool loop = true;
    const DataProvider* provider = DataProvider::Instance();
    if (provider && (provider->RequirePreload() || provider->Preloading())) {
        items.emplace_back(nullptr);
        loop = false;
    }
    for (const std::shared_ptr<const World>& world : worlds) items.emplace_back(world);
    m_loop = loop;
    if (m_scroller) m_scroller->SetLoop(loop);
    const bool any = !items.empty();
    UpdateData(std::move(items));
    if (any) SelectCell(0);
}

void WorldCellCollectionView::UpdateData(std::vector<WorldCellData> items) {
    const int count = static_cast<int>(items.size());
    Context()->selectedIndex = -1;  // until a card is selected in the new list
    UpdateContents(std::move(items));
    if (m_scroller) m_scroller->SetTotalCount(count);
}

void WorldCellCollectionView::SelectCell(int index) {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlaySound("fx_swoosh");
    UpdateSelection(index);
    if (m_scroller) m_scroller->ScrollTo(index, kSelectSeconds, Ease::OutCubic);
}

void WorldCellCollectionView::SelectCell(const WorldCellData& cellData) {
    const std::vector<WorldCellData>& items = ItemsSource();
    const auto found = std::find(items.begin(), items.end(), cellData);
    if (found != items.end()) SelectCell(static_cast<int>(found - items.begin()));
}

int WorldCellCollectionView::SelectedIndex() const { return Context() ? Context()->selectedIndex : -1; }

void WorldCellCollectionView::UpdateSelection(int index) {
    const std::vector<WorldCellData>& items = ItemsSource();
    if (index < 0 || index >= static_cast<int>(items.size())) return;
    Context()->selectedIndex = index;
    if (background) {
        const WorldCellData& item = items[static_cast<std::size_t>(index)];
        std::shared_ptr<const Sprite> picture;
        if (item.World) picture = item.World->IconBackground();
        SceneryPicture::Set(background, picture);
    }
    RefreshCells();
}

void WorldCellCollectionView::OnInternalCellClicked(const WorldCellData& cellData) {
    if (cellData.IsLoadingPlaceholder) return;
    OnCellClicked.Raise(cellData.World);
}

}  // namespace quodra
